// The service connection with the stand-in service operator: starts, requests, restarts and refusals.
#include "Services/ServiceConnection.h"

#include "ChildOutput.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "Eventually.h"
#include "Platform/Env/Environment.h"
#include "ScopedVariable.h"
#include "SessionHelpers.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

namespace Orlevant {
namespace {

using namespace std::chrono_literals;

// The reply body as text.
struct TextReply {
    std::string text;
    // The body stays raw text, so each caller decides how to read it; ResolvedOptions parses it as
    // JSON.
    static TextReply FromResponse(const HttpClient::ResponseData& response) { return {response.body}; }
};

// The values are chosen to be awkward: the password holds a space and a double quote, which must
// arrive unchanged, and the empty database must produce no option at all. DbTeradata arrives as
// "4" and Bits64 as "64".
MetadataParameters Parameters() {
    return {L"repo_dsn", L"admin", L"pa ss\"word", L"dbo", L"", DbTeradata, L"jane", OdbcArchitecture::Bits64};
}

// What the stand-in resolved from its options, as JSON.
web::json::value ResolvedOptions(ServiceConnection& connection) {
    // Needs no earlier EnsureStarted: the request itself starts the service, or starts it anew
    // when the last child has died. The get() at its end blocks until the reply is there and
    // rethrows a failed start or request in the test.
    web::json::value body = web::json::value::object();
    body["template_name"] = web::json::value::string("metadata");
    body["initial_data"] = web::json::value::object();
    const TextReply reply = connection
                                .InvokeRequest<TextReply>(HttpClient::CreateDefaultHttpClient, "POST",
                                                          web::uri("evaluate"), body, "evaluate")
                                .get();
    return web::json::value::parse(reply.text);
}

TEST(ServiceConnection, OptionsReachTheServiceThroughItsEnvironment) {
    ServiceConnection connection(Parameters(), L"TemplateEngine", 3, {});
    const web::json::value options = ResolvedOptions(connection);
    EXPECT_EQ(options.at("--meta-dsn").as_string(), "repo_dsn");
    EXPECT_EQ(options.at("--meta-user").as_string(), "admin");
    EXPECT_EQ(options.at("--meta-password").as_string(), "pa ss\"word");
    EXPECT_EQ(options.at("--meta-schema").as_string(), "dbo");
    // An empty parameter is left out altogether rather than passed on as an empty value.
    EXPECT_FALSE(options.has_field("--meta-database"));
    EXPECT_EQ(options.at("--meta-db-type").as_string(), "4");
    EXPECT_EQ(options.at("--vx-user").as_string(), "jane");
    EXPECT_EQ(options.at("--log-level").as_string(), "3");
    EXPECT_EQ(options.at("--meta-dsn-arch").as_string(), "64");
    EXPECT_EQ(options.at("--service").as_string(), "TemplateEngine");
}

TEST(ServiceConnection, StartsOnceAndAgainAfterTheChildDies) {
    ServiceConnection connection(Parameters(), L"TemplateEngine", 0, {});
    // Constructing the connection starts nothing; the process id stays 0 until the first start.
    EXPECT_EQ(connection.Process().GetProcessId(), 0u);
    connection.EnsureStarted();
    // Id and token are copied now, because the restart below replaces the child they belong to.
    const std::uint32_t first = connection.Process().GetProcessId();
    const std::wstring firstToken = connection.Process().GetStartResult().token;
    connection.EnsureStarted();
    EXPECT_EQ(connection.Process().GetProcessId(), first);

    ::kill(static_cast<pid_t>(first), SIGKILL);
    // The kill returns before the child's end can be seen, so this polls up to 200 times 10 ms,
    // about 2 s. Going on too early could send the request to a child that is just dying.
    for (int attempt = 0; attempt < 200 && connection.Process().IsRunning(); ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    // No EnsureStarted comes before this, so it shows that a plain request notices the dead child
    // and replaces it with the same options.
    EXPECT_EQ(ResolvedOptions(connection).at("--meta-dsn").as_string(), "repo_dsn");
    EXPECT_NE(connection.Process().GetProcessId(), first);
    EXPECT_NE(connection.Process().GetStartResult().token, firstToken);
}

// A service that leaves a helper in a session of its own, holding the service's
// pipes for 30 s: the connection's end does not wait for the helper.
TEST(ServiceConnection, ItsEndDoesNotWaitForAHelperInASessionOfItsOwn) {
    // The mode must be set before the service starts, since the child takes it from its
    // environment at that moment.
    const VxlTest::ScopedVariable mode("VXL_STANDIN_OPERATOR_MODE", "session-helper");
    const VxlTest::CollectingSink collected;
    // Held by pointer so that reset() can end the connection at a chosen point and be timed. The
    // collector is declared earlier and so outlives the connection whose output it takes.
    auto connection = std::make_unique<ServiceConnection>(Parameters(), L"TemplateEngine", 0, collected.Sink());
    // This request is what starts the service; without it the reset below would have no child to
    // stop and the time limit would prove nothing.
    EXPECT_EQ(ResolvedOptions(*connection).at("--service").as_string(), "TemplateEngine");
    const auto began = std::chrono::steady_clock::now();
    connection.reset();
    // The service ends as soon as its input closes; the helper would hold a stop
    // that waits for it for 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
    // The count of 1 shows that a helper was really there during the timed stop, and ending it
    // keeps it from outliving the test.
    EXPECT_EQ(VxlTest::EndSessionHelpers(collected.Text()), 1) << collected.Text();
}

// A service that logs to its output after the start-up line keeps running, and
// the connection keeps using it.
TEST(ServiceConnection, AServiceThatLogsToItsOutputKeepsRunning) {
    const VxlTest::ScopedVariable mode("VXL_STANDIN_OPERATOR_MODE", "chatty");
    const VxlTest::CollectingSink collected;
    ServiceConnection connection(Parameters(), L"TemplateEngine", 0, collected.Sink());
    connection.EnsureStarted();
    const std::uint32_t first = connection.Process().GetProcessId();
    // The output arrives at the sink independently of this thread, so the text is waited for
    // instead of being checked once.
    EXPECT_TRUE(VxlTest::Eventually(
        [&] { return collected.Text().find("still alive after logging") != std::string::npos; }))
        << collected.Text();
    EXPECT_EQ(ResolvedOptions(connection).at("--meta-dsn").as_string(), "repo_dsn");
    // The request above would also succeed after a silent restart; only the unchanged process id
    // shows that the first child survived its own logging.
    EXPECT_EQ(connection.Process().GetProcessId(), first);
}

TEST(ServiceConnection, RefusesARequestWithAnotherToken) {
    ServiceConnection connection(Parameters(), L"TemplateEngine", 0, {});
    connection.EnsureStarted();
    // The message of a successful start result is the base address on which the service listens.
    const web::uri baseUri(Utf16ToUtf8(connection.Process().GetStartResult().message));
    const HttpClient::BearerTokenAuthMechanism wrongToken("not-the-token");
    // Sent past the connection, which would add the right token by itself. The lambda does here
    // what FromResponse does for requests through the connection.
    auto reply = HttpClient::InvokeRequest<TextReply>(
        baseUri, wrongToken, HttpClient::CreateDefaultHttpClient, "POST", web::uri("evaluate"),
        web::json::value::object(), "evaluate",
        [](const std::string&, const HttpClient::ResponseData& response) { return TextReply{response.body}; });
    try {
        reply.get();
        FAIL() << "the request was accepted";
    } catch (const HttpClient::RemoteException& refused) {
        // The status is checked too, so that a request failing for another reason, such as an
        // unknown path, does not pass as a refusal.
        EXPECT_EQ(refused.Status(), 401);
    }
}

struct OperatorFailure {
    const char* mode = "";
    const char* expected = "";  // a part of the exception's text
};

// Each mode makes the operator fail its start in another way; the same connection must then
// recover.
class ServiceConnectionFailure : public ::testing::TestWithParam<OperatorFailure> {};

TEST_P(ServiceConnectionFailure, FailsTheStartAndTriesAgainNextTime) {
    ServiceConnection connection(Parameters(), L"TemplateEngine", 0, {});
    {
        // Lives only in this inner block: at its end the mode is gone, and the second
        // EnsureStarted gets an operator that starts normally.
        const VxlTest::ScopedVariable mode("VXL_STANDIN_OPERATOR_MODE", GetParam().mode);
        try {
            connection.EnsureStarted();
            FAIL() << "the start succeeded";
        } catch (const std::exception& failure) {
            EXPECT_NE(std::string(failure.what()).find(GetParam().expected), std::string::npos) << failure.what();
        }
        // A failed start leaves no child behind in the connection, which is what lets the next
        // call try again.
        EXPECT_EQ(connection.Process().GetProcessId(), 0u);
    }
    connection.EnsureStarted();
    EXPECT_TRUE(connection.Process().IsRunning());
}

// The mode doubles as the test's name suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, ServiceConnectionFailure,
    ::testing::Values(OperatorFailure{"exit", "Child exited without output"},
                      OperatorFailure{"silent", "Child exited without output"},
                      OperatorFailure{"malformed", "Line 1, Column"},
                      OperatorFailure{"refuse", "stand-in operator refused to start"},
                      // The token must never go to another machine.
                      OperatorFailure{"remote", "'http://192.0.2.1:8080' that is not http on the loopback"}),
    [](const auto& testInfo) { return std::string(testInfo.param.mode); });

// The stand-in refuses a credential value on its command line, so every start
// above also proves that none was there. These start it by hand with one.
struct CredentialCase {
    const char* name = "";
    std::vector<std::wstring> arguments;
    // Compared as the whole text, unlike the partial match in OperatorFailure.
    const char* expected = "";
};

class OperatorCredentialCheck : public ::testing::TestWithParam<CredentialCase> {};

TEST_P(OperatorCredentialCheck, RefusesToStart) {
    // An argument of the form VXENV~NAME~ refers to a variable by name, so the operator needs
    // these set to resolve the DSN and to recognise the password's value among its arguments.
    const VxlTest::ScopedVariable dsn("ZARN_META_DSN", "repo_dsn");
    const VxlTest::ScopedVariable password("ZARN_META_PWD", "s3cret");
    std::vector<std::wstring> commandLine{Utf8ToUtf16(Platform::Env::ExecutableDirectory() + "/VxlServiceOperator")};
    commandLine.insert(commandLine.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    try {
        // The operator's refusal arrives in its start-up reply, and its message becomes the text
        // of the exception caught below.
        StartServiceProcess(commandLine, {}, 5000ms, {});
        FAIL() << "the operator started";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), GetParam().expected);
    }
}

// In password_elsewhere the value s3cret stands under --log-level, so checking the password option
// alone would miss it; it is found by comparing with ZARN_META_PWD. In unset_dsn the reference is
// well formed, but its variable does not exist.
INSTANTIATE_TEST_SUITE_P(
    Lines, OperatorCredentialCheck,
    ::testing::Values(
        CredentialCase{"plain_password",
                       {L"--meta-dsn", L"VXENV~ZARN_META_DSN~", L"--meta-password", L"s3cret", L"--service",
                        L"TemplateEngine"},
                       "credential value on the command line: --meta-password"},
        CredentialCase{"password_elsewhere",
                       {L"--meta-dsn", L"VXENV~ZARN_META_DSN~", L"--log-level", L"s3cret", L"--service",
                        L"TemplateEngine"},
                       "the value of ZARN_META_PWD is on the command line"},
        CredentialCase{"unset_dsn",
                       {L"--meta-dsn", L"VXENV~VXL_TEST_UNSET~", L"--service", L"TemplateEngine"},
                       "--meta-dsn names no set variable"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace Orlevant
