// The QRA client against the stand-in service: every route, the replies' shapes and each kind of failure.
#include "StandInQraService.h"

#include "Services/HttpExceptions.h"
#include "Services/QraClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orlevant::QRA {
namespace {

using HttpClient::LocalException;
using HttpClient::RemoteException;
using Testing::JsonError;
using Testing::ScriptedReply;
using Testing::StandInQraService;

// Sends real HTTP requests from the client to a service in the same process and checks both ends:
// what the future gives the caller and what the service recorded. A test scripts its replies
// first, then makes the call, waits for it and looks at LastRequest. Both sides hold this secret,
// so a request signed with another key or id, or changed after signing, is refused. FailureOf
// flattens remote and local exceptions into one record for comparison. Some tests replace the HTTP
// client factory to shorten the time-out or to meddle with the body.
const HttpClient::SharedSecret FixtureSecret(std::string("fixture-secret"), 11);

class QraClientTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so scripts and recorded requests do not carry
    // over from one to the next.
    StandInQraService service{FixtureSecret, "qra"};

    // Each call gives a new client for this fixture's port. Passing another secret makes a client
    // whose signatures the service does not accept.
    Client MakeClient(const HttpClient::SharedSecret& secret = FixtureSecret) const {
        Client client({"127.0.0.1", service.Port(), "qra"});
        client.SetSharedSecret(secret);
        return client;
    }

    // Meant for use after the call's future has been waited for; before that the request may not
    // have been recorded yet.
    Testing::RecordedRequest LastRequest() const {
        const auto requests = service.Requests();
        EXPECT_FALSE(requests.empty());
        // EXPECT_FALSE does not end the function, so an empty list must not reach back().
        return requests.empty() ? Testing::RecordedRequest{} : requests.back();
    }
};

// Wraps any text as a 200 reply, including malformed JSON. The two empty fields are the delay
// before the reply and the reason phrase.
ScriptedReply Statements(const std::string& jsonArray) {
    return {200, "application/json", jsonArray, {}, {}};
}

// The id and kind select which reply to script, and the call must ask for the same pair: the id is
// written again inside each lambda and in the URI.
struct DdlRoute {
    const char* name;
    std::int32_t objectId;
    std::string kind;
    std::function<std::future<DDLResponse>(const Client&)> call;
    std::string uri;
};

// Only the create route carries a query, built from its two flags. The comment route uses a
// negative id, which must appear in the path with its sign.
const DdlRoute DdlRoutes[] = {
    {"create", 12, "CREATE", [](const Client& c) { return c.GetCreateDdl(12, true, false); },
     "/qra/rest/v1/object/12/ddl/CREATE?tokens=true&columnsOnly=false"},
    {"comment", -5, "COMMENT", [](const Client& c) { return c.GetCommentDdl(-5); }, "/qra/rest/v1/object/-5/ddl/COMMENT"},
    {"drop", 3, "DROP", [](const Client& c) { return c.GetDropDdl(3); }, "/qra/rest/v1/object/3/ddl/DROP"},
    {"truncate", 4, "TRUNCATE", [](const Client& c) { return c.GetTruncateDdl(4); },
     "/qra/rest/v1/object/4/ddl/TRUNCATE"},
};

TEST_F(QraClientTest, EveryDdlRouteIsSignedAndReadsItsStatements) {
    for (const DdlRoute& route : DdlRoutes) {
        service.ScriptDdl(route.objectId, route.kind,
                          Statements(R"(["-- )" + route.kind + R"(", "SELECT 'x\u00e9'"])"));
        const DDLResponse ddl = route.call(MakeClient()).get();
        EXPECT_EQ(ddl.statements, (std::vector<std::string>{"-- " + route.kind, "SELECT 'x\xC3\xA9'"})) << route.name;
        const auto request = LastRequest();
        EXPECT_EQ(request.method, "GET") << route.name;
        EXPECT_EQ(request.uri, route.uri) << route.name;
        EXPECT_EQ(request.accept, "application/json") << route.name;
        // Compares just the start of the header, up to the opening quote of the HMAC. The 11 is
        // the id given with FixtureSecret.
        EXPECT_EQ(request.authorization.rfind("VXL-SharedSecret-v1 SecretType=Metadata, SecretId=11, HMAC=\"", 0), 0u)
            << route.name;
        // The service has verified the signature itself, which the header's prefix alone does not
        // show.
        EXPECT_FALSE(request.refused) << route.name;
    }
}

TEST_F(QraClientTest, AnEmptyArrayGivesNoStatements) {
    // An empty array is a valid reply, unlike the object that a later test expects to fail.
    service.ScriptDdl(1, "DROP", Statements("[]"));
    EXPECT_TRUE(MakeClient().GetDropDdl(1).get().statements.empty());
}

TEST_F(QraClientTest, AJobRunsFromPendingThroughRunningToComplete) {
    // The states are used up in order: the POST that starts the job answers with the first, and
    // each status request with the next, here P, R and C.
    service.ScriptTask(7, {{"P", {}}, {"R", {{"W", "slow table"}}}, {"C", {{"E", "one row rejected"}, {"W", "done late"}}}});
    const Client client = MakeClient();
    const Response started = client.InvokeJob(7, 2, 0, 0).get();
    const auto invoke = LastRequest();
    EXPECT_EQ(invoke.method, "POST");
    EXPECT_EQ(invoke.uri, "/qra/rest/v1/task");
    EXPECT_EQ(invoke.contentType, "application/json");
    // InvokeJob takes the object before the action, so 7 is the objectId and 2 the actionType. The
    // body is compared as text, so the order of its members counts too.
    EXPECT_EQ(invoke.body, R"({"actionType":2,"objectId":7,"sequenceId":0,"taskId":0})");
    EXPECT_EQ(started.taskStatus, "P");
    // This is 2 to the power of 32, one more than an unsigned 32-bit number holds. A run id
    // narrowed anywhere on the way would come back as 0, here or in the next request's URI.
    EXPECT_EQ(started.runId, 4294967296);
    EXPECT_EQ(started.objectId, 7);
    EXPECT_EQ(started.actionType, 2);

    const Response running = client.GetJobStatus(started.runId).get();
    EXPECT_EQ(LastRequest().uri, "/qra/rest/v1/task/4294967296");
    EXPECT_EQ(running.taskStatus, "R");
    // Fatal, because the next line indexes the messages.
    ASSERT_EQ(running.messages.size(), 1u);
    EXPECT_EQ(running.messages[0].messageStatus, "W");

    const Response complete = client.GetJobStatus(started.runId).get();
    // A message with status E does not change the job's own status: it still completes with C.
    EXPECT_EQ(complete.taskStatus, "C");
    ASSERT_EQ(complete.messages.size(), 2u);
    EXPECT_EQ(complete.messages[0].messageStatus, "E");
    EXPECT_EQ(complete.messages[0].messageText, "one row rejected");
    EXPECT_EQ(complete.messages[1].messageStatus, "W");
    // The script gives no timestamp, so the test can only require that there is one.
    EXPECT_FALSE(complete.messages[1].messageTimestamp.empty());
}

TEST_F(QraClientTest, AFailedJobEndsWithF) {
    service.ScriptTask(8, {{"P", {}}, {"F", {{"E", "table missing"}}}});
    const Client client = MakeClient();
    // Sequence and task differ here, so swapping the two would be noticed; the earlier job passes
    // 0 for both.
    const Response started = client.InvokeJob(8, 1, 5, 6).get();
    EXPECT_EQ(started.sequenceId, 5);
    EXPECT_EQ(started.taskId, 6);
    const Response failed = client.GetJobStatus(started.runId).get();
    EXPECT_EQ(failed.taskStatus, "F");
    // at() throws on an empty list, which fails the test instead of reading past the end.
    EXPECT_EQ(failed.messages.at(0).messageText, "table missing");
}

TEST_F(QraClientTest, HaltAndAbortStopARunningJob) {
    const Client client = MakeClient();
    const std::pair<const char*, std::function<std::future<void>(std::int64_t)>> actions[] = {
        {"halt", [&](std::int64_t runId) { return client.HaltJob(runId); }},
        {"abort", [&](std::int64_t runId) { return client.AbortJob(runId); }},
    };
    for (const auto& [action, stop] : actions) {
        // Scripted again for each action, so abort gets a fresh job and does not find the one that
        // halt stopped.
        service.ScriptTask(9, {{"P", {}}, {"R", {}}});
        const Response started = client.InvokeJob(9, 1, 0, 0).get();
        EXPECT_EQ(client.GetJobStatus(started.runId).get().taskStatus, "R");
        // The future carries no value, but get() waits for the PUT and rethrows its failure.
        stop(started.runId).get();
        const auto request = LastRequest();
        EXPECT_EQ(request.method, "PUT");
        // Built from the id the service gave out, since each round starts another run.
        EXPECT_EQ(request.uri, "/qra/rest/v1/task/" + std::to_string(started.runId) + "/" + action);
        EXPECT_EQ(request.body, "");
        // The script ends at R, so X can only come from the service having acted on the PUT.
        EXPECT_EQ(client.GetJobStatus(started.runId).get().taskStatus, "X") << action;
    }
}

TEST_F(QraClientTest, ReadsTheVersion) {
    const VersionResponse version = MakeClient().GetVersion().get();
    EXPECT_EQ(version.version, "4.1.0");
    EXPECT_EQ(version.build, "2719");
    EXPECT_EQ(LastRequest().uri, "/qra/rest/v1/admin/version");
}

// What a failure reached the caller as.
struct Failure {
    // Also false when the call succeeded: FailureOf then reports "no failure", so a test for a
    // local failure has to check the text as well.
    bool remote = false;
    std::string what;
    std::int32_t status = 0;
    std::string developerMessage;
    std::string detail;
};

// Status and developer message are filled for remote failures, the detail for local ones. An
// exception of any other type is not caught here and fails the running test.
template <typename T>
Failure FailureOf(std::future<T> future) {
    try {
        future.get();
    } catch (const RemoteException& error) {
        return {true, error.what(), error.Status(), error.DeveloperMessage(), {}};
    } catch (const LocalException& error) {
        return {false, error.what(), 0, {}, error.Detail()};
    }
    return {false, "no failure", 0, {}, {}};
}

// Searching backwards from position 0 can match only at the start. Prefixes are enough where the
// rest of a message comes from a parser or the platform.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST_F(QraClientTest, RepliesTheClientCannotUseFailNamedAfterTheRequest) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool remote;
        std::string whatPrefix;
        std::int32_t status;
        std::string developerMessage;
        bool bodyAsDetail;
    };
    const std::string page = "<html><body>Proxy error</body></html>";
    // An error status gives a remote failure: its message comes from the JSON body, or from the
    // reason phrase when the body is HTML, and the page then becomes the developer message. A 200
    // whose body cannot be used gives a local failure with status 0 and the raw body as detail.
    const Case cases[] = {
        {"JSON error body", JsonError(404, "Object 4 not found", "no such id"), true, "get drop DDL: Object 4 not found",
         404, "no such id", false},
        {"HTML error page", {500, "text/html", page, {}, "Proxy Failure"}, true, "get drop DDL: Proxy Failure", 500, page,
         false},
        {"malformed JSON", Statements(R"(["DROP TABLE a")"), false, "get drop DDL: Unable to parse JSON response (", 0,
         "", true},
        {"an object, not an array", Statements(R"({"statements":[]})"), false,
         "get drop DDL: Unexpected JSON response -- object is not an array", 0, "", true},
        {"an array holding a number", Statements("[1]"), false, "get drop DDL: Unable to parse JSON response (", 0, "",
         true},
    };
    for (const Case& c : cases) {
        service.ScriptDdl(4, "TRUNCATE", c.reply);
        const Failure failure = FailureOf(MakeClient().GetTruncateDdl(4));
        EXPECT_EQ(failure.remote, c.remote) << c.name << ": " << failure.what;
        EXPECT_TRUE(StartsWith(failure.what, c.whatPrefix)) << c.name << ": " << failure.what;
        EXPECT_EQ(failure.status, c.status) << c.name;
        EXPECT_EQ(failure.developerMessage, c.developerMessage) << c.name;
        EXPECT_EQ(failure.detail, c.bodyAsDetail ? c.reply.body : "") << c.name;
    }
}

TEST_F(QraClientTest, ASilentServiceTimesOut) {
    // The reply is held back for 600 ms, six times the limit set below, so the time-out comes
    // first.
    service.ScriptDdl(5, "DROP", {200, "application/json", "[]", std::chrono::milliseconds(600), {}});
    Client client = MakeClient();
    client.SetHttpClientFactory([](const web::uri& baseUri) {
        web::http::client::http_client_config configuration;
        configuration.set_timeout(std::chrono::milliseconds(100));
        return HttpClient::CreateRealHttpClient(baseUri, configuration);
    });
    const Failure failure = FailureOf(client.GetDropDdl(5));
    EXPECT_FALSE(failure.remote);
    EXPECT_TRUE(StartsWith(failure.what, "get drop DDL: ")) << failure.what;
    // No body had arrived when the request ended, so there is none to hand on as detail.
    EXPECT_EQ(failure.detail, "");
}

// A service may take long to produce its DDL: the program's client waits past the
// HTTP library's own 30 s limit.
TEST_F(QraClientTest, ASlowServiceOutlastsTheLibrarysOwnTimeout) {
    // Three seconds past the library's limit. The test therefore takes at least 33 seconds.
    service.ScriptDdl(6, "DROP", {200, "application/json", R"(["DROP TABLE t"])", std::chrono::seconds(33), {}});
    EXPECT_EQ(MakeClient().GetDropDdl(6).get().statements, std::vector<std::string>{"DROP TABLE t"});
}

TEST(QraClientConnection, NoServiceListeningFailsOnOurSide) {
    std::int32_t port = 0;
    {
        // Started just to obtain a port number. It is destroyed at the end of the block, which
        // leaves the port without this listener.
        const StandInQraService closed(FixtureSecret, "qra");
        port = closed.Port();
    }
    Client client({"127.0.0.1", port, "qra"});
    client.SetSharedSecret(FixtureSecret);
    // A future dropped unasked must not take the process down when its request fails.
    client.GetVersion();
    const Failure failure = FailureOf(client.GetVersion());
    EXPECT_FALSE(failure.remote);
    EXPECT_TRUE(StartsWith(failure.what, "get version: ")) << failure.what;
    // The reason after the prefix is worded by the platform or library, so the test requires only
    // that some text follows.
    EXPECT_GT(failure.what.size(), std::string("get version: ").size());
}

TEST_F(QraClientTest, ARequestWithoutSecretIsNeverSent) {
    const Client client({"127.0.0.1", service.Port(), "qra"});
    try {
        // The exception comes out of the call itself: no future is waited for here, unlike with
        // failures that occur once a request is on its way.
        client.GetVersion();
        FAIL() << "sent without a secret";
    } catch (const LocalException& error) {
        EXPECT_STREQ(error.what(), "get version: authorization header: No shared secret found");
    }
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(QraClientTest, TheServiceRefusesAWrongSignature) {
    // Each pair differs from FixtureSecret in one thing: the case of the key's last letter, or the
    // id 12 instead of 11. Both must end in the same 401.
    const std::pair<const char*, HttpClient::SharedSecret> wrongSecrets[] = {
        {"another key", HttpClient::SharedSecret(std::string("fixture-secreT"), 11)},
        {"another secret id", HttpClient::SharedSecret(std::string("fixture-secret"), 12)},
    };
    for (const auto& [name, secret] : wrongSecrets) {
        const Failure failure = FailureOf(MakeClient(secret).GetVersion());
        EXPECT_TRUE(failure.remote) << name;
        EXPECT_EQ(failure.status, 401) << name;
        EXPECT_EQ(failure.developerMessage, "Incorrect Authorization signature") << name;
        EXPECT_TRUE(LastRequest().refused) << name;
    }
}

using Transport = HttpClient::detail::HttpClient;

// Changes the body after it was signed, as a meddler on the way would.
class TamperingTransport : public Transport {
public:
    explicit TamperingTransport(std::unique_ptr<Transport> realTransport) : real(std::move(realTransport)) {}

    pplx::task<web::http::http_response> Request(web::http::http_request request,
                                                 const pplx::cancellation_token& token) override {
        // Changes the objectId from 7 to 8 and leaves the Authorization header alone, so the
        // signature still belongs to the old body.
        request.set_body(std::string(R"({"actionType":2,"objectId":8,"sequenceId":0,"taskId":0})"),
                         std::string("application/json"));
        return real->Request(std::move(request), token);
    }

private:
    // Owned here, so the wrapped transport lives as long as the wrapper that forwards to it.
    std::unique_ptr<Transport> real;
};

TEST_F(QraClientTest, TheServiceRefusesATamperedBody) {
    // Both objects have a task, so the tampered request would find a job to start if its signature
    // were not checked.
    service.ScriptTask(7, {{"C", {}}});
    service.ScriptTask(8, {{"C", {}}});
    Client client = MakeClient();
    client.SetHttpClientFactory([](const web::uri& baseUri) {
        // The default client still does the sending, so the changed request travels over HTTP like
        // any other.
        return std::make_unique<TamperingTransport>(HttpClient::CreateDefaultHttpClient(baseUri));
    });
    const Failure failure = FailureOf(client.InvokeJob(7, 2, 0, 0));
    EXPECT_TRUE(failure.remote);
    EXPECT_EQ(failure.status, 401);
    const auto request = LastRequest();
    EXPECT_TRUE(request.refused);
    // Shows that the changed body did reach the service, and that the refusal answers the
    // tampering rather than the original request.
    EXPECT_EQ(request.body, R"({"actionType":2,"objectId":8,"sequenceId":0,"taskId":0})");
}

}  // namespace
}  // namespace Orlevant::QRA
