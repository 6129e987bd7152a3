// Audit, error and task rows through the repository's VxWrk procedures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TestRepository.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::DirectConnection;
using VxlTest::Row;
using VxlTest::TestDatabase;
using VxlTest::TestDataSource;

// There is no entry to refer to when the database is not in the list, so the search ends in an
// exception rather than a return value.
const TestDataSource& Source(TestDatabase database) {
    for (const auto& source : VxlTest::TestDataSources()) {
        if (source.database == database) {
            return source;
        }
    }
    throw std::runtime_error("missing test data source");
}

// Builds an expected row to compare with a query result. Numbers are given as text too, such as
// "3" for a sequence, and a value must not be a null pointer.
Row WorkRowsTexts(std::initializer_list<const char*> values) {
    Row row;
    for (const char* value : values) {
        row.emplace_back(value);
    }
    return row;
}

// Writes through meta and reads the tables back through db, a connection of its own. GoogleTest
// constructs both members before SetUp runs, so meta already exists when the test repository is
// selected, and its calls have to wait until then.
class PostgresWorkRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxlTest::UseTestRepository(Source(TestDatabase::PostgreSql));
        // Clearing comes before a test, not after it, so the rows of the last run stay until the
        // next. Job names must begin with wrk-test to be caught, and task rows, which are searched
        // by number, must have 9191 as their first value.
        db.Execute("DELETE FROM vx_wrk_audit_log WHERE wa_job_name LIKE 'wrk-test%'");
        db.Execute("DELETE FROM vx_wrk_error_log WHERE we_job_name LIKE 'wrk-test%'");
        db.Execute("DELETE FROM vx_wrk_task_log WHERE wt_value_1 = 9191");
        // Error rows written by meta itself take their job name from this context, so it needs the
        // prefix the cleanup looks for.
        meta.taskContext.jobName = "wrk-test-job";
        meta.taskContext.taskName = "task";
    }

    DirectConnection db{Source(TestDatabase::PostgreSql)};
    CVxlMetaCom meta;
};

}  // namespace

// Each text that is too long is cut to its column: "IX" to "I", the job name from 70 to 64
// characters, the message to 1024 and the code "0123456789AB" to its first 10. Quotes arrive as
// single characters.
TEST_F(PostgresWorkRowsTest, AuditRowKeepsQuotesAndCutsTextsAtTheirLimits) {
    const std::string longJob = "wrk-test-" + std::string(61, 'j');                     // 70 characters
    // The quote is character 1024, the last one kept. If quotes were doubled before the cut, the
    // limit would fall between the two halves of the pair.
    const std::string message = std::string(1023, 'm') + "'tail";                      // cut inside the quote
    ASSERT_TRUE(meta.CallVxWrkAudit("IX", longJob.c_str(), "it's", 3, message.c_str(), "0123456789AB",
                                    "O'Brien", 4, 7))
        << meta.lastError.str();
    const auto rows = db.Query("SELECT wa_status, wa_job_name, wa_task_name, wa_sequence, wa_message, wa_db_code, "
                               "wa_db_message, wa_task_key, wa_job_key FROM vx_wrk_audit_log WHERE wa_job_name "
                               "LIKE 'wrk-test%'");
    ASSERT_EQ(rows.size(), 1u);
    const std::string expectedMessage = std::string(1023, 'm') + "'";
    EXPECT_EQ(rows[0], WorkRowsTexts({"I", longJob.substr(0, 64).c_str(), "it's", "3", expectedMessage.c_str(),
                                      "0123456789", "O'Brien", "4", "7"}));
}

// Turns printed lines into procedure calls. The lines use different delimiters: | and ; follow the
// one-letter type, while the comma of the task line comes straight after the colon. Text before
// the prefix is passed over. A <NULL> field is stored as empty text, just like an empty field.
TEST_F(PostgresWorkRowsTest, OutputLinesBecomeRows) {
    struct Case {
        std::string line;
        const char* query;
        Row expected;
    };
    const Case cases[] = {
        // an audit line with <NULL> fields and a job key without closing delimiter
        {"prefix VxWrkAudit:I|wrk-test-a|task|3|a message|<NULL>||0|7",
         "SELECT wa_status, wa_job_name, wa_sequence, wa_message, wa_db_code, wa_db_message, wa_task_key, "
         "wa_job_key FROM vx_wrk_audit_log WHERE wa_job_name = 'wrk-test-a'",
         WorkRowsTexts({"I", "wrk-test-a", "3", "a message", "", "", "0", "7"})},
        // an error line whose job key field ends the line: it becomes the further text
        {"VxWrkError:E;wrk-test-e;task;1;it's wrong;42;db said 'no';5;further",
         "SELECT we_type, we_message, we_db_message, we_task_key, we_job_key, we_further FROM vx_wrk_error_log "
         "WHERE we_job_name = 'wrk-test-e'",
         WorkRowsTexts({"E", "it's wrong", "db said 'no'", "5", "0", "further"})},
        {"VxWrkTask:,9191,2,3,4,5,6,7,8,9,10",
         "SELECT wt_value_2, wt_value_10 FROM vx_wrk_task_log WHERE wt_value_1 = 9191", WorkRowsTexts({"2", "10"})},
    };
    for (const auto& c : cases) {
        // ProcessVxWrkLine changes the line it is given, so it gets a copy and c.line stays whole
        // for the failure messages.
        CString line = c.line;
        EXPECT_TRUE(meta.ProcessVxWrkLine(line)) << c.line << ": " << meta.lastError.str();
        EXPECT_TRUE(line.IsEmpty());
        const auto rows = db.Query(c.query);
        ASSERT_EQ(rows.size(), 1u) << c.line;
        EXPECT_EQ(rows[0], c.expected) << c.line;
    }
    // A line without a known prefix is refused and left as it was, whereas a processed line comes
    // back empty.
    CString plain = "no prefix 'here'";
    EXPECT_FALSE(meta.ProcessVxWrkLine(plain));
    EXPECT_EQ(plain, "no prefix 'here'");
}

TEST_F(PostgresWorkRowsTest, FailedRepositoryCallWritesAnErrorRow) {
    // A job name of its own lets the query below find just the row of this failure.
    meta.taskContext.jobName = "wrk-test-failing";
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired());
    // The failing Execute writes the error row itself; the test makes no call for it. The row
    // holds only the given message, while lastError continues with the driver's text.
    EXPECT_FALSE(statement.Execute("SELECT * FROM vx_missing_table", "Attempt to find missing has failed!\n",
                                   {.appendDriverText = true}));
    const auto rows = db.Query("SELECT we_type, we_message, we_db_code FROM vx_wrk_error_log WHERE we_job_name = "
                               "'wrk-test-failing'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "E");
    EXPECT_EQ(rows[0][1], "Attempt to find missing has failed!\n");
    // The message has 36 characters with its newline, and the 37th is the blank that parts it from
    // the driver's text.
    EXPECT_EQ(meta.lastError.Left(37), "Attempt to find missing has failed!\n ");
}

// The error row of a refused login is not written, for the repository cannot be
// logged in to; the log is told so with the login's reason.
TEST_F(PostgresWorkRowsTest, ARefusedLoginTellsTheLogItsReason) {
    // The login data are global, so this has to follow SetUp, which selects the repository, and
    // precede the first call through meta, which then logs in with the wrong password.
    MetaPassword = "not the password";
    std::vector<std::string> logged;
    meta.logCallback = [&logged](const char* text, int) { logged.emplace_back(text); };
    CString name;
    EXPECT_FALSE(meta.GetObjectNameByKey(1, name));
    ASSERT_FALSE(logged.empty());
    // The entry looked at is the last one logged. It has to contain both the notice about the
    // failed login and PostgreSQL's own reason for it.
    EXPECT_NE(logged.back().find("The login of another repository connection has just failed: "), std::string::npos)
        << logged.back();
    EXPECT_NE(logged.back().find("password authentication failed"), std::string::npos) << logged.back();
}

// SQLite has no stored procedures, so writing the error row fails as well. That second failure
// goes to the log only: lastError keeps the first message and lastCaption the statement that
// caused it.
TEST(SqliteWorkRowsTest, ErrorWithoutProceduresKeepsTheFirstFailure) {
    VxlTest::UseTestRepository(Source(TestDatabase::Sqlite));
    CVxlMetaCom meta;
    std::vector<std::string> logged;
    meta.logCallback = [&logged](const char* text, int level) {
        // Checked inside the callback, so the level is tested for each message that is logged.
        EXPECT_EQ(level, 2);
        logged.emplace_back(text);
    };
    MetaStatement statement(meta);
    ASSERT_TRUE(statement.Acquired());
    EXPECT_FALSE(statement.Execute("SELECT * FROM vx_missing_table", "Attempt to find missing has failed!\n",
                                   {.appendDriverText = true}));
    EXPECT_EQ(meta.lastError.Left(37), "Attempt to find missing has failed!\n ");
    // The table name is not part of the given message, so finding it shows that the driver's text
    // was appended.
    EXPECT_NE(meta.lastError.Find("vx_missing_table"), -1);
    EXPECT_EQ(meta.lastCaption, "SELECT * FROM vx_missing_table");
    ASSERT_FALSE(logged.empty());
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // entry begins with the message.
    EXPECT_EQ(logged.back().rfind("Attempt to insert error log has failed!\n", 0), 0u) << logged.back();
}

namespace {

// Repository types we cannot run, through the scripted back end.
class ScriptedWorkRowsTest : public ::testing::TestWithParam<int> {
protected:
    // The raw pointer has to be taken before the move, which leaves backEnd empty. From then on
    // the list handed to the dispatcher owns the object, and scripted only looks at what it
    // recorded.
    void SetUp() override {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        scripted = backEnd.get();
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", GetParam(), 1);
    }
    // MetaIdentifierUser is global and outlives the fixture, so it is emptied for the tests that
    // follow.
    void TearDown() override { MetaIdentifierUser.Empty(); }

    // The last call with the values bound for it.
    std::string LastCall() {
        // Goes through the whole recording and lets the last match win. The search is
        // case-sensitive, so Oracle's "{?=CALL DBMS_SESSION..." is passed over and only the
        // lower-case procedure calls count.
        for (const auto& sql : scripted->RecordedSqlWithParameters()) {
            if (sql.find("call ") != std::string::npos) {
                last = sql;
            }
        }
        return last;
    }

    VxlTest::ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
    std::string last;
};

}  // namespace

// Numbers are written into the call text and texts are bound to question marks. For SQL Server the
// audit call therefore reads {call dbo.VxWrkAudit(...)} with 3, 0 and 7 in place and six bound
// values behind it.
TEST_P(ScriptedWorkRowsTest, CallTextsFollowTheRepositoryType) {
    const int dbType = GetParam();
    // Teradata gets the bare call, the others the ODBC escape in braces. Oracle's form also begins
    // with ?= for a return value.
    const std::string open = dbType == DbTeradata ? "" : dbType == DbOracle ? "{?=" : "{";
    const std::string close = dbType == DbTeradata ? "" : "}";
    // Oracle's return value is the first parameter.
    const std::string values = dbType == DbOracle ? " -- parameters: []" : " -- parameters:";
    {
        CVxlMetaCom meta;
        ASSERT_TRUE(meta.CallVxWrkAudit("I", "job", "task", 3, "it's", "", "", 0, 7)) << meta.lastError.str();
        // The texts are values: a quote in one is a character of it on every server.
        EXPECT_EQ(LastCall(), open + "call dbo.VxWrkAudit(\t ?,?,?, 3 ,?,?,?, 0 , 7 )" + close + values +
                                  " [I] [job] [task] [it's] [] []");
        ASSERT_TRUE(meta.CallVxWrkError("E", "job", "task", 1, "m", "42", "a'b", 2, 3, "x"));
        EXPECT_EQ(LastCall(), open + "call dbo.VxWrkError(\t ?,?,?, 1 ,?,?,?, 2 , 3 ,?)" + close + values +
                                  " [E] [job] [task] [m] [42] [a'b] [x]");
        ASSERT_TRUE(meta.CallVxWrkTask(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
        // The ten values are all numbers and stand in the text itself, so no list of bound values
        // is expected.
        EXPECT_EQ(LastCall(), open + "call dbo.VxWrkTask(\t 1 ,2 ,3 ,4 ,5 ,6 ,7 ,8 ,9 ,10 )" + close);
    }
    const auto recorded = scripted->RecordedSql();
    const bool identifierAnnounced =
        std::find(recorded.begin(), recorded.end(), "{?=CALL DBMS_SESSION.set_identifier(?)}") != recorded.end();
    // Comparing the two flags tests both directions: the identifier must be announced on Oracle
    // and must not appear for the other types.
    EXPECT_EQ(identifierAnnounced, dbType == DbOracle);
}

// Fields are found in the text they are cut from: a "<NULL>" before the prefix
// shifts nothing. A text is cut at its parameter size in characters, never inside one.
TEST_P(ScriptedWorkRowsTest, LineFieldsAndCutsKeepTheirPlace) {
    const std::string open = GetParam() == DbTeradata ? "" : GetParam() == DbOracle ? "{?=" : "{";
    const std::string close = GetParam() == DbTeradata ? "" : "}";
    const std::string values = GetParam() == DbOracle ? " -- parameters: []" : " -- parameters:";
    std::string job;
    // Each of these characters takes two bytes in UTF-8, so 70 of them are 140 bytes. The expected
    // 64 characters are 128 bytes; a cut at 64 bytes would leave only 32 characters.
    for (int i = 0; i < 70; ++i) {
        job += "\xC3\xBC";
    }
    std::string cut;
    for (int i = 0; i < 64; ++i) {
        cut += "\xC3\xBC";
    }
    CVxlMetaCom meta;
    CString line = ("<NULL> <NULL> VxWrkAudit:I|" + job + "|task|3|msg|<NULL>||0|7").c_str();
    ASSERT_TRUE(meta.ProcessVxWrkLine(line)) << meta.lastError.str();
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(LastCall(), open + "call dbo.VxWrkAudit(\t ?,?,?, 3 ,?,?,?, 0 , 7 )" + close + values + " [I] [" + cut +
                              "] [task] [msg] [] []");
}

// Sets up its own back end because the user name, with its quote, differs from the fixture's.
TEST(ScriptedOracleIdentifierTest, UserNameIsBoundInTheSessionIdentifier) {
    auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
    VxlTest::ScriptedBackEnd* scripted = backEnd.get();
    VxlTest::ScopedDispatcher dispatcher(VxlTest::BackEndList(std::move(backEnd)));
    InitializeMetaGlobals("Scripted", "o'user", "pw", "dbo", "dbo.", "o'user", DbOracle, 1);
    {
        CVxlMetaCom meta;
        // An ASSERT would leave the function on failure and skip the line that empties the global
        // user below.
        EXPECT_TRUE(meta.CallVxWrkTask(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    }
    MetaIdentifierUser.Empty();
    const auto recorded = scripted->RecordedSqlWithParameters();
    // The first, empty value is the return value. The name follows with its quote undoubled, since
    // it is bound and not written into the SQL.
    EXPECT_NE(std::find(recorded.begin(), recorded.end(),
                        "{?=CALL DBMS_SESSION.set_identifier(?)} -- parameters: [] [o'user]"),
              recorded.end());
}

namespace {

// The type constant is the index, so the names have to stand in the order of the constants, after
// two unused entries for 0 and 1. A further type needs its name here, or the index runs past the
// end of the array.
std::string RepositoryTypeName(const ::testing::TestParamInfo<int>& parameter) {
    const char* const typeNames[] = {"", "", "SqlServer", "Db2", "Teradata", "Oracle"};
    return typeNames[parameter.param];
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(RepositoryTypes, ScriptedWorkRowsTest,
                         ::testing::Values(DbSqlServer, DbDb2, DbTeradata, DbOracle), RepositoryTypeName);
