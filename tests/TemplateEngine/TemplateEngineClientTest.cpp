// The template-engine client against the stand-in service operator: requests, replies and the log.
#include "TemplateEngine/Client.h"

#include "CommonNonMfcLib/DatabaseType.h"
#include "RawHttpPeer.h"
#include "ScopedVariable.h"
#include "Services/HttpExceptions.h"
#include "SessionHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace Orlevant::TemplateEngine {
namespace {

MetadataParameters Parameters() {
    return {L"repo_dsn", L"admin", L"secret", L"", L"", DbTeradata, L"", OdbcArchitecture::Bits32};
}

const TemplateRequest Procedure = ProcedureRequest{{u'5', TemplateUsage::KindProcedureOrScript}, 42,
                                                   ObjectType::FactTable, "P"};

TEST(TemplateEngineClient, RequestsBeforeConnectFailAtOnce) {
    Client client;
    try {
        client.Evaluate("T", Procedure);
        FAIL() << "no exception";
    } catch (const HttpClient::LocalException& failure) {
        EXPECT_STREQ(failure.what(), "evaluate: Not connected to service");
        EXPECT_EQ(failure.Detail(), "");
    }
    try {
        client.GetReferencedVariables("T", Procedure);
        FAIL() << "no exception";
    } catch (const HttpClient::LocalException& failure) {
        EXPECT_STREQ(failure.what(), "referencedVariables: Not connected to service");
    }
}

TEST(TemplateEngineClient, EvaluatesAndListsVariablesThroughTheService) {
    Client client;
    client.Connect(Parameters(), 0, Client::LogChannelAction::ToLog);
    const EvaluateResult evaluated = client.Evaluate("T", Procedure).get();
    // The stand-in answers with the name and the initial data it received.
    EXPECT_EQ(evaluated.text, "T:" + BuildTemplateRequestBody("T", Procedure).at("initial_data").serialize());
    const ReferencedVariablesResult variables = client.GetReferencedVariables("T", Procedure).get();
    EXPECT_EQ(variables.variables,
              (std::vector<std::string>{"env", "options", "procedureName", "settings", "table"}));
}

TEST(TemplateEngineClient, CollectsTheServiceOutputInItsLog) {
    Client client;
    client.Connect(Parameters(), 0, Client::LogChannelAction::ToLog);
    client.Evaluate("T", Procedure).get();
    // A second Connect stops the first child; its output has then all arrived.
    client.Connect(Parameters(), 0, Client::LogChannelAction::ToStandardError);
    const std::string log = client.TakeLog();
    EXPECT_NE(log.find("VxlServiceOperator: service TemplateEngine ready\n"), std::string::npos) << log;
    EXPECT_LT(log.find("ready"), log.find("request /evaluate"));
    EXPECT_NE(log.find("service TemplateEngine stopped\n"), std::string::npos) << log;
    EXPECT_EQ(client.TakeLog(), "");
    // The new connection starts a new child, whose output goes elsewhere.
    client.Evaluate("T", Procedure).get();
    EXPECT_EQ(client.TakeLog(), "");
}

// A service that leaves a helper in a session of its own, holding the service's
// pipes for 30 s: the client's end does not wait for the helper.
TEST(TemplateEngineClient, ItsEndDoesNotWaitForAHelperOfTheService) {
    const VxlTest::ScopedVariable mode("VXL_STANDIN_OPERATOR_MODE", "session-helper");
    auto client = std::make_unique<Client>();
    client->Connect(Parameters(), 0, Client::LogChannelAction::ToLog);
    EXPECT_EQ(client->Evaluate("T", Procedure).get().text.substr(0, 2), "T:");
    const std::string log = client->TakeLog();
    const auto began = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    EXPECT_EQ(VxlTest::EndSessionHelpers(log), 1) << log;
}

TEST(TemplateEngineClient, ServiceErrorsArriveThroughTheFutureAndKeepTheChild) {
    Client client;
    // An action outside the enumeration drops the child's output.
    client.Connect(Parameters(), 0, static_cast<Client::LogChannelAction>(7));
    auto missing = client.Evaluate("missing", Procedure);
    try {
        missing.get();
        FAIL() << "no exception";
    } catch (const HttpClient::RemoteException& failure) {
        EXPECT_EQ(failure.Status(), 404);
        EXPECT_EQ(failure.Message(), "template missing not found");
        EXPECT_EQ(failure.DeveloperMessage(), "stand-in template engine");
    }
    EXPECT_EQ(client.Evaluate("T", Procedure).get().text.substr(0, 2), "T:");
    EXPECT_EQ(client.TakeLog(), "");
}

// The bearer token goes nowhere but to the service: a redirect fails the evaluation
// and what it points to is never asked.
TEST(TemplateEngineClient, ARedirectFailsTheEvaluationAndNothingReachesItsTarget) {
    Testing::RawHttpPeer target(
        [](Testing::RawHttpConnection& connection) {
            connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nother's text");
        },
        "127.0.0.2");
    const std::string location = target.Url() + "/evaluate";
    Client client;
    client.Connect(Parameters(), 0, Client::LogChannelAction::ToLog);
    try {
        client.Evaluate("elsewhere:" + location, Procedure).get();
        FAIL() << "evaluated";
    } catch (const HttpClient::LocalException& failure) {
        EXPECT_EQ(std::string(failure.what()), "evaluate: The service answered 303 See Other pointing to '" +
                                                   location + "'; a redirect is not followed");
    }
    EXPECT_TRUE(target.Requests().empty());
}

TEST(TemplateEngineClient, AnEvaluationPastTheBoundOfAReplyFails) {
    Client client;
    client.Connect(Parameters(), 0, Client::LogChannelAction::ToLog);
    try {
        client.Evaluate("oversized", Procedure).get();
        FAIL() << "evaluated";
    } catch (const HttpClient::LocalException& failure) {
        EXPECT_STREQ(failure.what(), "evaluate: The reply's body exceeds 67108864 bytes");
    }
    // The service itself goes on answering.
    EXPECT_EQ(client.Evaluate("T", Procedure).get().text.substr(0, 2), "T:");
}

struct ReplyCase {
    const char* name = "";
    std::string body;
    std::vector<std::string> variables;
    bool fails = false;
};

class ReferencedVariablesReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReferencedVariablesReply, ReadsAnArrayOfStringsOnly) {
    HttpClient::ResponseData response;
    response.status = 200;
    response.body = GetParam().body;
    if (GetParam().fails) {
        EXPECT_THROW(ReferencedVariablesResult::FromResponse(response), web::json::json_exception);
    } else {
        EXPECT_EQ(ReferencedVariablesResult::FromResponse(response).variables, GetParam().variables);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, ReferencedVariablesReply,
                         ::testing::Values(ReplyCase{"two", R"(["b","a"])", {"b", "a"}, false},
                                           ReplyCase{"none", "[]", {}, false},
                                           ReplyCase{"object", R"({"a":1})", {}, true},
                                           ReplyCase{"number_element", R"(["a",1])", {}, true},
                                           ReplyCase{"not_json", "a, b", {}, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(EvaluateReply, AnyBodyIsTheTextUnchanged) {
    for (const std::string body : {"", "not json", "{\"a\":1}", "line\r\n\xc3\xa4"}) {
        HttpClient::ResponseData response;
        response.body = body;
        EXPECT_EQ(EvaluateResult::FromResponse(response).text, body);
    }
}

}  // namespace
}  // namespace Orlevant::TemplateEngine
