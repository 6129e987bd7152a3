// The synchronous template-engine facade against the stand-in service operator.
#include "TemplateEngine/ClientSupport.h"

#include "../../Source/TemplateEngine/ClientSupportImpl.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "RawHttpPeer.h"
#include "ScopedVariable.h"
#include "TemplateEngine/TemplateRequest.h"
#include "_COMMON/MetaGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace Orlevant::TemplateEngine {
namespace {

constexpr std::uint32_t CreateDdl = 0x10033;

class TemplateFacade : public ::testing::Test {
protected:
    // The settings are globals shared by the whole process, so they are written anew before each
    // test. Without this the architecture that one test sets to 1 would carry over into the tests
    // that run after it.
    void SetUp() override {
        MetaDsn = "repo_dsn";
        MetaUser = "admin";
        MetaPassword = "secret";
        MetaSchema = "";
        MetaDatabase = "";
        MetaDatabaseType = DbTeradata;
        MetaDsnArchitecture = 0;
    }
};

TEST_F(TemplateFacade, RequestKindFollowsTheUsageCode) {
    // The usage code picks the alternative, not the object type or the name: 0x10033 gives an
    // ObjectRequest at index 1, which holds the key and the usage, while 0x10031 below gives a
    // ProcedureRequest at index 0, which holds the name.
    const TemplateRequest object = MakeTemplateRequest(CreateDdl, 7, ObjectType::FactTable, "ignored");
    // The assertion ends the test on a wrong index, since std::get on the other alternative would
    // throw.
    ASSERT_EQ(object.index(), 1u);
    EXPECT_EQ(std::get<ObjectRequest>(object).objectKey, 7);
    EXPECT_EQ(std::get<ObjectRequest>(object).usage.Packed(), CreateDdl);
    const TemplateRequest procedure = MakeTemplateRequest(0x10031, 7, ObjectType::Procedure, "proc");
    ASSERT_EQ(procedure.index(), 0u);
    EXPECT_EQ(std::get<ProcedureRequest>(procedure).procedureName, "proc");
    // The low byte of a refused code is shown as a character in the message: 0x10039 ends in
    // \"9\", 0x10036 in \"6\", 0x10030 in \"0\" and 0x10041 in \"A\".
    for (const std::uint32_t usage : {0x10039u, 0x10036u, 0x10030u, 0x10041u}) {
        try {
            MakeTemplateRequest(usage, 7, ObjectType::FactTable, "");
            FAIL() << usage;
        } catch (const std::logic_error& failure) {
            EXPECT_EQ(std::string(failure.what()), std::string("Invalid operation type: ") + char(usage & 0xFF));
        }
    }
}

TEST_F(TemplateFacade, ParametersComeFromTheRepositorySettings) {
    // Differs from the 0 set by the fixture, so Bits64 below can only come from reading this
    // global at the time of the call.
    MetaDsnArchitecture = 1;
    const MetadataParameters parameters = ParametersFromRepositorySettings("Ann");
    EXPECT_EQ(parameters.dsn, L"repo_dsn");
    EXPECT_EQ(parameters.user, L"admin");
    EXPECT_EQ(parameters.password, L"secret");
    EXPECT_EQ(parameters.databaseType, DbTeradata);
    EXPECT_EQ(parameters.repositoryUser, L"Ann");
    EXPECT_EQ(parameters.architecture, OdbcArchitecture::Bits64);
}

struct LogCase {
    // Becomes the suffix of the test name, so it must be unique in the suite and consist of
    // letters, digits and underscores.
    const char* name = "";
    std::string log;
    std::vector<CString> lines;
};

class LogSplitting : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogSplitting, GivesOneElementPerLine) {
    // The element already present shows that the function appends to the vector and does not
    // replace its content.
    std::vector<CString> lines{"kept"};
    AppendLogLines(GetParam().log, lines);
    std::vector<CString> expected{"kept"};
    expected.insert(expected.end(), GetParam().lines.begin(), GetParam().lines.end());
    EXPECT_EQ(lines, expected);
}

// A carriage return is dropped only in front of a line feed, so \"x\\r\" keeps its own. A final
// feed opens no further line, yet two feeds in a row give an empty one. The logs with a zero byte
// pass their length, 7 and 3, because a string built from the bare literal would stop at that
// byte; in the result it appears as the replacement character U+FFFD.
INSTANTIATE_TEST_SUITE_P(Logs, LogSplitting,
                         ::testing::Values(LogCase{"mixed", "a\r\nb\n\nc", {"a", "b", "", "c"}},
                                           LogCase{"final_feed", "a\n", {"a"}},
                                           LogCase{"no_feed", "x\r", {"x\r"}},
                                           LogCase{"empty", "", {}},
                                           // A zero byte ends neither its line nor the log.
                                           LogCase{"zero_byte", std::string("a\nb\0c\nd", 7), {"a", "b\xEF\xBF\xBD" "c", "d"}},
                                           LogCase{"zero_byte_first", std::string("\0\nx", 3), {"\xEF\xBF\xBD", "x"}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TemplateFacade, EvaluatesThroughTheServiceAndTakesItsLogPerCall) {
    ClientSupport facade(0, "Ann");
    CString result;
    // A successful call must leave the error text alone, which an initially empty string could not
    // show.
    CString error = "before";
    std::vector<CString> lines;
    ASSERT_TRUE(facade.EvaluateSynchronous("T", 7, ObjectType::FactTable, "ignored", CreateDdl, result, error, lines));
    // Built with an empty name where the call passed \"ignored\"; the equal bodies show that the
    // name has no effect on an object request.
    const TemplateRequest request = MakeTemplateRequest(CreateDdl, 7, ObjectType::FactTable, "");
    EXPECT_EQ(result.str(), "T:" + BuildTemplateRequestBody("T", request).at("initial_data").serialize());
    EXPECT_EQ(error, "before");
    // The vector is captured by reference, so the same lambda counts the lines that later calls
    // append.
    const auto count = [&lines](const char* text) {
        return std::count_if(lines.begin(), lines.end(), [text](const CString& line) { return line.Find(text) != -1; });
    };
    const auto allLines = [&lines] {
        std::string text;
        for (const CString& line : lines) {
            text += line.str() + "\n";
        }
        return text;
    };
    // The service logs its start and each request before it answers; its error
    // output is read on a thread of its own, yet each call delivers the lines of its
    // own request, and each line once: taking empties the log.
    EXPECT_EQ(count("TemplateEngine ready"), 1) << allLines();
    EXPECT_EQ(count("request /evaluate"), 1) << allLines();
    // The lines are never cleared, so the count must equal the number of calls so far: 2, 3, 4. A
    // line delivered late would make it too low, one delivered twice too high.
    for (int call = 2; call <= 4; ++call) {
        ASSERT_TRUE(facade.EvaluateSynchronous("T", 7, ObjectType::FactTable, "", CreateDdl, result, error, lines));
        EXPECT_EQ(count("request /evaluate"), call) << allLines();
    }
    // Still one after four calls: the later calls brought no second start line.
    EXPECT_EQ(count("TemplateEngine ready"), 1) << allLines();
}

TEST_F(TemplateFacade, FailuresGiveTheErrorTextAndLeaveTheResult) {
    ClientSupport facade(0, "Ann");
    CString result = "unchanged";
    CString error;
    std::vector<CString> lines;
    EXPECT_FALSE(facade.EvaluateSynchronous("missing", 7, ObjectType::FactTable, "", CreateDdl, result, error, lines));
    EXPECT_EQ(result, "unchanged");
    EXPECT_NE(error.Find("template missing not found"), -1) << error;
    // The log is delivered for a failed call too.
    EXPECT_FALSE(lines.empty());
    // A name that is no valid UTF-8 fails in the conversion before anything is sent.
    error.Empty();
    EXPECT_FALSE(facade.EvaluateSynchronous("Gr\xfc\xdf", 7, ObjectType::FactTable, "", CreateDdl, result, error,
                                            lines));
    EXPECT_EQ(error, "bad conversion");
    EXPECT_EQ(result, "unchanged");
    // A usage code that is not accepted leaves the facade as an exception; it is not turned into
    // false and an error text as the two failures above are.
    EXPECT_THROW(facade.EvaluateSynchronous("T", 7, ObjectType::FactTable, "", 0x10039, result, error, lines),
                 std::logic_error);
}

TEST_F(TemplateFacade, ReferencedVariablesKeepTheFirstSpelling) {
    ClientSupport facade(0, "Ann");
    // The set compares without regard to case, and inserting an equivalent key keeps the element
    // already there. The spelling \"TABLE\" must therefore survive the call that adds the other
    // names.
    std::set<CString, CaseInsensitiveCStringComparator> names{"TABLE"};
    CString error;
    std::vector<CString> lines;
    ASSERT_TRUE(
        facade.GetReferencedVariablesSynchronous("T", 7, ObjectType::FactTable, "", CreateDdl, names, error, lines));
    EXPECT_EQ(names, (std::set<CString, CaseInsensitiveCStringComparator>{"env", "options", "settings", "TABLE"}));
    EXPECT_EQ(names.find("table")->str(), "TABLE");
}

// A template may render to nothing: every successful reply without a body gives the
// empty text to evaluate and to alter DDL alike. The variable list is a document,
// and nothing is none: that call fails naming what the service answered and leaves
// its result alone.
TEST_F(TemplateFacade, AnEmptyReplyIsTheEmptyTextAndNoVariableList) {
    // Each entry pairs the raw bytes of a reply with the status text expected in the error
    // message.
    const std::pair<const char*, const char*> replies[] = {
        {"HTTP/1.1 204 No Content\r\n\r\n", "204 No Content"},
        {"HTTP/1.1 205 Reset Content\r\nContent-Length: 0\r\n\r\n", "205 Reset Content"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n\r\n", "200 OK"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "200 OK"},
        // No length and no chunks: the body ends where the peer closes, here at once.
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", "200 OK"},
    };
    for (const auto& [reply, status] : replies) {
        SCOPED_TRACE(status);
        // The init capture makes a plain variable of the structured binding, which a lambda could
        // not portably capture by name before C++20.
        Testing::RawHttpPeer engine([reply = reply](Testing::RawHttpConnection& connection) { connection.Write(reply); });
        // Must be set before the facade is created and needs the peer's address, hence the order
        // of the three objects. They are destroyed in reverse, so the peer outlives the facade
        // that talks to it.
        const VxlTest::ScopedVariable at("VXL_STANDIN_OPERATOR_MODE", "at:" + engine.Url());
        ClientSupport facade(0, "Ann");
        CString result = "stale";
        CString error;
        std::vector<CString> lines;
        EXPECT_TRUE(facade.EvaluateSynchronous("T", 7, ObjectType::FactTable, "", CreateDdl, result, error, lines))
            << error.str();
        EXPECT_EQ(result, "");
        // Set again so that the second call has to empty the text itself.
        result = "stale";
        EXPECT_TRUE(facade.EvaluateAlterDDLSynchronous("T", 7, ObjectType::FactTable, {}, result, error, lines))
            << error.str();
        EXPECT_EQ(result, "");
        std::set<CString, CaseInsensitiveCStringComparator> names{"kept"};
        EXPECT_FALSE(
            facade.GetReferencedVariablesSynchronous("T", 7, ObjectType::FactTable, "", CreateDdl, names, error, lines));
        // For the first reply the text is \"referencedVariables: The service answered 204 No
        // Content without the body that the call needs\".
        EXPECT_EQ(error.str(), std::string("referencedVariables: The service answered ") + status +
                                   " without the body that the call needs");
        EXPECT_EQ(names, (std::set<CString, CaseInsensitiveCStringComparator>{"kept"}));
    }
}

}  // namespace
}  // namespace Orlevant::TemplateEngine
