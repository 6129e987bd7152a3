// Procedure calls and drops per database type: the texts sent to a scripted target, and what comes back.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingView.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace {

using VxlTest::ScriptedAnswer;

// The data warehouse itself (connection key 0) is the scripted target, and so is the
// repository the calls read parameters from: it answers with no rows.
class ProcedureCallTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // These values are chosen to be told apart in the expected texts. Sequence 5, job key 10 and
    // task key 20 stand as numbers in a call such as p_load(5,?,?,10,20,...), the two names fill
    // its first two markers, and extraValue is the last field of a report line, as in "...|Update
    // Failed|3".
    void SetUp() override {
        context.sequence = 5;
        context.jobName = "night's job";
        context.taskName = "t1";
        context.jobKey = 10;
        context.taskKey = 20;
        context.extraValue = 3;
    }

    // Gives each spelling of the name its own value, so an expected text shows which one a
    // database type uses: SQL Server calls procSqlName (dw.s.p_load), Oracle the bare procName
    // (p_load), and Teradata joins procDatabase and procName (dw.p_load). Changing one of these
    // values changes the expected texts of several tests below.
    static structVxlProcedureInfo Procedure(int dbType, const char* typeCode) {
        structVxlProcedureInfo procedure;
        procedure.effectiveDbType = dbType;
        procedure.dbType = dbType;
        procedure.procTypeCode = typeCode;
        procedure.procName = "p_load";
        procedure.procDatabase = "dw";
        procedure.procSchema = "s";
        procedure.procSqlName = "dw.s.p_load";
        procedure.callName = "s.p_load";
        procedure.terminator = ";";
        return procedure;
    }

    // The last text sent that holds the marker.
    std::string LastSqlWith(const std::string& marker) const {
        // Sent texts pile up over a test, so the last match belongs to the most recent call. An
        // empty result means that no text with the marker was sent, which is how the drop test
        // proves that nothing went out.
        const std::vector<std::string> found = SqlWith(marker);
        return found.empty() ? std::string() : found.back();
    }

    // Calls read and overwrite resultCode and resultMessage here, so a second call in the same
    // test starts from what the first one left. GoogleTest builds a new fixture for each test, so
    // nothing carries over between tests.
    structVxlTaskContext context;
};

}  // namespace

// The job name holds a quote: no type writes it, the task name or a macro's message
// into its call; each travels as a parameter in the order of the markers.
TEST_F(ProcedureCallTest, CallTextsPerDatabaseType) {
    // Markers without a logged value are the output parameters: Oracle's call has four markers but
    // lists two values, and the last two bring back message and status. Greenplum and ParAccel
    // pass the message as an input instead, and it is sent empty ("[]") although the context holds
    // one. Only the Teradata macro sends the context's own message. With no procedure parameters
    // the array types still write ARRAY[['','']], and Netezza writes ''.
    const struct {
        int dbType;
        const char* typeCode;
        const char* callText;
    } cases[] = {
        {DbTeradata, "M", "{call dw.p_load(5, ?,?,10, 20, ?, -3)} -- parameters: [night's job] [t1] [it's unknown]"},
        {DbTeradata, "P", "call dw.p_load(5,?,?,10,20,?, ?) -- parameters: [night's job] [t1]"},
        {DbDb2, "P", "{call s.p_load(5,?,?,10,20,?,?)} -- parameters: [night's job] [t1]"},
        {DbSqlServer, "P", "{call dw.s.p_load(5,?,?,10,20,?,?)} -- parameters: [night's job] [t1]"},
        {DbPdw, "P", "{call dw.s.p_load(5,?,?,10,20,?,?)} -- parameters: [night's job] [t1]"},
        {DbOracle, "P", "{call p_load(5,?,?,10,20,?,?)} -- parameters: [night's job] [t1]"},
        {DbOther, "P", "{call p_load(5,?,?,10,20,?,?)} -- parameters: [night's job] [t1]"},
        {DbNetezza, "P", "{call p_load(5,?,?,10,20,'')} -- parameters: [night's job] [t1]"},
        {DbGreenplum, "F",
         "{call dw.s.p_load(5,?,?,10,20,ARRAY[['','']],?,-3)} -- parameters: [night's job] [t1] []"},
        {DbParAccel, "F",
         "{call dw.s.p_load(5,?,?,10,20,ARRAY[['','']],?,-3)} -- parameters: [night's job] [t1] []"},
    };
    for (const auto& c : cases) {
        // Set again for every case because the calls share one context and write their outcome
        // into it.
        context.resultMessage = "it's unknown";
        context.resultCode = -3;
        operations->CallProcedure(Procedure(c.dbType, c.typeCode), &context);
        EXPECT_EQ(LastSqlWith("p_load("), c.callText) << c.dbType;
    }
}

TEST_F(ProcedureCallTest, OutputParameterCallReportsItsOutcome) {
    // The return value and the procedure's status are separate: the call ran, so it answers true,
    // while the context holds -3 because no status came back.
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbOracle, "P"), &context));
    EXPECT_EQ(view.CallsOf("BeginProgress").back(), "Executing  p_load ...|false");
    // Nothing wrote the output parameters: the preset stands.
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_EQ(context.resultMessage, "No result was returned. Fatal problem");
    // The first field is not the sequence, although both are 5 here. It follows the result code:
    // the tests in this suite show 5 for -3, 4 for -1 and 2 for 1.
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(),
              "5|20|t1|Update|-3  No result was returned. Fatal problem|Procedure Completed|3");
}

TEST_F(ProcedureCallTest, FailedCallIsAFailureOnEveryType) {
    // The values after the result sets are the row count (-1 here), the SQLSTATE, the native error
    // number and the driver's message. The marker has no database prefix, so it matches both
    // Teradata's dw.p_load( and SQL Server's dw.s.p_load(.
    scripted->AnswerSqlContaining("p_load(", {SQL_ERROR, {}, -1, "42000", 50000, "[Vendor][SQL Server]boom"});
    // Teradata presets success; a call that failed must not keep it.
    for (const int dbType : {DbTeradata, DbSqlServer}) {
        // Cleared on each pass so that front() is this type's own failure report. SQL Server adds
        // a second report about its rollback, so back() would not name the failure for both types.
        view.calls.clear();
        EXPECT_FALSE(operations->CallProcedure(Procedure(dbType, "P"), &context)) << dbType;
        EXPECT_EQ(context.resultCode, -3) << dbType;
        const auto reports = view.CallsOf("ReportActionResult");
        ASSERT_FALSE(reports.empty());
        // rfind with position 0 compares only the start of the text, so this is a "starts with"
        // check. The next check covers the end of the message and the caption; what stands between
        // them is left open.
        EXPECT_EQ(reports.front().rfind("5|20|t1|Update|Procedure p_load Failed.\n[Vendor][SQL Server]boom\n", 0), 0u)
            << reports.front();
        EXPECT_NE(reports.front().find("\r\n|Update Failed|3"), std::string::npos) << reports.front();
    }
    // Only SQL Server rolls back and says so.
    EXPECT_EQ(LastSqlWith("ROLLBACK"), " ROLLBACK ");
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(), "5|20|t1|Update|Transactions Cleared|Update Failed|3");

    // A procedure that no longer compiles is named by its state alone; the call is no caption.
    scripted->AnswerSqlContaining("call dw.p_stale", {SQL_ERROR, {}, -1, "HY000", 20003, "stale"});
    structVxlProcedureInfo stale = Procedure(DbTeradata, "P");
    stale.procName = "p_stale";
    view.calls.clear();
    EXPECT_FALSE(operations->CallProcedure(stale, &context));
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(),
              "5|20|t1|Update| is in an Invalid state\nPlease re-compile the procedure and try again\r\n|"
              "Update Failed|3");
    EXPECT_TRUE(view.CallsOf("SetCaption").empty());

    scripted->AnswerSqlContaining("call dw.p_missing",
                                  {SQL_ERROR, {}, -1, "37000", 0, "Syntax error or access violation"});
    structVxlProcedureInfo missing = Procedure(DbTeradata, "P");
    missing.procName = "p_missing";
    EXPECT_FALSE(operations->CallProcedure(missing, &context));
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(),
              "5|20|t1|Update|Procedure p_missing was not found.\nThis procedure has either not been compiled or is "
              "in some other form of invalid state\nThe error returned was: Syntax error or access violation\r\n|"
              "Update Failed|3");
}

TEST_F(ProcedureCallTest, ResultRowSetsStatusAndMessage) {
    // Netezza returns one text column that is split at the comma: "1,loaded" gives code 1, and
    // "loaded" is put after the "Procedure Completed" line.
    scripted->AnswerSqlContaining("{call p_load(", {SQL_SUCCESS, {{{"r"}, {{"1,loaded"}}}}});
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbNetezza, "P"), &context));
    EXPECT_EQ(context.resultCode, 1);
    EXPECT_EQ(context.resultMessage, "Procedure Completed \r\nloaded");

    // Greenplum returns status and message in columns of their own. The message replaces the
    // context's text without a heading, and the first column ("o") shows up neither in the context
    // nor in the report. A status of -1 still answers true and is reported with 4.
    scripted->AnswerSqlContaining("{call dw.s.p_load(",
                                  {SQL_SUCCESS, {{{"output", "message", "status"}, {{"o", "gp says", "-1"}}}}});
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbGreenplum, "F"), &context));
    EXPECT_EQ(context.resultCode, -1);
    EXPECT_EQ(context.resultMessage, "gp says");
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(), "4|20|t1|Update|-1  gp says|Procedure Completed|3");
}

// ODBC lets a driver add a warning to its column count; the Greenplum status row
// behind the call's notice is read all the same.
TEST_F(ProcedureCallTest, ResultRowBehindAColumnCountWithAWarning) {
    ScriptedAnswer answer{SQL_SUCCESS_WITH_INFO, {{{"output", "message", "status"}, {{"o", "gp says", "1"}}}}, -1,
                          "00000", 0, "NOTICE:  loading t1"};
    // Sets what the column count call itself returns, apart from the result of the statement. Code
    // that accepted only SQL_SUCCESS there would take the answer for one without a row, and
    // Greenplum would then end with -3.
    answer.numResultColsResult = SQL_SUCCESS_WITH_INFO;
    scripted->AnswerSqlContaining("{call dw.s.p_load(", answer);
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbGreenplum, "F"), &context));
    EXPECT_EQ(context.resultCode, 1);
    EXPECT_EQ(context.resultMessage, "gp says");
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(), "2|20|t1|Update|1  gp says|Procedure Completed|3");
}

// No row: Greenplum calls it a failure; ParAccel keeps what it had.
TEST_F(ProcedureCallTest, ResultRowMissing) {
    // Nothing is scripted for this call, so it succeeds without a row. It still answers true; the
    // failure shows only in the code, the message and the "Procedure Failed" caption.
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbGreenplum, "F"), &context));
    EXPECT_EQ(context.resultCode, -3);
    EXPECT_EQ(context.resultMessage, "Status binding error, no result returned");
    EXPECT_EQ(view.CallsOf("ReportActionResult").back(),
              "5|20|t1|Update|-3  Status binding error, no result returned|Procedure Failed|3");

    // Set to 1 because the Greenplum call left -3 behind; only a different value shows that
    // ParAccel keeps the code it was given.
    context.resultCode = 1;
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbParAccel, "F"), &context));
    EXPECT_EQ(context.resultCode, 1);
    EXPECT_EQ(context.resultMessage, "Procedure Completed \r\n");
}

TEST_F(ProcedureCallTest, DropTextsPerDatabaseType) {
    // Functions in the PostgreSQL family can be overloaded, so the DROP carries the argument types
    // to pick the right one. The eight arguments line up with the call text above: 5, job name,
    // task name, 10, 20, the array, the message and -3.
    const std::string greenplumArguments =
        "(p_sequence   integer, p_job_name   varchar(256), p_task_name  varchar(256), p_job_id     integer, "
        "p_task_id    integer, p_parameters varchar[][], p_return_msg varchar(1024), p_status     integer)";
    // The drops name s.p_load even on SQL Server, whose calls use dw.s.p_load. SQL Server looks in
    // sysobjects first, so dropping an absent procedure is no error there, and a function is
    // looked for under three type codes. The leading blanks in the Teradata and DB2 texts are part
    // of the comparison.
    const struct {
        int dbType;
        const char* typeCode;
        std::string statement;
    } cases[] = {
        {DbSqlServer, "F",
         "IF EXISTS (SELECT name FROM   sysobjects WHERE  id = object_id(N's.p_load') AND    ( type = 'FN' OR "
         "type = 'IF' OR type = 'TF' ))  DROP FUNCTION s.p_load;"},
        {DbSqlServer, "P",
         "IF EXISTS (SELECT name FROM   sysobjects WHERE  id = object_id(N's.p_load') AND    type = 'P')  "
         "DROP PROCEDURE s.p_load;"},
        {DbTeradata, "M", " DROP MACRO s.p_load;"},
        {DbTeradata, "F", " DROP FUNCTION s.p_load;"},
        {DbTeradata, "P", " DROP PROCEDURE s.p_load;"},
        {DbDb2, "F", " DROP FUNCTION s.p_load;"},
        {DbDb2, "P", " DROP PROCEDURE s.p_load;"},
        {DbGreenplum, "F", "DROP FUNCTION s.p_load" + greenplumArguments + ";"},
        {DbParAccel, "F", "DROP FUNCTION s.p_load" + greenplumArguments + ";"},
        {DbOracle, "F", "DROP FUNCTION s.p_load;"},
        {DbOracle, "P", "DROP PROCEDURE s.p_load;"},
    };
    for (const auto& c : cases) {
        operations->statementLog.Empty();
        structVxlProcedureInfo procedure = Procedure(c.dbType, c.typeCode);
        // With false the statement is only written to statementLog, closed by the {VX_EOS} mark,
        // and not sent. The log is emptied before each case because the comparison is with its
        // whole content.
        EXPECT_TRUE(operations->DropProcedure(procedure, false)) << c.statement;
        EXPECT_EQ(operations->statementLog, (c.statement + "{VX_EOS}").c_str());
    }
    EXPECT_EQ(LastSqlWith("DROP"), "");

    operations->statementLog.Empty();
    structVxlProcedureInfo procedure = Procedure(DbSqlServer, "P");
    EXPECT_TRUE(operations->DropProcedure(procedure, true));
    // With true the same statement is sent as well as logged. The 8 characters cut off are the
    // {VX_EOS} mark, which belongs to the log and not to the SQL.
    EXPECT_EQ(LastSqlWith("DROP"), operations->statementLog.Left(operations->statementLog.GetLength() - 8).str());
}

// The catalog keeps a quoted name as written and a plain one in capitals, and is
// searched in the procedure's schema; the names are the query's values.
TEST_F(ProcedureCallTest, NetezzaDropsOnlyWhatTheCatalogKnows) {
    scripted->AnswerSqlContaining("-- parameters: [o'p] [S]", {SQL_SUCCESS, {{{"arguments"}, {{"(VARCHAR(10))"}}}}});
    scripted->AnswerSqlContaining("-- parameters: [KNOWN] [S]", {SQL_SUCCESS, {{{"arguments"}, {{"(INTEGER)"}}}}});
    // Stands for names the catalog does not hold: the query succeeds without rows. The queries for
    // o'p and KNOWN contain this marker too, but they must get their own rows from the answers
    // above.
    scripted->AnswerSqlContaining("_v_procedure", {SQL_SUCCESS, {{{"arguments"}, {}}}});
    structVxlProcedureInfo procedure = Procedure(DbNetezza, "P");
    // The quotes are taken off for the catalog search (o'p) but stay in the DROP, which uses
    // callName as written.
    procedure.procName = "\"o'p\"";
    procedure.callName = "\"o'p\"";
    EXPECT_TRUE(operations->DropProcedure(procedure, true)) << operations->lastError.str();
    EXPECT_EQ(LastSqlWith("_v_procedure"),
              "SELECT arguments FROM _v_procedure WHERE procedure = ? AND schema = ?; -- parameters: [o'p] [S]");
    EXPECT_EQ(LastSqlWith("DROP"), "DROP PROCEDURE \"o'p\"(VARCHAR(10));");

    procedure.procName = "gone";
    procedure.callName = "gone";
    operations->statementLog.Empty();
    // An unknown procedure counts as dropped: the answer is true and nothing is logged or sent, so
    // the last DROP is still the one for o'p. The procedure object is reused, so the argument list
    // found for o'p must not leak into this drop.
    EXPECT_TRUE(operations->DropProcedure(procedure, true)) << operations->lastError.str();
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_EQ(LastSqlWith("DROP"), "DROP PROCEDURE \"o'p\"(VARCHAR(10));");

    procedure.procName = "known";
    procedure.callName = "known";
    EXPECT_TRUE(operations->DropProcedure(procedure, true)) << operations->lastError.str();
    EXPECT_EQ(LastSqlWith("_v_procedure"),
              "SELECT arguments FROM _v_procedure WHERE procedure = ? AND schema = ?; -- parameters: [KNOWN] [S]");
    // DropProcedure hands the list it found back in the procedure, and the same list ends the DROP
    // statement.
    EXPECT_EQ(procedure.argumentList, "(INTEGER)");
    EXPECT_EQ(LastSqlWith("DROP"), "DROP PROCEDURE known(INTEGER);");

    scripted->AnswerSqlContaining("DROP PROCEDURE", {SQL_ERROR, {}, -1, "42000", 7, "denied"});
    EXPECT_FALSE(operations->DropProcedure(procedure, true));
    EXPECT_EQ(operations->lastError, "Attempt to drop procedure has failed!\n denied");
}

// The catalog's argument list names the overload that is dropped: one as long as
// the reader takes is dropped whole; a longer one, or one a NUL would cut, is
// refused before any DROP is sent rather than dropping another overload or none.
TEST_F(ProcedureCallTest, NetezzaDropsWithTheWholeArgumentListOrNone) {
    // 1022 letters and two parentheses make exactly 1024 characters, the longest list accepted;
    // the next case has one letter more and comes to 1025.
    const std::string whole = "(" + std::string(1022, 'I') + ")";
    const struct {
        const char* name;
        std::string arguments;
        std::string refusal;
    } cases[] = {
        {"whole", whole, ""},
        {"longer", "(" + std::string(1023, 'I') + ")",
         "The argument list of procedure longer is too long; maximum allowed length is 1024."},
        {"nul", std::string("(INTEGER\0, VARCHAR(10))", 24),
         "The argument list of procedure nul holds a NUL character; it is never used cut."},
    };
    for (const auto& c : cases) {
        CString marker = c.name;
        // The names are unquoted, so the catalog is asked for them in capitals: "whole" is matched
        // as [WHOLE]. MakeUpper changes marker itself, which is why it is a copy of the name.
        scripted->AnswerSqlContaining("[" + marker.MakeUpper().str() + "]",
                                      {SQL_SUCCESS, {{{"arguments"}, {{c.arguments}}}}});
        // The DROP sent for the first case stays among the recorded texts, so a refusal is shown
        // by an unchanged count and not by an empty list.
        const size_t dropsBefore = SqlWith("DROP PROCEDURE").size();
        operations->statementLog.Empty();
        structVxlProcedureInfo procedure = Procedure(DbNetezza, "P");
        procedure.procName = c.name;
        procedure.callName = c.name;
        if (c.refusal.empty()) {
            EXPECT_TRUE(operations->DropProcedure(procedure, true)) << c.name;
            EXPECT_EQ(LastSqlWith("DROP"), "DROP PROCEDURE whole" + whole + ";") << c.name;
            continue;
        }
        EXPECT_FALSE(operations->DropProcedure(procedure, true)) << c.name;
        EXPECT_EQ(operations->lastError.str(), c.refusal) << c.name;
        const std::vector<std::string> shown = view.CallsOf("ShowErrorMessage");
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_EQ(shown.back(), c.refusal) << c.name;
        EXPECT_EQ(SqlWith("DROP PROCEDURE").size(), dropsBefore) << c.name;
        EXPECT_TRUE(operations->statementLog.IsEmpty()) << c.name;
        // A refused list is not handed back either, not even in part, so a caller cannot build a
        // DROP from it.
        EXPECT_TRUE(procedure.argumentList.IsEmpty()) << c.name;
    }
}

TEST_F(ProcedureCallTest, SqlServerPrintOutputIsKept) {
    // The answer has no result set and fills no output parameter, so the preset message stands and
    // the printed text is added below it. The bracketed driver prefixes are removed here, while
    // the failure report above keeps them.
    scripted->AnswerSqlContaining("p_load(",
                                  {SQL_SUCCESS_WITH_INFO, {}, -1, "01000", 0, "[Vendor][SQL Server]printed"});
    EXPECT_TRUE(operations->CallProcedure(Procedure(DbSqlServer, "P"), &context));
    EXPECT_EQ(context.resultMessage, "No result was returned. Fatal problem\r\nProcedure output data: \r\nprinted\r\n");
}

// Informational messages of a block statement become its output; one too long to
// hold is announced with its length.
TEST_F(ProcedureCallTest, BlockStatementOutputMessages) {
    const std::string longMessage(600, 'm');
    // The trailing blanks check that the message is trimmed, and the row count of 2 becomes the "2
    // rows affected" line.
    scripted->AnswerSqlContaining("UPDATE short", {SQL_SUCCESS_WITH_INFO, {}, 2, "01000", 0, "short note  "});
    scripted->AnswerSqlContaining("UPDATE long", {SQL_SUCCESS_WITH_INFO, {}, 0, "01000", 0, longMessage});
    structVxlObject object;
    object.name = "o";
    EXPECT_TRUE(operations->ExecuteSqlBlock(0, object, "UPDATE short", &context, false));
    EXPECT_EQ(context.resultMessage,
              "Statement Completed with output:\r\n\r\nStatement output data:\r\nshort note\r\n2 rows affected\r\n");
    EXPECT_TRUE(operations->ExecuteSqlBlock(0, object, "UPDATE long", &context, false));
    // Only the start is compared. The "mmm" shows that text of the message follows the
    // announcement, without fixing how much of the 600 characters is kept.
    const CString announced = "Statement Completed with output:\r\n\r\nStatement output data:\r\n"
                              "Message length (600) too large (Maximum is 512)\r\nmmm";
    EXPECT_EQ(context.resultMessage.Left(announced.GetLength()), announced);
}

// A driver may add a warning to its column count: the status rows are read all the same.
TEST_F(ProcedureCallTest, BlockStatementStatusRowsBehindACountWithAWarning) {
    // Unlike the Greenplum case above, the statement itself succeeds plainly and only the column
    // count carries the warning. The row is split at its comma into -1 and "loaded 4 rows", and a
    // status of -1 does not make the statement fail.
    ScriptedAnswer answer{SQL_SUCCESS, {{{"status"}, {{"-1,loaded 4 rows"}}}}};
    answer.numResultColsResult = SQL_SUCCESS_WITH_INFO;
    scripted->AnswerSqlContaining("EXEC p_status", answer);
    structVxlObject object;
    object.name = "o";
    EXPECT_TRUE(operations->ExecuteSqlBlock(0, object, "EXEC p_status", &context, false));
    EXPECT_EQ(context.resultCode, -1);
    EXPECT_EQ(context.resultMessage, "SQL Statement Completed\r\nloaded 4 rows");
}

// A status row fetched before the rows fail does not speak for the statement: the
// rows not read may hold the status that fails it.
TEST_F(ProcedureCallTest, BlockStatementStatusRowsThatFailPartWayFailTheStatement) {
    // With 0 the first fetch already fails; with 1 the row "1,first part" has been read and the
    // fetch of "0,refused" fails. Both must end alike, so the 1 already read must not remain as
    // the result.
    for (const std::size_t failingRow : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(failingRow);
        ScriptedAnswer answer{SQL_SUCCESS, {{{"status"}, {{"1,first part"}, {"0,refused"}}}}};
        answer.resultSets[0].fetchFailsAt = failingRow;
        scripted->AnswerSqlContaining("EXEC p_status", answer);
        structVxlObject object;
        object.name = "o";
        // Starts from success, so the -3 checked below must come from this call and not from the
        // pass before.
        context.resultCode = 1;
        EXPECT_FALSE(operations->ExecuteSqlBlock(0, object, "EXEC p_status", &context, false));
        EXPECT_EQ(context.resultCode, -3);
        EXPECT_NE(context.resultMessage.Find("Communication link failure"), -1) << context.resultMessage.GetString();
    }
}

// A call that never reached the target is a failure in the context too.
TEST_F(ProcedureCallTest, NoConnectionIsAFailure) {
    // No statement can run after this, so the code and message have to come from the connection
    // error. Teradata is included because it presets success, and Greenplum because it takes its
    // status from a row; neither may leave the 1 set below in place.
    scripted->FailConnect("08001", 1, "refused");
    for (const int dbType : {DbTeradata, DbGreenplum}) {
        context.resultCode = 1;
        EXPECT_FALSE(operations->CallProcedure(Procedure(dbType, "P"), &context)) << dbType;
        EXPECT_EQ(context.resultCode, -3) << dbType;
        EXPECT_EQ(context.resultMessage, operations->lastError) << dbType;
    }
}
