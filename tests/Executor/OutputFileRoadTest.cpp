// The output file on the road: while a statement runs, the file already holds
// every line written before it.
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

INSTANTIATE_TEST_SUITE_P(Databases, OutputFileRoadTest, ::testing::ValuesIn(VxlTest::PostgresRoads()),
                         VxlTest::RoadParameterName);

}  // namespace
