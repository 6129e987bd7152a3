// The output file on the road: while a statement runs, the file already holds
// every line written before it, and the run goes on writing only to the file it created.
#include "RoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

// Line ends spelled out, so that a file's text read back as one value is one line.
std::string Visible(const std::string& text) {
    std::string visible;
    for (const char ch : text) {
        visible += ch == '\r' ? std::string("CR") : ch == '\n' ? std::string("LF") : std::string(1, ch);
    }
    return visible;
}

using OutputFileRoadTest = VxlTest::RoadFixture;

// The second statement reads the file on the database server (as its own user),
// so what it sees is what had reached the file when it ran.
TEST_P(OutputFileRoadTest, ARunningStatementSeesEveryLineWrittenBeforeIt) {
    std::filesystem::permissions(work.path(), std::filesystem::perms::all);
    const std::string reading =
        "SELECT replace(replace(pg_read_file('" + OutputPath() + "'), chr(13), 'CR'), chr(10), 'LF') AS seen";
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT 1 AS a", "<EOS>", reading});
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    const std::string beforeReading = "SELECT 1 AS a\r\n<EOS>\r\n1\r\n" + SelectCount(1) + reading + "\r\n";
    EXPECT_EQ(Output(), beforeReading + Visible(beforeReading) + "\r\n" + SelectCount(1));
}

// Another program removes the file, or renames a file of its own over it, while a
// statement runs; here the database server does it on the statement's order, as
// its own user, once it has read the statement's one row. The run fails as the
// file is reopened for that statement's row count, leaves whatever has the name
// now as it is, and runs nothing after that statement.
TEST_P(OutputFileRoadTest, AFileRemovedOrReplacedWhileAStatementRunsEndsTheRun) {
    std::filesystem::permissions(work.path(), std::filesystem::perms::all);
    const std::string foreign = (work / "foreign.dat").string();
    struct Case {
        const char* name;
        std::string command;
        std::string reason;
        bool replaced;
    };
    const Case cases[] = {
        {"removed", "rm " + OutputPath(), "No such file or directory", false},
        {"replaced", "mv " + foreign + " " + OutputPath(), "Replaced by another file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxlTest::WriteFileBytes(foreign, "foreign rows\r\n");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @101");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key = @101");
        AddProcedure(kUpdateProcedure, "road_update",
                     {"SELECT 1 AS a", "<EOS>", "COPY (SELECT 1) TO PROGRAM 'cat >/dev/null; " + c.command + "'",
                      "<EOS>", "CREATE TABLE road_stage (a INT)"});
        const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath());
        EXPECT_EQ(result.standardOutput.rfind("-2\r\nAn attempt to open the output file " + OutputPath() +
                                                  " has failed. " + c.reason + "\r\n",
                                              0),
                  0u)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(std::filesystem::exists(OutputPath()), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(Output(), "foreign rows\r\n");
        }
        EXPECT_EQ(db->Scalar("SELECT count(*) FROM pg_class WHERE relname = 'road_stage'"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, OutputFileRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace
