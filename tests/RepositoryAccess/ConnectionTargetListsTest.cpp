// Lists of connections with their targets, and the targets of a connection with use counts, on real repositories.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/VxlConnectionTargetEntry.h"
#include "_COMMON/VxlConnection.h"
#include "TargetRepositoryFixture.h"

namespace {

using VxlTest::TargetRepositoryTest;

// Runs the list queries of CVxlMetaCom against the rows that the shared fixture puts into the
// repository. Each returned entry is flattened to one line of text and compared with expected
// lines, in which Fill has replaced each @n by the suite's real key. Entries are first narrowed to
// the connections with keys 1 to 6, so other rows in the same repository do not disturb the
// comparison. The last test reads the targets of one connection together with a parallel vector of
// use counts.
constexpr VxlTest::KeyRange kConnectionTargetListsKeys = VxlTest::kTargetRepositoryKeys;

// One entry as "connectKey type dbType targetKey other dw display database schema".
std::string Describe(const structVxlConnectionTargetEntry& entry) {
    // Empty fields still contribute their separating space: without database and schema the line
    // ends in two spaces, with a database only it ends in one. The expected constants depend on
    // this.
    return std::to_string(entry.connectKey) + " " + std::to_string(entry.connectType) + " " +
           std::to_string(entry.dbType) + " " + std::to_string(entry.targetKey) + " " +
           (entry.otherDbType ? "other" : "-") + " " + (entry.isDataWarehouse ? "dw" : "-") + " " +
           entry.displayName.str() + " " + entry.database.str() + " " + entry.schema.str();
}

// The entries of the fixture's connections, in list order.
std::vector<std::string> Ours(const std::vector<structVxlConnectionTargetEntry>& list) {
    std::vector<std::string> described;
    for (const auto& entry : list) {
        // The bounds are inclusive and cover the six connection keys used in the constants below;
        // a fixture connection with a higher key would be dropped silently.
        if (entry.connectKey >= kConnectionTargetListsKeys.Key(1) &&
            entry.connectKey <= kConnectionTargetListsKeys.Key(6)) {
            described.push_back(Describe(entry));
        }
    }
    return described;
}

const std::string kAlpha = kConnectionTargetListsKeys.Fill("@1 2 0 @102 - dw Tgt Warehouse:alpha adb as");
const std::string kBeta = kConnectionTargetListsKeys.Fill("@1 2 0 @101 - dw Tgt Warehouse:beta whdb dbo");
const std::string kGamma = kConnectionTargetListsKeys.Fill("@1 2 0 @103 - dw Tgt Warehouse:gamma  ");
// A connection without a target still yields one entry, with target key 0 and <NoTarget> after the
// colon.
const std::string kCube = kConnectionTargetListsKeys.Fill("@5 5 9 0 other - Cube Conn:<NoTarget>  ");
const std::string kHost = kConnectionTargetListsKeys.Fill("@4 3 0 @105 - - Host:hosttgt  ");
const std::string kLonely = kConnectionTargetListsKeys.Fill("@3 1 5 0 other - Lonely:<NoTarget>  ");
const std::string kNoDsn = kConnectionTargetListsKeys.Fill("@6 2 2 @106 other - No Dsn:nodsn nd ");
const std::string kTabular = kConnectionTargetListsKeys.Fill("@2 5 12 @104 other - Tabular Conn:tab  ");

class ConnectionTargetListsTest : public TargetRepositoryTest {};

TEST_P(ConnectionTargetListsTest, FullListHasEveryConnectionOncePerTargetInNameOrder) {
    std::vector<structVxlConnectionTargetEntry> list(2);
    ASSERT_TRUE(meta.GetConnectionTargetList(list)) << meta.lastError.str();
    // Six connections give eight entries because connection 1 has three targets. The order follows
    // the display name, not the key: alpha (@102) comes before beta (@101).
    EXPECT_EQ(Ours(list), (std::vector<std::string>{kCube, kHost, kLonely, kNoDsn, kTabular, kAlpha, kBeta, kGamma}));
}

TEST_P(ConnectionTargetListsTest, RestrictedListKeepsDatabaseConnections) {
    // The outer join adds Lonely, which has no target, and includeTabular adds the type 5
    // connection with database type 12. Cube Conn, also type 5 but with database type 9, and Host
    // appear in none of the four combinations.
    const struct {
        bool includeTabular;
        bool outerJoin;
        std::vector<std::string> expected;
    } cases[] = {
        {false, false, {kNoDsn, kAlpha, kBeta, kGamma}},
        {false, true, {kLonely, kNoDsn, kAlpha, kBeta, kGamma}},
        {true, false, {kNoDsn, kTabular, kAlpha, kBeta, kGamma}},
        {true, true, {kLonely, kNoDsn, kTabular, kAlpha, kBeta, kGamma}},
    };
    for (const auto& c : cases) {
        std::vector<structVxlConnectionTargetEntry> list;
        ASSERT_TRUE(meta.GetDatabaseConnectionTargetList(list, c.includeTabular, c.outerJoin)) << meta.lastError.str();
        EXPECT_EQ(Ours(list), c.expected) << "tabular " << c.includeTabular << ", outer join " << c.outerJoin;
    }
}

TEST_P(ConnectionTargetListsTest, AFailingQueryLeavesTheListAlone) {
    // Three entries beforehand make a list that was emptied or refilled on failure distinguishable
    // from one left untouched.
    std::vector<structVxlConnectionTargetEntry> list(3);
    EXPECT_FALSE(meta.ReadConnectionTargetList(list, "SELECT no_such_column FROM vx_dbc_connect"));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(meta.lastError.IsEmpty());
}

TEST_P(ConnectionTargetListsTest, TargetsOfAConnectionWithTheirUseCounts) {
    // This object uses target @104, which belongs to connection 2, so it must not appear in the
    // counts of connection 1.
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_target_key) VALUES (@212, 'elsewhere', @104)");
    std::vector<structVxlTarget> targets(1);
    // Both vectors start with one stale element; if the call appended instead of replacing, four
    // lines would be compared with the three expected.
    std::vector<int> counts = {42};
    ASSERT_TRUE(meta.GetConnectionTargets(kConnectionTargetListsKeys.Key(1), targets, counts)) << meta.lastError.str();
    // The loop indexes counts with positions in targets, so unequal sizes have to end the test
    // here.
    ASSERT_EQ(targets.size(), counts.size());
    std::vector<std::string> described;
    for (size_t i = 0; i < targets.size(); ++i) {
        const structVxlTarget& target = targets[i];
        described.push_back(std::to_string(target.targetKey) + " " + target.name.str() + " " +
                            std::to_string(target.connection.connectKey) + " " + target.attributes.owner.str() +
                            " " + target.attributes.tempDatabase.str() + " " +
                            std::to_string(target.attributes.color) + " uses " + std::to_string(counts[i]));
    }
    // Sorting the lines makes the comparison independent of the order in which the targets are
    // returned.
    std::sort(described.begin(), described.end());
    // beta: the fact table, its index and the procedure; no temporary database
    // stands in for one that the text does not name
    EXPECT_EQ(described, (std::vector<std::string>{kConnectionTargetListsKeys.Fill("@101 beta @1 own  255 uses 3"),
                                                   kConnectionTargetListsKeys.Fill("@102 alpha @1  scratch 0 uses 5"),
                                                   kConnectionTargetListsKeys.Fill("@103 gamma @1   0 uses 0")}));

    // The vectors still hold the three results from above, so a connection without targets must
    // succeed and also empty them.
    ASSERT_TRUE(meta.GetConnectionTargets(kConnectionTargetListsKeys.Key(3), targets, counts)) << meta.lastError.str();
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(counts.empty());
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionTargetListsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DataSourceTestName);

}  // namespace
