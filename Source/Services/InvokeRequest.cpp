// Building, authenticating and sending one request to a service.
#include "Services/InvokeRequest.h"

namespace Orlevant::HttpClient {

namespace {

// A 3xx reply points elsewhere: what is there is not the service's answer, and the
// request's credentials go nowhere but to the service itself.
void ThrowForRedirect(const std::string& operation, const web::http::http_response& response) {
    const int status = response.status_code();
    // Both ends of the range count as redirects, so 300, 304 and 399 all throw, while 299 and 400
    // return for the later steps to judge.
    if (status < 300 || status > 399) {
        return;
    }
    const auto location = response.headers().find(web::http::header_names::location);
    const std::string target = location != response.headers().end() ? "'" + location->second + "'" : "no Location";
    throw LocalException(operation,
                         "The service answered " + std::to_string(status) + " " + response.reason_phrase() +
                             " pointing to " + target + "; a redirect is not followed",
                         {});
}

// The redirect check comes first, so nothing of a 3xx body is read. Other statuses, 4xx and 5xx
// included, come back as plain data; turning them into exceptions is left to ThrowForErrorStatus.
pplx::task<ResponseData> ReadResponse(const std::string& operation, const web::http::http_response& response) {
    ThrowForRedirect(operation, response);
    ResponseData data;
    data.status = response.status_code();
    data.reason = response.reason_phrase();
    const auto contentType = response.headers().find(web::http::header_names::content_type);
    if (contentType != response.headers().end()) {
        data.contentType = contentType->second;
    }
    // The library reads a reply without a content type as empty: its body is then taken as UTF-8 text.
    return response.extract_string(data.contentType.empty()).then([data](const utility::string_t& body) mutable {
        data.body = body;
        return data;
    });
}

}  // namespace

// Failures come out in two ways: what goes wrong while the request is built is thrown from this
// call as a LocalException, while a failure of the exchange itself or a refused redirect surfaces
// when the returned task is awaited.
pplx::task<ResponseData> InvokeRequestTask(const web::uri& baseUri, const AuthMechanism& auth,
                                           const ClientFactory& clientFactory, const web::uri& relativeUri,
                                           const web::json::value& body, const std::string& operation,
                                           const web::http::method& method) {
    try {
        std::unique_ptr<detail::HttpClient> transport = clientFactory(baseUri);
        if (!transport) {
            // Thrown only to reach the handler below, which adds the operation's name.
            throw std::invalid_argument("the client factory made no transport");
        }
        web::http::http_request request(method);
        request.set_request_uri(relativeUri);
        request.headers().add(web::http::header_names::accept, JsonContentType);
        // Serialised once: the signature covers exactly the bytes that are sent.
        const std::string bodyText = body.is_null() ? std::string() : utility::conversions::to_utf8string(body.serialize());
        // The mechanism sees the request with its method, URI and Accept header already in place.
        // A header added after this point would be unknown to it.
        auth.Apply(request, baseUri, bodyText);
        // A null JSON value means a request without body or content type, and the text signed for
        // it is empty. An empty JSON object is not null and is sent as "{}".
        if (!body.is_null()) {
            request.set_body(bodyText, JsonContentType);
        }
        return transport->Request(request, pplx::cancellation_token::none())
            .then([operation](const web::http::http_response& response) { return ReadResponse(operation, response); });
    } catch (const std::exception& error) {
        throw LocalException(operation, error.what(), {});
    }
}

// Meant to run before ThrowForMissingBody: a 500 with an empty body would otherwise be reported as
// a missing body and not as the service's error.
void ThrowForErrorStatus(const std::string& operation, const ResponseData& response) {
    if (response.status > 399) {
        throw RemoteException(operation, ErrorResponse::FromResponseData(response));
    }
}

void ThrowForMissingBody(const std::string& operation, const ResponseData& response) {
    if (!response.body.empty()) {
        return;
    }
    // The reason phrase may be absent, so the text reads "204 No Content" or just "204".
    std::string status = std::to_string(response.status);
    if (!response.reason.empty()) {
        status += " " + response.reason;
    }
    throw LocalException(operation, "The service answered " + status + " without the body that the call needs", {});
}

}  // namespace Orlevant::HttpClient
