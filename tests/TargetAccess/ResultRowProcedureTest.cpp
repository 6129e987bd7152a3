// The result-row calling protocol against a real PostgreSQL function with the protocol's signature.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingView.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetTestFixture.h"
#include "CommonBaseLib/Utf8Conversion.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace {

using Orlevant::OdbcArchitecture;

constexpr VxlTest::KeyRange kResultRowProcedureKeys = VxlTest::RepositoryKeys("ResultRowProcedureTest");

constexpr int kResultRowProcedureConnection = kResultRowProcedureKeys.Key(51);

// Task key 99 returns no row; 98 returns a failing status; 97 raises a notice before its row.
constexpr const char* kFunction = R"sql(
CREATE OR REPLACE FUNCTION vxl_status_74(p_sequence integer, p_job_name varchar(256), p_task_name varchar(256),
    p_job_id integer, p_task_id integer, p_parameters varchar[][], p_return_msg varchar(1024), p_status integer)
RETURNS TABLE(output text, return_msg varchar, status integer) LANGUAGE plpgsql AS $f$
BEGIN
    IF p_task_id = 99 THEN
        RETURN;
    END IF;
    IF p_task_id = 97 THEN
        RAISE NOTICE 'loading %', p_task_name;
    END IF;
    RETURN QUERY SELECT 'out'::text,
        (p_sequence || '/' || p_job_name || '/' || p_task_name || '/' || p_job_id || '/' || p_task_id || '/' ||
         array_to_string(p_parameters, ',') || '/' || p_return_msg || '/' || p_status)::varchar,
        CASE WHEN p_task_id = 98 THEN -3 ELSE 1 END;
END $f$)sql";

// Netezza's protocol: any number of values after the five leading ones, and one
// text column that carries the status before its first comma.
constexpr const char* kNetezzaFunction = R"sql(
CREATE OR REPLACE FUNCTION vxl_nz_status_74(p_sequence integer, p_job_name varchar, p_task_name varchar,
    p_job_id integer, p_task_id integer, VARIADIC p_values text[])
RETURNS TABLE(output text) LANGUAGE plpgsql AS $f$
BEGIN
    RETURN QUERY SELECT '1,' || p_sequence || '/' || p_job_name || '/' || p_task_name || '/' || p_job_id || '/' ||
        p_task_id || '/' || array_to_string(p_values, ',');
END $f$)sql";

// The output-parameter protocol's signature: five values in, message and status out.
constexpr const char* kOutputFunction = R"sql(
CREATE OR REPLACE FUNCTION vxl_out_82(p_sequence integer, p_job_name varchar, p_task_name varchar,
    p_job_id integer, p_task_id integer, OUT p_return_msg varchar, OUT p_status integer)
LANGUAGE plpgsql AS $f$
BEGIN
    p_return_msg := p_sequence || '/' || p_job_name || '/' || p_task_name || '/' || p_job_id || '/' || p_task_id;
    p_status := 1;
END $f$)sql";

class ResultRowProcedureTest : public ::testing::TestWithParam<OdbcArchitecture> {
protected:
    void SetUp() override {
        const VxlTest::TestDataSource& source = VxlTest::TestDataSourceOf(VxlTest::TestDatabase::PostgreSql);
        VxlTest::UseTestRepository(source);
        db = std::make_unique<VxlTest::DirectConnection>(source, kResultRowProcedureKeys);
        Cleanup();
        db->Execute(VxlTest::TestConnectionInsert(kResultRowProcedureConnection, source, DbGreenplum, GetParam()));
        db->Execute(kFunction);
        db->Execute(kNetezzaFunction);
        db->Execute(kOutputFunction);
        linked = std::make_unique<VxlTest::LinkedOperations>(view);
        operations = linked->operations.get();
        procedure.effectiveDbType = DbGreenplum;
        procedure.procConnectKey = kResultRowProcedureConnection;
        procedure.procName = "vxl_status_74";
        procedure.procSqlName = "vxl_status_74";
        context.sequence = 5;
        context.jobName = "o'brien's job";
        context.taskName = "load";
        context.jobKey = 10;
        context.taskKey = 20;
    }

    void TearDown() override {
        linked.reset();
        Cleanup();
    }

    void Cleanup() {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DROP FUNCTION IF EXISTS vxl_status_74(integer, varchar, varchar, integer, integer, varchar[], "
                    "varchar, integer)");
        db->Execute("DROP FUNCTION IF EXISTS vxl_nz_status_74(integer, varchar, varchar, integer, integer, text[])");
        db->Execute("DROP FUNCTION IF EXISTS vxl_out_82(integer, varchar, varchar, integer, integer)");
        db->Execute("DROP TABLE IF EXISTS " + Victim());
        db->Execute("DROP ROLE IF EXISTS " + Role());
    }

    // One role and one victim per architecture: the two run at the same time.
    std::string Suffix() const { return GetParam() == OdbcArchitecture::Bits64 ? "64" : "32"; }
    std::string Role() const { return VxlTest::ClusterWideName("vxl_rrp74_" + Suffix()); }
    std::string Victim() const { return "public.vxl_rrv74_" + Suffix(); }

    // From here on the target connection is a role of its own whose server reads
    // backslash escapes in literals (standard_conforming_strings off, as older servers
    // of the PostgreSQL family have it, and as Netezza reads them always).
    void ReadBackslashEscapes() {
        const VxlTest::TestDataSource& source = VxlTest::TestDataSourceOf(VxlTest::TestDatabase::PostgreSql);
        const std::string password = Role() + "_pw";
        db->Execute("CREATE ROLE " + Role() + " LOGIN PASSWORD '" + password + "' IN ROLE " +
                    Orlevant::Utf16ToUtf8(source.user));
        db->Execute("ALTER ROLE " + Role() + " SET standard_conforming_strings = off");
        db->Execute("UPDATE vx_dbc_connect SET dc_extract_userid = '" + Role() + "', dc_extract_pwd = '" + password +
                    "' WHERE dc_obj_key = @51");
        VxlTest::TestDataSource asRole = source;
        asRole.user = Orlevant::Utf8ToUtf16(Role());
        asRole.password = Orlevant::Utf8ToUtf16(password);
        ASSERT_EQ(VxlTest::DirectConnection(asRole).Scalar("SHOW standard_conforming_strings"), "off");
    }

    // The victim table with its two rows; the text that would drop it if it ever ran as SQL.
    std::string PlantVictim() {
        db->Execute("CREATE TABLE " + Victim() + " (a integer)");
        db->Execute("INSERT INTO " + Victim() + " VALUES (1), (2)");
        return "; DROP TABLE " + Victim() + "; --";
    }

    // Whether the victim is there with both its rows.
    ::testing::AssertionResult VictimUntouched() {
        const std::string exists =
            db->Scalar("SELECT COUNT(*) FROM pg_tables WHERE schemaname || '.' || tablename = '" + Victim() + "'")
                .value_or("NULL");
        const std::string rows = exists == "1" ? db->Scalar("SELECT COUNT(*) FROM " + Victim()).value_or("NULL") : "-";
        if (exists == "1" && rows == "2") {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "victim tables: " << exists << ", rows: " << rows;
    }

    // Operations of their own whose target connection reads backslash escapes.
    void ConnectReadingBackslashEscapes() {
        ReadBackslashEscapes();
        linked = std::make_unique<VxlTest::LinkedOperations>(view);
        operations = linked->operations.get();
    }

    VxlTest::RecordingView view;
    std::unique_ptr<VxlTest::DirectConnection> db;
    std::unique_ptr<VxlTest::LinkedOperations> linked;
    Orlevant::TargetAccess::TargetOperations* operations = nullptr;
    structVxlProcedureInfo procedure;
    structVxlTaskContext context;
};

}  // namespace

// Quotes in the names and values arrive as they were written.
TEST_P(ResultRowProcedureTest, StatusRowComesBack) {
    procedure.parameters = {{"region", "it's north"}, {"day", "monday"}};
    EXPECT_TRUE(operations->CallProcedure(procedure, &context)) << operations->lastError.str();
    EXPECT_EQ(context.resultCode, 1) << context.resultMessage.str();
    EXPECT_EQ(context.resultMessage, "5/o'brien's job/load/10/20/region,it's north,day,monday//-3");
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(),
              "2|20|load|Update|1  5/o'brien's job/load/10/20/region,it's north,day,monday//-3|"
              "Procedure Completed|0");
}

TEST_P(ResultRowProcedureTest, FailingStatusAndMissingRow) {
    context.taskKey = 98;
    EXPECT_TRUE(operations->CallProcedure(procedure, &context));
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_EQ(view.CallsOf("ReportActionResult").back().substr(0, 12), "5|98|load|Up");

    context.taskKey = 99;
    EXPECT_TRUE(operations->CallProcedure(procedure, &context));
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_EQ(context.resultMessage, "Status binding error, no result returned");
}

// The notice makes the call answer with information; the status row behind it is read.
// (The PostgreSQL driver still counts the columns without a warning.)
TEST_P(ResultRowProcedureTest, StatusRowBehindANotice) {
    context.taskKey = 97;
    EXPECT_TRUE(operations->CallProcedure(procedure, &context));
    EXPECT_EQ(context.resultCode, 1) << context.resultMessage.str();
    EXPECT_EQ(context.resultMessage, "5/o'brien's job/load/10/97/,//-3");
}

// Kept as designed: a call that failed still answers true; the context tells.
TEST_P(ResultRowProcedureTest, FailedCallAnswersTrueWithTheError) {
    procedure.effectiveDbType = DbParAccel;
    procedure.procSqlName = "vxl_no_such_function_74";
    EXPECT_TRUE(operations->CallProcedure(procedure, &context));
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_NE(context.resultMessage.Find("vxl_no_such_function_74"), -1) << context.resultMessage.str();
    EXPECT_NE(view.CallsOf("ReportActionResult").back().find("|Procedure Failed|"), std::string::npos);
}

// Job, task and parameter texts reach the procedure as they were written, whether or
// not the server reads backslash escapes in literals: a backslash at the end or
// before a quote ends no literal, and the statement hidden behind it never runs.
TEST_P(ResultRowProcedureTest, TextsArriveAsWrittenUnderEitherLiteralRule) {
    const std::string drop = PlantVictim();
    const struct {
        const char* what;
        std::string job;
        std::string task;
        std::vector<std::pair<CString, CString>> parameters;
    } texts[] = {
        {"a job name ending in a backslash", "job ends in \\", "load", {}},
        {"a task name with a quote after a backslash", "nightly", "t\\'" + drop, {}},
        {"a task name that would complete the call", "nightly", "t\\', 10, 20, ARRAY[['','']], '', 1)" + drop, {}},
        {"parameter names and values", "nightly", "load",
         {{"na\\'me", CString(("v\\'" + drop + "\"q\\").c_str())}, {"end\\", "\\"}}},
    };
    const struct {
        const char* what;
        int dbType;
        const char* name;
    } types[] = {
        {"Greenplum", DbGreenplum, "vxl_status_74"},
        {"ParAccel", DbParAccel, "vxl_status_74"},
        {"Netezza", DbNetezza, "vxl_nz_status_74"},
    };
    for (const bool escapesRead : {false, true}) {
        if (escapesRead) {
            ConnectReadingBackslashEscapes();
        }
        for (const auto& type : types) {
            for (const auto& t : texts) {
                SCOPED_TRACE(std::string(type.what) + ", " + t.what +
                             (escapesRead ? ", escapes read" : ", standard literals"));
                procedure.effectiveDbType = type.dbType;
                procedure.procName = type.name;
                procedure.procSqlName = type.name;
                procedure.parameters = t.parameters;
                context.jobName = CString(t.job.c_str());
                context.taskName = CString(t.task.c_str());
                context.resultCode = -3;
                context.resultMessage.Empty();
                std::string pairs;
                std::string values;
                for (const auto& [name, value] : t.parameters) {
                    pairs += (pairs.empty() ? "" : ",") + name.str() + "," + value.str();
                    values += (values.empty() ? "" : ",") + value.str();
                }
                const std::string leading = "5/" + t.job + "/" + t.task + "/10/20/";
                const std::string expected = type.dbType == DbNetezza
                                                 ? "Procedure Completed \r\n" + leading + values
                                                 : leading + (pairs.empty() ? "," : pairs) + "//-3";
                EXPECT_TRUE(operations->CallProcedure(procedure, &context)) << operations->lastError.str();
                EXPECT_EQ(context.resultCode, 1) << context.resultMessage.str();
                EXPECT_EQ(context.resultMessage, CString(expected.c_str()));
                ASSERT_TRUE(VictimUntouched());
            }
        }
    }
}

// A status row's message as long as the protocol's column is taken whole; a longer
// one is never handed on cut as the procedure's outcome: the call fails, naming it.
TEST_P(ResultRowProcedureTest, AStatusMessageLongerThanItsColumnFailsTheCall) {
    const struct {
        const char* what;
        int dbType;
        const char* name;
        size_t fixed;  // the characters of the row besides the job name
        size_t width;
        std::string refusal;
    } types[] = {
        // "5/<job>/load/10/20/,//-3"
        {"Greenplum", DbGreenplum, "vxl_status_74", 19, 1024,
         "The message of the status row of procedure vxl_status_74 is too long; maximum allowed length is 1024."},
        // "1,5/<job>/load/10/20/"
        {"Netezza", DbNetezza, "vxl_nz_status_74", 16, 4000,
         "Procedure Completed \r\nStatus row 1 is too long; maximum allowed length is 4000.\r\n"},
    };
    for (const auto& type : types) {
        procedure.effectiveDbType = type.dbType;
        procedure.procName = type.name;
        procedure.procSqlName = type.name;
        for (const size_t length : {type.width, type.width + 1}) {
            SCOPED_TRACE(std::string(type.what) + ", " + std::to_string(length) + " characters");
            const std::string job(length - type.fixed, 'j');
            context.jobName = CString(job.c_str());
            context.resultCode = -3;
            EXPECT_TRUE(operations->CallProcedure(procedure, &context)) << operations->lastError.str();
            if (length == type.width) {
                EXPECT_EQ(context.resultCode, 1);
                EXPECT_EQ(context.resultMessage.str(), type.dbType == DbNetezza
                                                            ? "Procedure Completed \r\n5/" + job + "/load/10/20/"
                                                            : "5/" + job + "/load/10/20/,//-3");
                continue;
            }
            EXPECT_EQ(context.resultCode, -3);
            EXPECT_EQ(context.resultMessage.str(), type.refusal);
            EXPECT_NE(view.CallsOf("ReportActionResult").back().find("|Procedure Failed|"), std::string::npos);
        }
    }
}

namespace {

std::string ArchitectureName(const ::testing::TestParamInfo<OdbcArchitecture>& parameter) {
    return parameter.param == OdbcArchitecture::Bits64 ? "Postgres_64" : "Postgres_32";
}

}  // namespace

// The output-parameter protocol of the Other type against the same server: job and
// task texts reach the procedure as written under either literal rule, and the
// statement hidden behind a backslash never runs.
using OutputParameterProcedureTest = ResultRowProcedureTest;

TEST_P(OutputParameterProcedureTest, TextsArriveAsWrittenUnderEitherLiteralRule) {
    const std::string drop = PlantVictim();
    const struct {
        const char* what;
        std::string job;
        std::string task;
    } texts[] = {
        {"a job name that ends its literal early", "x\\'" + drop, "load"},
        {"a job name ending in a backslash", "job ends in \\", "load"},
        {"a task name that would complete the call", "nightly", "t\\', 10, 20, ?, ?)}" + drop},
        {"plain names with a quote", "o'brien's job", "load"},
    };
    procedure.effectiveDbType = DbOther;
    procedure.procName = "vxl_out_82";
    for (const bool escapesRead : {false, true}) {
        if (escapesRead) {
            ConnectReadingBackslashEscapes();
        }
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(t.what) + (escapesRead ? ", escapes read" : ", standard literals"));
            context.jobName = CString(t.job.c_str());
            context.taskName = CString(t.task.c_str());
            EXPECT_TRUE(operations->CallProcedure(procedure, &context)) << operations->lastError.str();
            EXPECT_EQ(context.resultCode, 1) << context.resultMessage.str();
            EXPECT_EQ(context.resultMessage, CString(("5/" + t.job + "/" + t.task + "/10/20").c_str()));
            ASSERT_TRUE(VictimUntouched());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Architectures, ResultRowProcedureTest,
                         ::testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         ArchitectureName);

INSTANTIATE_TEST_SUITE_P(Architectures, OutputParameterProcedureTest,
                         ::testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         ArchitectureName);
