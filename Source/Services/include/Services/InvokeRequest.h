// The one road of every HTTP call to a service: build, authenticate, send, read, convert.
#pragma once

#include "Services/AuthMechanism.h"
#include "Services/ErrorResponse.h"
#include "Services/HttpExceptions.h"
#include "Services/HttpTransport.h"

#include <cpprest/json.h>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace Orlevant::HttpClient {

// Sends one JSON request with a new transport from clientFactory and yields the reply.
// Everything up to the sending runs on the caller's thread; a failure there (an empty
// factory, a refused URI, the authentication) throws LocalException (operation, its
// text). Failures after the sending travel in the task as cpprestsdk's exceptions,
// except a reply of status 300 to 399, which is refused there as LocalException
// (operation, the status and where it pointed) before its body is read. auth is used
// only during the call. A null body sends no body.
pplx::task<ResponseData> InvokeRequestTask(const web::uri& baseUri, const AuthMechanism& auth,
                                           const ClientFactory& clientFactory, const web::uri& relativeUri,
                                           const web::json::value& body, const std::string& operation,
                                           const web::http::method& method);

// Turns a reply whose status is below 300 into the caller's result; throws what the
// client decides for a reply it cannot use.
template <typename T>
using ResponseReader = std::function<T(const std::string& operation, const ResponseData& response)>;

// Throws RemoteException with the service's error body for a status of 400 or above.
void ThrowForErrorStatus(const std::string& operation, const ResponseData& response);

// Throws LocalException (operation, the status and its reason) for a successful reply
// without a body (a 204, a 205, or any other with nothing after its head): a call
// that reads a document must not take nothing for an empty one.
void ThrowForMissingBody(const std::string& operation, const ResponseData& response);

// A result whose reader takes the reply's text as it stands, where an empty text is
// an answer like any other, says so with `static constexpr bool takesAnyBody = true;`.
// Every other result needs a body, so a new reader of a document fails on nothing
// without having to remember it.
template <typename T>
concept TakesAnyBody = requires {
    requires T::takesAnyBody;
};

namespace detail {

// The future is fed by the task's last continuation, which takes every outcome: a
// future dropped unasked never leaves a failed task unobserved (pplx would end the
// process). A transport failure becomes LocalException (operation, its text), and so
// does memory that runs out while the reply is taken.
template <typename T>
std::future<T> FutureOfTask(pplx::task<T> task, const std::string& operation) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    task.then([promise, operation](pplx::task<T> finished) {
        try {
            if constexpr (std::is_void_v<T>) {
                finished.get();
                promise->set_value();
            } else {
                promise->set_value(finished.get());
            }
        } catch (const web::http::http_exception& error) {
            promise->set_exception(std::make_exception_ptr(LocalException(operation, error.what(), {})));
        } catch (const std::bad_alloc&) {
            try {
                promise->set_exception(std::make_exception_ptr(
                    LocalException(operation, "Not enough memory to take the reply", {})));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future;
}

}  // namespace detail

// The typed call. Throws LocalException at once when the request cannot be sent;
// everything else arrives through the future: RemoteException for status 400 and
// above, LocalException for transport failures and for a reply without the body
// that the reader needs (every T but one that TakesAnyBody), the reader's own
// exceptions. For T void no reader runs and none is needed, and a reply without a
// body is what the call expects.
template <typename T>
std::future<T> InvokeRequest(const web::uri& baseUri, const AuthMechanism& auth, const ClientFactory& clientFactory,
                             const web::http::method& method, const web::uri& relativeUri,
                             const web::json::value& body, const std::string& operation,
                             ResponseReader<T> read = {}) {
    pplx::task<ResponseData> sent = InvokeRequestTask(baseUri, auth, clientFactory, relativeUri, body, operation, method);
    return detail::FutureOfTask(sent.then([operation, read = std::move(read)](const ResponseData& response) {
        ThrowForErrorStatus(operation, response);
        if constexpr (!std::is_void_v<T>) {
            if constexpr (!TakesAnyBody<T>) {
                ThrowForMissingBody(operation, response);
            }
            return read(operation, response);
        }
    }),
                                operation);
}

}  // namespace Orlevant::HttpClient
