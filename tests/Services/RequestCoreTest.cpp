// The request core: what a request carries, and how replies and failures reach the caller.
#include "Services/BearerTokenAuthMechanism.h"
#include "Services/InvokeRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace Orlevant::HttpClient {
namespace {

// The factories and the call both get this URI, yet the sent request keeps its relative URI, as
// the null-body test checks with "/api/do".
const web::uri BaseUri("http://service.test:9000");

// Answers every request with one reply and keeps the request it was given.
class CannedTransport : public detail::HttpClient {
public:
    // Both arguments are handles: a copied http_response shares its message with the original, and
    // the shared slot lets the test read the request after the transport is gone.
    CannedTransport(web::http::http_response cannedReply, std::shared_ptr<std::optional<web::http::http_request>> seenRequest)
        : reply(std::move(cannedReply)), seen(std::move(seenRequest)) {}

    pplx::task<web::http::http_response> Request(web::http::http_request request,
                                                 const pplx::cancellation_token&) override {
        *seen = request;
        // The task is complete when it is returned, so nothing here waits on a network or a timer.
        return pplx::task_from_result(reply);
    }

private:
    web::http::http_response reply;
    // Empty until a request arrives; a later request replaces the earlier one.
    std::shared_ptr<std::optional<web::http::http_request>> seen;
};

// Builds a reply as a transport would deliver it. An empty contentType stands for a reply without
// that header, not for a header with an empty value.
web::http::http_response Reply(int status, const std::string& reason, const std::string& contentType,
                               const std::string& body) {
    web::http::http_response reply(static_cast<web::http::status_code>(status));
    reply.set_reason_phrase(reason);
    // A reply from the wire always has a body stream, if an empty one.
    reply.set_body(body, contentType.empty() ? "text/plain" : contentType);
    // Setting a text body also writes a Content-Type header, so the header can only be taken out
    // after set_body; removed earlier, it would come back.
    if (contentType.empty()) {
        reply.headers().remove(web::http::header_names::content_type);
    }
    return reply;
}

// One exchange as a test sees it: FactoryFor supplies the reply, and seen holds the request once
// the call has been made. Transports from the same Call share the slot.
struct Call {
    std::shared_ptr<std::optional<web::http::http_request>> seen = std::make_shared<std::optional<web::http::http_request>>();

    ClientFactory FactoryFor(web::http::http_response reply) const {
        // The slot's pointer is captured by value, not through this, so the factory and its
        // transports stay valid even if they outlive the Call. The base URI is ignored.
        return [reply, seenRequest = seen](const web::uri&) { return std::make_unique<CannedTransport>(reply, seenRequest); };
    }
};

// The reader that turns a successful reply into the call's result. Handing back the body unchanged
// lets the tests compare exactly what reached it.
std::string ReadBody(const std::string&, const ResponseData& response) {
    return response.body;
}

// The one call that the string tests share, under the name "do thing" that their expected messages
// begin with. Left out, body is a JSON null, which is how a test asks for a request without a
// body.
std::future<std::string> Invoke(const ClientFactory& factory, const web::json::value& body = {}) {
    return InvokeRequest<std::string>(BaseUri, BearerTokenAuthMechanism("tok"), factory, web::http::methods::POST,
                                      web::uri("/api/do"), body, "do thing", ReadBody);
}

TEST(InvokeRequestTask, ANullBodySendsNoBodyButAcceptsJson) {
    Call call;
    EXPECT_EQ(Invoke(call.FactoryFor(Reply(200, "OK", "text/plain", "done"))).get(), "done");
    // value() throws if no request reached the transport, so a call that never sent anything fails
    // here instead of comparing an empty request.
    web::http::http_request sent = call.seen->value();
    EXPECT_EQ(sent.headers()[web::http::header_names::accept], "application/json");
    EXPECT_EQ(sent.headers()[web::http::header_names::authorization], "Bearer tok");
    EXPECT_FALSE(sent.headers().has(web::http::header_names::content_type));
    // A body stream that was never set is not valid; an empty body that had been set would still
    // be, so this tells no body from an empty one.
    EXPECT_FALSE(sent.body().is_valid());
    EXPECT_EQ(sent.request_uri().to_string(), "/api/do");
}

TEST(InvokeRequestTask, SendsTheBodyAsCompactJson) {
    Call call;
    // The keys go in as b, a and are expected as a, b: a JSON object of this library sorts its
    // keys unless told to keep their order.
    web::json::value body = web::json::value::object();
    body["b"] = web::json::value::number(2);
    body["a"] = web::json::value::string("x");
    Invoke(call.FactoryFor(Reply(200, "OK", "text/plain", "done")), body).get();
    web::http::http_request sent = call.seen->value();
    EXPECT_EQ(sent.headers()[web::http::header_names::content_type], "application/json");
    // The argument true reads the text whatever the Content-Type says. Extracting consumes the
    // body stream, so it can be done only once.
    EXPECT_EQ(sent.extract_utf8string(true).get(), R"({"a":"x","b":2})");
}

// A failure before sending leaves at once, named after the call.
TEST(InvokeRequestTask, FailuresBeforeSendingThrowAtOnce) {
    // Two ways to have no transport: a std::function that holds nothing, and a factory that runs
    // but returns a null pointer.
    const ClientFactory noFactory;
    const ClientFactory noTransport = [](const web::uri&) { return std::unique_ptr<detail::HttpClient>(); };
    for (const ClientFactory* factory : {&noFactory, &noTransport}) {
        try {
            // There is no get() here on purpose: the exception has to leave InvokeRequest itself.
            // One stored in the future would go unnoticed, and the next line would report the
            // failure.
            Invoke(*factory);
            ADD_FAILURE() << "no failure";
        } catch (const LocalException& error) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // check; the rest of the wording is left open.
            EXPECT_EQ(std::string(error.what()).rfind("do thing: ", 0), 0u) << error.what();
            EXPECT_EQ(error.Detail(), "");
        }
    }
}

// A reply with an error status and the exception it must become. status is what the reply carries;
// expectedStatus differs from it when the body names its own status, or is 500 when a JSON body
// cannot be parsed.
struct ErrorCase {
    const char* name;
    int status;
    std::string contentType;
    std::string body;
    int expectedStatus;
    std::string expectedMessage;
    std::string expectedDeveloperMessage;
    bool messageIsPrefix = false;  // the JSON parser's own wording follows
};

::testing::AssertionResult RaisesRemote(const ErrorCase& error) {
    // Makes one call and compares the exception field by field. Only a RemoteException is caught:
    // another type leaves this function and ends the calling test, so the cases after it do not
    // run.
    Call call;
    try {
        Invoke(call.FactoryFor(Reply(error.status, "Reason Given", error.contentType, error.body))).get();
        return ::testing::AssertionFailure() << "no exception";
    } catch (const RemoteException& raised) {
        // For a prefix case the message is cut to the expected length, so "Unable to parse JSON
        // response (" matches whatever the parser adds.
        const std::string message = error.messageIsPrefix ? raised.Message().substr(0, error.expectedMessage.size())
                                                          : raised.Message();
        // what() is compared with the full message, even for a prefix case: the message "M" must
        // give "do thing: M".
        if (raised.Status() != error.expectedStatus || message != error.expectedMessage ||
            raised.DeveloperMessage() != error.expectedDeveloperMessage ||
            std::string(raised.what()) != "do thing: " + raised.Message()) {
            return ::testing::AssertionFailure() << "got " << raised.Status() << " \"" << raised.what() << "\" \""
                                                 << raised.DeveloperMessage() << "\"";
        }
        return ::testing::AssertionSuccess();
    }
}

TEST(InvokeRequest, ErrorStatusesRaiseTheServiceError) {
    // Its status of 404 differs from the 400 it is sent under, which shows whether the body was
    // parsed: the plain JSON type yields 404, while a charset or other letter case yields 400 with
    // the body as developer message. In the last case 4294967296 is 2^32, which would wrap to 0 in
    // a 32-bit int.
    const std::string jsonError = R"({"developerMessage":"D","message":"M","status":404})";
    const ErrorCase cases[] = {
        {"JSON error body: its own status wins", 404, "application/json",
         R"({"developerMessage":"D","message":"M","status":418})", 418, "M", "D"},
        {"lowest error status", 400, "application/json", jsonError, 404, "M", "D"},
        {"HTML page", 500, "text/html", "<html>down</html>", 500, "Reason Given", "<html>down</html>"},
        {"JSON with a charset is not our error body", 400, "application/json; charset=utf-8", jsonError, 400,
         "Reason Given", jsonError},
        {"content type in another letter case", 400, "Application/JSON", jsonError, 400, "Reason Given", jsonError},
        {"missing developer message", 400, "application/json", R"({"message":"M","status":400})", 500,
         "Unable to parse JSON response (Key not found)", ""},
        {"not JSON at all", 502, "application/json", "<html>", 500, "Unable to parse JSON response (", "", true},
        {"no content type", 500, "", "oops", 500, "Reason Given", "oops"},
        {"status beyond an int", 500, "application/json", R"({"developerMessage":"D","message":"M","status":1e20})",
         500, "Unable to parse JSON response (Number out of range)", ""},
        {"status beyond an int, integral", 500, "application/json",
         R"({"developerMessage":"D","message":"M","status":4294967296})", 500,
         "Unable to parse JSON response (Number out of range)", ""},
    };
    // EXPECT rather than ASSERT, so one wrong case does not hide the others.
    for (const ErrorCase& error : cases) {
        EXPECT_TRUE(RaisesRemote(error)) << error.name;
    }
}

// Without a content type the body still reaches the reader whole, as text.
TEST(InvokeRequest, ABodyWithoutContentTypeIsReadAsText) {
    Call call;
    EXPECT_EQ(Invoke(call.FactoryFor(Reply(200, "OK", "", "CREATE TABLE t (x int)"))).get(), "CREATE TABLE t (x int)");
    // Nothing at all is no text: the call fails naming the status.
    try {
        // Status 200 alone is not enough for a call with a reader; the void call further down
        // accepts an empty body.
        Invoke(call.FactoryFor(Reply(200, "OK", "", ""))).get();
        ADD_FAILURE() << "an empty body was read";
    } catch (const LocalException& error) {
        EXPECT_STREQ(error.what(), "do thing: The service answered 200 OK without the body that the call needs");
    }
}

// A reply of the redirection class is never the service's answer, whether it names a
// Location or not; 299 still is.
TEST(InvokeRequest, RepliesOfStatus300To399FailNamingWhereTheyPoint) {
    Call call;
    EXPECT_EQ(Invoke(call.FactoryFor(Reply(299, "Odd", "text/plain", "read"))).get(), "read");
    // Both ends of the range and one status within it; the second member is the text expected
    // after "pointing to".
    const std::pair<int, std::string> statuses[] = {{300, "no Location"}, {304, "no Location"}, {399, "'/x'"}};
    for (const auto& [status, target] : statuses) {
        web::http::http_response reply = Reply(status, "Odd", "text/plain", "body");
        // Only 399 gets the header, so its message quotes '/x' while 300 and 304 say "no
        // Location".
        if (target != "no Location") {
            reply.headers().add(web::http::header_names::location, "/x");
        }
        try {
            Invoke(call.FactoryFor(reply)).get();
            ADD_FAILURE() << status << " read as a success";
        } catch (const LocalException& error) {
            EXPECT_EQ(std::string(error.what()), "do thing: The service answered " + std::to_string(status) +
                                                     " Odd pointing to " + target + "; a redirect is not followed");
        }
    }
}

TEST(InvokeRequest, ARequestWithoutResultOnlyChecksTheStatus) {
    Call call;
    const BearerTokenAuthMechanism auth("tok");
    // The void form takes no reader, so an empty body is no failure here.
    InvokeRequest<void>(BaseUri, auth, call.FactoryFor(Reply(204, "No Content", "text/plain", "")), web::http::methods::PUT,
                        web::uri("/x"), {}, "put")
        .get();
    // An error status still raises the service's error although no result is wanted.
    EXPECT_THROW(InvokeRequest<void>(BaseUri, auth, call.FactoryFor(Reply(409, "Conflict", "text/plain", "busy")),
                                     web::http::methods::PUT, web::uri("/x"), {}, "put")
                     .get(),
                 RemoteException);
}

TEST(ErrorResponse, WritesTheThreeKeys) {
    // The members are given as status, message, developer message, but the keys are written in
    // alphabetical order.
    const ErrorResponse error{404, "M", "D"};
    EXPECT_EQ(error.ToJson().serialize(), R"({"developerMessage":"D","message":"M","status":404})");
}

}  // namespace
}  // namespace Orlevant::HttpClient
