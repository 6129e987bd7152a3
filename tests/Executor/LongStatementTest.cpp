// Statements longer than the bridge's channel run on both architectures alike.
#include <gtest/gtest.h>

#include <string>

#include "OdbcClientLib/BridgeChannelSetting.h"
#include "RoadFixture.h"
#include "SmallChannel.h"

namespace {

using VxlTest::kStageTable;
using VxlTest::kUpdateProcedure;
using VxlTest::ProcessResult;

class LongStatementTest : public VxlTest::RoadFixture {};

// A literal of about four channels that carry a call to the ODBC server, in
// its narrow and (twice as many bytes) its wide form; the run's channels are
// small, set as a user sets them, so that the text travels in many pieces.
TEST_P(LongStatementTest, StatementLongerThanTheChannelRunsWhole) {
    constexpr int kFillLines = 269;
    constexpr int kFillWidth = 3900;
    static_assert(kFillLines * (kFillWidth + 2) > 4 * VxlTest::SmallChannelSize);
    AddProcedure(kUpdateProcedure, "road_update", {"SELECT length('"});
    // Lines 2 .. kFillLines + 1 of x, made by the database rather than one INSERT each.
    db->Execute(Postgres() ? "INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) SELECT @101, i, repeat('x', " +
                                 std::to_string(kFillWidth) + ") FROM generate_series(2, " +
                                 std::to_string(kFillLines + 1) + ") AS i"
                           : "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                 std::to_string(kFillLines + 1) +
                                 ") INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) SELECT @101, i, "
                                 "replace(hex(zeroblob(" +
                                 std::to_string(kFillWidth / 2) + ")), '0', 'x') FROM n");
    db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (@101, " +
                std::to_string(kFillLines + 2) + ", ''') AS n')");

    VxlTest::ProcessOptions options;
    options.environment.emplace(Orlevant::BridgeChannelVariable, std::to_string(VxlTest::SmallChannelSize));
    const ProcessResult result = RunVxlSql("Update", kStageTable, ObjectType::StageTable, OutputPath(), "", options);

    EXPECT_EQ(result.standardOutput.rfind(Success("road_update"), 0), 0u) << result.standardOutput.substr(0, 500);
    EXPECT_EQ(result.exitStatus, 0);
    // Every line ends in CR LF, the first line's inside the literal too.
    const std::string length = std::to_string(2 + kFillLines * (kFillWidth + 2));
    const std::string expectedEnd = "') AS n\r\n" + length + "\r\n" + SelectCount(1);
    const std::string output = Output();
    EXPECT_EQ(output.substr(output.size() - std::min(output.size(), expectedEnd.size())), expectedEnd);
}

INSTANTIATE_TEST_SUITE_P(Databases, LongStatementTest, ::testing::ValuesIn(VxlTest::RoadParameters()),
                         VxlTest::RoadParameterName);

}  // namespace
