// Statistics scripts, ANALYZE and VACUUM on a real table of both test databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "TargetTestFixture.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

// Runs stored statistics scripts and the ANALYZE and VACUUM operations against a small real table,
// and checks the statement log, the result text and the errors shown in the view. Arrange makes
// the table and Cleanup removes it together with the stored script. A script test first stores its
// text under the object key, and RunStatisticsScript then finds it through the table object with
// the same key. The log also fills when nothing is executed, so it shows what was built, while the
// result text shows what was run.
constexpr VxlTest::KeyRange kStatisticsDatabaseKeys = VxlTest::RepositoryKeys("StatisticsDatabaseTest");

// Cleanup's SQL refers to the object key by the same offset, as @51, so the two have to change
// together.
constexpr int kStatisticsDatabaseConnection = kStatisticsDatabaseKeys.Key(50);
constexpr int kStatisticsDatabaseObjectKey = kStatisticsDatabaseKeys.Key(51);

class StatisticsDatabaseTest : public VxlTest::RealTargetTest {
protected:
    StatisticsDatabaseTest() : RealTargetTest(kStatisticsDatabaseKeys, kStatisticsDatabaseConnection) {}

    void Arrange() override {
        db->Execute("CREATE TABLE vxl_stats80 (a integer)");
        db->Execute("INSERT INTO vxl_stats80 VALUES (1)");
    }

    void Cleanup() override {
        // The script is kept in the repository and would outlive the dropped table.
        // NoScriptIsNothingToDo starts from a key that has no script.
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @51");
        db->Execute("DROP TABLE IF EXISTS vxl_stats80");
    }

    // The database type chooses the form of the statements, not the server: a Greenplum table here
    // is still reached through the test's own connection. existsInTarget is not set, so a test
    // that wants the table taken as present sets it itself.
    static structVxlObject Table(int dbType, const char* name = "vxl_stats80") {
        structVxlObject object;
        object.objKey = kStatisticsDatabaseObjectKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kStatisticsDatabaseConnection;
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "Fact Table";
        object.name = name;
        object.qualifiedName = name;
        object.sqlName = name;
        return object;
    }

    // A failed ASSERT in here leaves only this helper; the calling test is marked as failed but
    // goes on.
    void StoreScript(const char* script) {
        ASSERT_TRUE(linked->meta->SetTableAttribute(kStatisticsDatabaseObjectKey, RequestStatistics12, script))
            << linked->meta->lastError.str();
    }

    CString result;
};

TEST_P(StatisticsDatabaseTest, ScriptRunsEachStatementAndGoesOnAfterAFailure) {
    // Four semicolons give three statements: the comment line, with its lone apostrophe, is
    // dropped, the empty statement is skipped, and the last line holds two statements.
    StoreScript("-- refresh the optimiser's view\r\nANALYZE $TABLE$;\r\n;\r\nANALYZE vxl_stats80_missing; "
                "ANALYZE vxl_stats80;");
    structVxlObject table = Table(DbOther);
    table.terminator = ";";
    // One failed statement makes the whole run return false, although the statement after it
    // succeeds.
    EXPECT_FALSE(operations->RunStatisticsScript(table, true, result, false));
    EXPECT_EQ(std::string(operations->statementLog),
              "ANALYZE vxl_stats80;{VX_EOS}ANALYZE vxl_stats80_missing;{VX_EOS}ANALYZE vxl_stats80;{VX_EOS}");
    // One line per statement; the failed one carries its report.
    const std::string text(result);
    const std::string first = "ANALYZE vxl_stats80; executed successfully.\r\n";
    const std::string failed = "ANALYZE vxl_stats80_missing; Failed Failure during Stats Collection ";
    // The text must be longer than two success lines and the start of the failed one, so some
    // report has to follow that start. This also keeps the substr calls below in range, since a
    // shorter text could make the subtraction wrap round.
    ASSERT_GT(text.size(), first.size() * 2 + failed.size()) << text;
    EXPECT_EQ(text.substr(0, first.size()), first) << text;
    EXPECT_EQ(text.substr(first.size(), failed.size()), failed) << text;
    EXPECT_EQ(text.substr(text.size() - first.size()), first) << text;
    // One carriage return for each statement: line breaks within the database's report must not
    // add more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3) << text;
    EXPECT_EQ(view.CallsOf("ShowErrorMessage").size(), 1U);
}

TEST_P(StatisticsDatabaseTest, ScriptWithoutExecuteKeepsItsTokensWhenAsked) {
    StoreScript("ANALYZE $TABLE$");
    structVxlObject table = Table(DbOther);
    // The last argument decides whether $TABLE$ stays or becomes the table's name. The log is not
    // emptied between the two calls, so it holds both forms, and the result stays empty because
    // nothing is executed.
    EXPECT_TRUE(operations->RunStatisticsScript(table, false, result, true));
    EXPECT_TRUE(operations->RunStatisticsScript(table, false, result, false));
    EXPECT_EQ(std::string(operations->statementLog), "ANALYZE $TABLE${VX_EOS}ANALYZE vxl_stats80{VX_EOS}");
    EXPECT_TRUE(result.IsEmpty());
}

TEST_P(StatisticsDatabaseTest, NoScriptIsNothingToDo) {
    // The table is missing on purpose: with no script, or one of comments alone, the call still
    // succeeds. Its absence matters only once there is a statement to run.
    structVxlObject table = Table(DbOther, "vxl_stats80_missing");
    EXPECT_TRUE(operations->RunStatisticsScript(table, true, result, false));
    StoreScript("  -- nothing but a comment\r\n");
    EXPECT_TRUE(operations->RunStatisticsScript(table, true, result, false));
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_TRUE(operations->lastError.IsEmpty());
    // A script for a table that is not there is refused before it runs.
    StoreScript("ANALYZE $TABLE$");
    EXPECT_FALSE(operations->RunStatisticsScript(table, true, result, false));
    EXPECT_EQ(std::string(result), "Fact Table vxl_stats80_missing does not exist.");
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// The PostgreSQL forms, run on PostgreSQL alone.
using StatisticsDatabaseOnPostgreSqlTest = StatisticsDatabaseTest;

// Greenplum and ParAccel send PostgreSQL's own ANALYZE and VACUUM.
TEST_P(StatisticsDatabaseOnPostgreSqlTest, AnalyzeAndVacuumRunOnPostgreSql) {
    for (const int dbType : {static_cast<int>(DbGreenplum), static_cast<int>(DbParAccel)}) {
        SCOPED_TRACE(dbType);
        operations->statementLog.Empty();
        structVxlObject table = Table(dbType);
        // Requests 11 and 13 lead to the same statement on these types, so the log holds ANALYZE
        // twice.
        EXPECT_TRUE(operations->RunStatistics(table, 11, true, result)) << operations->lastError.str();
        EXPECT_TRUE(operations->RunStatistics(table, 13, true, result)) << operations->lastError.str();
        // The first flag adds ANALYZE to the VACUUM; both forms are sent as VERBOSE.
        EXPECT_TRUE(operations->VacuumTable(table, true, true, result)) << operations->lastError.str();
        EXPECT_TRUE(operations->VacuumTable(table, false, true, result)) << operations->lastError.str();
        // VACUUM VERBOSE tells what it did, without the prefixes of its lines.
        EXPECT_EQ(result.Find("INFO:"), -1) << result.str();
        EXPECT_EQ(std::string(operations->statementLog),
                  "ANALYZE vxl_stats80 {VX_EOS}ANALYZE vxl_stats80 {VX_EOS}"
                  "VACUUM VERBOSE ANALYZE vxl_stats80{VX_EOS}VACUUM VERBOSE vxl_stats80{VX_EOS}");
    }
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(StatisticsDatabaseOnPostgreSqlTest, AFailingVacuumIsReportedWithTheCleanedMessage) {
    structVxlObject table = Table(DbGreenplum);
    table.existsInTarget = 1;  // believed there
    // Only the SQL name points at a missing table. As the table is marked as existing, the VACUUM
    // itself fails and the server's message, which names the table, reaches the result.
    table.sqlName = "vxl_stats80_missing";
    EXPECT_FALSE(operations->VacuumTable(table, false, true, result));
    EXPECT_EQ(result.Find("ERROR:"), -1) << result.str();
    EXPECT_NE(result.Find("vxl_stats80_missing"), -1) << result.str();
    EXPECT_EQ(view.CallsOf("ShowErrorMessage").size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, StatisticsDatabaseTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The alias is the same class, but GoogleTest groups tests by the name written in TEST_P. These
// tests therefore need their own instantiation and are not run by BothDatabases.
INSTANTIATE_TEST_SUITE_P(PostgreSql, StatisticsDatabaseOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
