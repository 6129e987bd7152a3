// A failed SQL Server procedure call on each road: the driver's lines, each marked with its line in the procedure.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <ostream>
#include <string>

#include "RecordingView.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "ScriptedRoads.h"
#include "TargetTestFixture.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace {

using Orlevant::OdbcArchitecture;

// Makes one procedure call that fails on a scripted warehouse and checks the reported text, the
// order of the view's calls and the result code. SetUp builds the warehouse from the road under
// test and fills the task context and the procedure. The test then scripts the driver's error
// before it makes the call. The expectations never look at the road, so both roads must give the
// same result.
struct Road {
    const char* name;
    VxlTest::ScriptedWarehouse::TargetsMaker targets;
    OdbcArchitecture architecture;
};

// GoogleTest finds this overload through the argument's namespace and prints the road's name where
// it would otherwise dump the struct's bytes.
void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class SqlServerCallFailureTest : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        warehouse = std::make_unique<VxlTest::ScriptedWarehouse>(GetParam().targets, GetParam().architecture);
        // Sequence 5, task key 20, task name t1 and extra value 3 come back in the expected view
        // calls, as in "5|20|t1|...|3".
        context.sequence = 5;
        context.jobName = "nightly";
        context.taskName = "t1";
        context.jobKey = 10;
        context.taskKey = 20;
        context.extraValue = 3;
        procedure.effectiveDbType = DbSqlServer;
        procedure.dbType = DbSqlServer;
        procedure.procTypeCode = "P";
        procedure.procName = "p_load";
        procedure.procSqlName = "dw.s.p_load";
    }

    std::unique_ptr<VxlTest::ScriptedWarehouse> warehouse;
    structVxlTaskContext context;
    structVxlProcedureInfo procedure;
};

// A RAISERROR of two lines on line 12 of the procedure: SQL Server's driver reports it
// as "42000" with native error 50000 and gives the line in SQL_DIAG_SS_LINE.
TEST_P(SqlServerCallFailureTest, EachDriverLineIsMarkedWithTheProcedureLine) {
    VxlTest::ScriptedAnswer raised{SQL_ERROR, {}, -1, "42000", 50000,
                                   "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]load failed\nstage is empty"};
    raised.sqlServerLine = 12;
    warehouse->scripted->AnswerSqlContaining("p_load(", raised);
    EXPECT_FALSE(warehouse->operations->CallProcedure(procedure, &context));
    // The message stands here twice: first as the driver gave it, then line by line without its
    // bracketed prefixes. The line feed inside it makes two marked lines, and both say 12 because
    // the driver gives one line number for the whole message.
    const std::string failure =
        "Procedure p_load Failed.\n[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]load failed\nstage is empty\n"
        "--E--line 12-- load failed\n--E--line 12-- stage is empty\n\r\n";
    // The order counts: the failure is reported first, the cleared transactions second.
    EXPECT_EQ(warehouse->view.CallsOf("ReportActionResult"),
              (std::vector<std::string>{"5|20|t1|Update|" + failure + "|Update Failed|3",
                                        "5|20|t1|Update|Transactions Cleared|Update Failed|3"}));
    EXPECT_EQ(context.resultCode, -3);
}

INSTANTIATE_TEST_SUITE_P(Roads, SqlServerCallFailureTest,
                         ::testing::Values(Road{"InProcess_64", VxlTest::InProcessScriptedTargets, OdbcArchitecture::Bits64},
                                           Road{"Bridge_32", VxlTest::BridgedScriptedTargets, OdbcArchitecture::Bits32}),
                         [](const ::testing::TestParamInfo<Road>& road) { return std::string(road.param.name); });

}  // namespace
