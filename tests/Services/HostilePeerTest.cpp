// The request core against services that misbehave on the wire: redirects, replies without end or bound, trickles.
#include "HostileQraPeers.h"

#include "Services/BearerTokenAuthMechanism.h"
#include "Services/HttpExceptions.h"
#include "Services/InvokeRequest.h"
#include "Services/QraClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Orlevant::QRA {
namespace {

using HttpClient::LocalException;
using Testing::HeadOfJsonReply;
using Testing::RawHttpConnection;
using Testing::RawHttpPeer;

// Runs client calls against raw local peers that answer badly, and compares the full failure text
// with an expected one. A test starts a RawHttpPeer with a script or redirect, sends a call to its
// port, and FailureTextOf waits for the future and turns its outcome into a string. The redirect
// table covers signed client calls and a bearer-token request; the bound, length and trickle cases
// use the version call. Scripts hold references to locals of their test, so those locals must
// outlive the peers.
const HttpClient::SharedSecret PeerSecret(std::string("peer-secret"), 3);

// The table below calls this on a temporary. That works because FailureTextOf waits for the future
// within the same full expression, before the client is destroyed.
Client PeerClient(std::int32_t port) {
    Client client({"127.0.0.1", port, "qra"});
    client.SetSharedSecret(PeerSecret);
    return client;
}

// The failure text of a call; "no failure" when it succeeded.
template <typename T>
std::string FailureTextOf(std::future<T> future) {
    try {
        future.get();
    } catch (const LocalException& error) {
        return error.what();
    } catch (const std::exception& error) {
        // The prefix keeps any other standard exception from matching an expected text, so a
        // failure of the wrong kind shows up as a mismatch.
        return std::string("not a LocalException: ") + error.what();
    }
    return "no failure";
}

// One request to be redirected. The operation is the prefix the failure must carry, and the path
// is what the redirector's Location must end in, so it has to match what the call really requests.
struct RedirectedCall {
    const char* name;
    std::function<std::string(std::int32_t port)> call;
    std::string operation;
    std::string path;
};

const RedirectedCall RedirectedCalls[] = {
    {"version GET", [](std::int32_t port) { return FailureTextOf(PeerClient(port).GetVersion()); }, "get version", "/qra/rest/v1/admin/version"},
    {"drop DDL GET", [](std::int32_t port) { return FailureTextOf(PeerClient(port).GetDropDdl(7)); }, "get drop DDL", "/qra/rest/v1/object/7/ddl/DROP"},
    {"halt PUT", [](std::int32_t port) { return FailureTextOf(PeerClient(port).HaltJob(1)); }, "halt job", "/qra/rest/v1/task/1/halt"},
    {"job POST", [](std::int32_t port) { return FailureTextOf(PeerClient(port).InvokeJob(7, 2, 0, 0)); }, "invoke job", "/qra/rest/v1/task"},
    // The template engine's request: a POST with the bearer token itself.
    {"bearer POST",
     [](std::int32_t port) {
         // This goes past Client, so the base URI has no "qra" part and the expected path is just
         // /evaluate. The last argument is the operation name that the failure starts with.
         return FailureTextOf(HttpClient::InvokeRequest<void>(
             web::uri("http://127.0.0.1:" + std::to_string(port)), HttpClient::BearerTokenAuthMechanism("the-token"),
             HttpClient::CreateDefaultHttpClient, web::http::methods::POST, web::uri("evaluate"),
             web::json::value::object(), "evaluate"));
     },
     "evaluate", "/evaluate"},
};

TEST(HostilePeer, ARedirectFailsTheCallAndNothingReachesWhereItPoints) {
    for (const char* targetAddress : {"127.0.0.2", "127.0.0.1"}) {
        RawHttpPeer target(Testing::AnswerPlausibly, targetAddress);
        for (const int status : {301, 302, 303, 307, 308}) {
            RawHttpPeer redirector(Testing::Redirect(status, target.Url()));
            for (const RedirectedCall& redirected : RedirectedCalls) {
                const std::string location = target.Url() + redirected.path;
                SCOPED_TRACE(std::string(redirected.name) + " " + std::to_string(status) + " to " + location);
                const std::string failure = redirected.call(redirector.Port());
                // For a 302 on the drop DDL call this is "get drop DDL: The service answered 302
                // Elsewhere pointing to '...'", with the target's URL followed by
                // /qra/rest/v1/object/7/ddl/DROP between the quotes.
                EXPECT_EQ(failure, redirected.operation + ": The service answered " + std::to_string(status) +
                                       " Elsewhere pointing to '" + location + "'; a redirect is not followed");
            }
            // One request per table row: a call that retried after the redirect would raise the
            // count.
            EXPECT_EQ(redirector.Requests().size(), std::size(RedirectedCalls));
        }
        // Checked after the five statuses have run against this target. The streamed front() is
        // evaluated only when the expectation fails, so it is not reached on an empty list.
        EXPECT_TRUE(target.Requests().empty()) << target.Requests().front();
    }
}

// A valid version reply of 27 bytes. The cases below break the framing, size or timing around it,
// so the JSON is not what fails.
const std::string Version = R"({"version":"9","build":"1"})";
constexpr std::size_t Chunk = 64 * 1024;

struct BoundCase {
    const char* name;
    RawHttpPeer::Script script;
    std::string failure;  // the text after "get version: "
};

::testing::AssertionResult VersionCallFailsWith(const BoundCase& bound) {
    // The peer lives until the call has ended. Returning an AssertionResult lets the calling loop
    // report this case by name and go on to the next.
    RawHttpPeer peer(bound.script);
    const std::string failure = FailureTextOf(PeerClient(peer.Port()).GetVersion());
    if (failure != "get version: " + bound.failure) {
        return ::testing::AssertionFailure() << bound.name << ": " << failure;
    }
    return ::testing::AssertionSuccess();
}

// A reply that would go on as long as it is read ends at the bound of a body.
TEST(HostilePeer, RepliesWithoutEndFailAtTheBoundOfABody) {
    const std::string spaces(Chunk, ' ');
    const BoundCase cases[] = {
        {"endless chunked body", Testing::EndlessChunkedReply, "The reply's body exceeds 67108864 bytes"},
        {"one chunk of 2 GiB",
         [&](RawHttpConnection& c) {
             // 0x7fffffff is 2,147,483,647, one byte less than 32 times the body's bound. With
             // chunked framing there is no Content-Length that could announce the size beforehand.
             c.Write(HeadOfJsonReply("Transfer-Encoding: chunked\r\n") + "7fffffff\r\n");
             Testing::WriteWhileRead(c, spaces);
         },
         "The reply's body exceeds 67108864 bytes"},
        {"endless body under a Content-Length of 10^13", Testing::EndlessReplyUnderItsLength,
         "The reply's body exceeds 67108864 bytes"},
    };
    for (const BoundCase& bound : cases) {
        EXPECT_TRUE(VersionCallFailsWith(bound));
    }
}

// Replies that end, but past a bound or short of their own length.
TEST(HostilePeer, RepliesPastTheirBoundOrShortOfTheirLengthFail) {
    const std::string spaces(Chunk, ' ');
    // The last two cases send the 27 bytes of Version under a false length: one length exceeds
    // even 18446744073709551615, the largest 64-bit number, and the other promises 1000 bytes.
    const BoundCase cases[] = {
        {"a whole body of 100 MB",
         [&](RawHttpConnection& c) {
             // The division rounds down to 1525 chunks, 99,942,400 bytes. With Version the length
             // is 99,942,427, so length and body agree and only the bound is broken; the trailing
             // spaces leave the JSON valid.
             const int chunks = 100 * 1000 * 1000 / Chunk;
             const std::string length = std::to_string(Version.size() + chunks * Chunk);
             c.Write(HeadOfJsonReply("Content-Length: " + length + "\r\n") + Version);
             // The condition does the writing, and a failed write ends the loop early.
             for (int written = 0; written < chunks && c.Write(spaces); ++written) {
             }
         },
         "The reply's body exceeds 67108864 bytes"},
        {"a header line of 8 MiB",
         [&](RawHttpConnection& c) {
             c.Write("HTTP/1.1 200 OK\r\nX-Filler: ");
             // 128 pieces of 65,536 bytes make 8,388,608, eight times the bound of the headers.
             for (int written = 0; written < 128 && c.Write(std::string(Chunk, 'a')); ++written) {
             }
             c.Write("\r\nContent-Length: " + std::to_string(Version.size()) + "\r\n\r\n" + Version);
         },
         "The reply's headers exceed 1048576 bytes"},
        {"a 20-digit Content-Length before a short body and a close",
         [&](RawHttpConnection& c) { c.Write(HeadOfJsonReply("Content-Length: 99999999999999999999\r\n") + Version); },
         "Failed to read the reply: bad Content-Length"},
        {"a short body under a valid Content-Length",
         [&](RawHttpConnection& c) { c.Write(HeadOfJsonReply("Content-Length: 1000\r\n") + Version); },
         "Failed to read the reply: partial message"},
    };
    for (const BoundCase& bound : cases) {
        EXPECT_TRUE(VersionCallFailsWith(bound));
    }
}

// A reply that comes byte by byte, each byte well within the time-out, all of it not.
TEST(HostilePeer, ATrickleEndsAtTheTimeOutOfTheWholeRequest) {
    using namespace std::chrono_literals;
    const std::string whole = HeadOfJsonReply("Content-Length: " + std::to_string(Version.size()) + "\r\n") + Version;
    const std::pair<const char*, RawHttpPeer::Script> trickles[] = {
        {"headers", [&](RawHttpConnection& c) { c.Trickle(whole, 50ms); }},
        {"body",
         [&](RawHttpConnection& c) {
             // Cuts the body off the end, so the head arrives at once and just the body trickles.
             c.Write(whole.substr(0, whole.size() - Version.size()));
             c.Trickle(Version, 200ms);
         }},
        {"chunks of one byte",
         [&](RawHttpConnection& c) {
             c.Write(HeadOfJsonReply("Transfer-Encoding: chunked\r\n"));
             for (const char byte : Version) {
                 std::this_thread::sleep_for(200ms);
                 // Each byte becomes a chunk of its own, such as "1", "{" and their line ends. A
                 // failed write means the client has gone, and the remaining sleeps are skipped.
                 if (!c.Write("1\r\n" + std::string(1, byte) + "\r\n")) {
                     return;
                 }
             }
             c.Write("0\r\n\r\n");
         }},
    };
    for (const auto& [name, script] : trickles) {
        SCOPED_TRACE(name);
        RawHttpPeer peer(script);
        Client client = PeerClient(peer.Port());
        client.SetHttpClientFactory([](const web::uri& baseUri) {
            web::http::client::http_client_config configuration;
            // Longer than each pause of 50 or 200 ms, so a time-out that started anew with each
            // byte would never fire. The body alone needs 27 times 200 ms, 5.4 seconds.
            configuration.set_timeout(500ms);
            return HttpClient::CreateRealHttpClient(baseUri, configuration);
        });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(FailureTextOf(client.GetVersion()), "get version: Request timed out: no complete reply within 500 ms");
        // The trickle alone would take over five seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    }
}

}  // namespace
}  // namespace Orlevant::QRA
