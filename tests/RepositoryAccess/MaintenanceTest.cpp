// Hierarchies, targets, relationships and indexes maintained on real repositories.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/VxlConnection.h"
#include "TableAway.h"
#include "RepositorySuite.h"

namespace {

using VxlTest::TableAway;

// The @n marks in the SQL stand for Key(n) of this range: Arrange inserts object @1, and the tests
// hand the same object to the code as kMaintenanceObject, which is Key(1). A new row needs a
// number not used here yet, and a matching delete in Cleanup.
constexpr VxlTest::KeyRange kMaintenanceKeys = VxlTest::RepositoryKeys("MaintenanceTest");

constexpr int kMaintenanceObject = kMaintenanceKeys.Key(1);
constexpr int kOtherObject = kMaintenanceKeys.Key(2);
constexpr int kMaintenanceConnection = kMaintenanceKeys.Key(11);

class MaintenanceTest : public VxlTest::RepositorySuite {
protected:
    MaintenanceTest() : RepositorySuite(kMaintenanceKeys) {}

    // Both objects start with target 0, the value that DeleteTarget must bring back for an object
    // it detaches.
    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                    "(@1, 'maint dim', 5, 0), (@2, 'maint fact', 5, 0)");
    }

    // Hierarchy and target keys are handed out by the code under test, so those rows can't be
    // listed by their own keys. They are found through what the suite does know: the owning object
    // or the connection.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_hie_link WHERE hl_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_hie_header WHERE hh_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_connect_key = @11");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_index_header WHERE ih_obj_key = @1");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = @12");
    }
    // Results are compared as text, so numbers appear as "1" or "0" in the tests. A query without
    // a value gives "<NULL>", which matches no expected key or count and makes std::stoi throw.
    std::string Value(const std::string& sql) { return db->Scalar(sql).value_or("<NULL>"); }
    // The condition is pasted into the statement as it stands, so @n marks work in it and quotes
    // inside literals must already be doubled.
    std::string Count(const std::string& table, const std::string& where) {
        return Value("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    // The key of the one hierarchy of that object and description.
    std::string HierarchyKey(const std::string& description) {
        // The description goes into the literal unescaped. A caller looking for first 'copy' has
        // to pass first ''copy''.
        return Value("SELECT hh_hie_key FROM vx_hie_header WHERE hh_obj_key = @1 AND hh_description = '" +
                     description + "'");
    }

    // A relationship from the dimension to the fact table over joins.
    static structVxlRelationship DimensionToFact(const char* parentTable,
                                                 std::vector<structVxlRelationshipJoin> joins) {
        // Both ends carry the same object type, so a test that turns the relationship round has
        // only keys to swap.
        structVxlRelationship relationship;
        relationship.parentObjectType = static_cast<int>(Orlevant::ObjectType::FactTable);
        relationship.parentObjectKey = kMaintenanceObject;
        relationship.childObjectType = static_cast<int>(Orlevant::ObjectType::FactTable);
        relationship.childObjectKey = kOtherObject;
        relationship.parentTable = parentTable;
        relationship.childTable = "fact";
        relationship.joins = std::move(joins);
        return relationship;
    }

    CVxlMetaCom meta;
};

TEST_P(MaintenanceTest, HierarchiesOfTheSameNameKeepTheirOwnLinks) {
    // The two hierarchies share object and name, which leaves the description as the only way to
    // tell them apart here. The apostrophes in name and description must reach the table
    // unchanged.
    const CString name("Customer's geography");
    const std::vector<std::pair<int, int>> links = {{11, 12}, {12, 13}};
    ASSERT_TRUE(meta.CopyHierarchy(kMaintenanceObject, name, "first 'copy'", links)) << meta.lastError.str();
    ASSERT_TRUE(meta.CopyHierarchy(kMaintenanceObject, name, "second", {{21, 22}})) << meta.lastError.str();
    const std::string first = HierarchyKey("first ''copy''");
    const std::string second = HierarchyKey("second");
    // With equal keys the link counts below would mix the two hierarchies, so the test stops here
    // in that case.
    ASSERT_NE(first, second);
    EXPECT_EQ(Value("SELECT hh_name FROM vx_hie_header WHERE hh_hie_key = " + first), name.str());
    EXPECT_EQ(Value("SELECT hh_maintained_ind FROM vx_hie_header WHERE hh_hie_key = " + first), "N");
    // The pairs {11, 12} and {12, 13} give one link row each, hence 2.
    EXPECT_EQ(Count("vx_hie_link", "hl_hie_key = " + first + " AND hl_obj_key = @1"), "2");
    // The first number of a pair is stored as the parent column: {21, 22} is found under 21.
    EXPECT_EQ(Count("vx_hie_link", "hl_hie_key = " + second + " AND hl_parent_col_key = 21"), "1");

    // Another object's key leaves it; -1 deletes whatever the object.
    ASSERT_TRUE(meta.DeleteHierarchy(std::stoi(first), kOtherObject));
    // The call with the wrong object returned true, since deleting nothing is not a failure. Only
    // this count shows that the header is still there.
    EXPECT_EQ(Count("vx_hie_header", "hh_hie_key = " + first), "1");
    ASSERT_TRUE(meta.DeleteHierarchy(std::stoi(first), -1)) << meta.lastError.str();
    EXPECT_EQ(Count("vx_hie_header", "hh_hie_key = " + first), "0");
    EXPECT_EQ(Count("vx_hie_link", "hl_hie_key = " + first), "0");
    // The second hierarchy has the same name and object, so its surviving link proves that the
    // delete went by hierarchy key.
    EXPECT_EQ(Count("vx_hie_link", "hl_hie_key = " + second), "1");
}

TEST_P(MaintenanceTest, FailuresHalfWayLeaveNothingBehind) {
    // This hierarchy has to be stored while the link table is still reachable; the failing delete
    // below needs an existing header and link to work on.
    ASSERT_TRUE(meta.CopyHierarchy(kMaintenanceObject, "kept", "kept", {{1, 2}})) << meta.lastError.str();
    const std::string kept = HierarchyKey("kept");
    {
        // The table is out of reach only while this object lives. The counts on vx_hie_link
        // further down need it back, so they stand after the closing brace.
        TableAway away(*db, "vx_hie_link");
        // The header table is still there, so a header could be written before the links fail. The
        // count of 'lost' headers below proves that none remains.
        EXPECT_FALSE(meta.CopyHierarchy(kMaintenanceObject, "lost", "lost", {{1, 2}}));
        EXPECT_EQ(meta.lastError.Left(25), "Unable to add a hierarchy");
        // The header goes before the links: the delete fails on them and keeps the header.
        EXPECT_FALSE(meta.DeleteHierarchy(std::stoi(kept), kMaintenanceObject));
    }
    EXPECT_EQ(Count("vx_hie_header", "hh_obj_key = @1 AND hh_name = 'lost'"), "0");
    EXPECT_EQ(Count("vx_hie_header", "hh_hie_key = " + kept), "1");
    EXPECT_EQ(Count("vx_hie_link", "hl_hie_key = " + kept), "1");

    structVxlTarget target;
    target.name = "doomed";
    target.connection.connectKey = kMaintenanceConnection;
    // The start value is one that CreateTarget must overwrite. If it stayed at -5, the later
    // lookups by target key would not find the new row.
    int targetKey = -5;
    ASSERT_TRUE(meta.CreateTarget(target, targetKey)) << meta.lastError.str();
    // The object is attached by hand, so that DeleteTarget has a reference to clear.
    db->Execute("UPDATE vx_obj_object SET oo_target_key = " + std::to_string(targetKey) + " WHERE oo_obj_key = @1");
    {
        // Objects are detached before the row goes: without the row's delete they stay on it.
        TableAway away(*db, "vx_dbc_target");
        EXPECT_FALSE(meta.DeleteTarget(targetKey));
    }
    // The object still names the target although clearing it was the earlier step, so both steps
    // must share one transaction.
    EXPECT_EQ(Value("SELECT oo_target_key FROM vx_obj_object WHERE oo_obj_key = @1"), std::to_string(targetKey));
    EXPECT_EQ(Count("vx_dbc_target", "dt_target_key = " + std::to_string(targetKey)), "1");
    // The same call now succeeds with the table back, which shows that the failed attempt left the
    // target in a state that can still be deleted.
    ASSERT_TRUE(meta.DeleteTarget(targetKey)) << meta.lastError.str();
    EXPECT_EQ(Value("SELECT oo_target_key FROM vx_obj_object WHERE oo_obj_key = @1"), "0");
    EXPECT_EQ(Count("vx_dbc_target", "dt_target_key = " + std::to_string(targetKey)), "0");
}

TEST_P(MaintenanceTest, RelationshipWhoseSecondJoinFailsLeavesNoRows) {
    // Only this object's joins must differ in their parent column, so the second join of the same column fails.
    db->Execute("CREATE UNIQUE INDEX vx_maint_probe ON vx_table_joins (tj_parent_col_key) "
                "WHERE tj_parent_obj_key = @1");
    // Both joins use parent column 31 and differ only in the child columns 41 and 42. The first
    // row fits the unique index, the second collides with it.
    const structVxlRelationship relationship = DimensionToFact("dim", {{0, 31, 41, "a", "a"}, {0, 31, 42, "a", "b"}});
    // Result and message are kept in locals so that the index is dropped before anything is
    // checked. Left in place, it would make other tests fail when they store joins of this object
    // with a repeated parent column.
    const bool created = meta.CreateRelationship(relationship);
    const CString message = meta.lastError;
    db->Execute("DROP INDEX vx_maint_probe");
    EXPECT_FALSE(created);
    EXPECT_EQ(message.Left(44), "Attempt to create meta relationship has fail");
    // The first join was accepted by the index, so a count of 0 means that its row was taken back
    // together with the failed one.
    EXPECT_EQ(Count("vx_table_joins", "tj_parent_obj_key = @1"), "0");
}

TEST_P(MaintenanceTest, CreateTargetGivesTheKeyOfItsOwnRow) {
    structVxlTarget target;
    target.name = "O'Hara's target";
    target.connection.connectKey = kMaintenanceConnection;
    target.database = "db'x";
    target.schema = "sch";
    target.workUrl = "http://w";
    target.workDir = "/w";
    target.attributes.text = "TGTOWNER=o'w;";
    int first = 0, second = 0;
    ASSERT_TRUE(meta.CreateTarget(target, first)) << meta.lastError.str();
    // Only the database changes between the two calls. Name and connection stay equal, so a key
    // looked up by those two could belong to either row; reading both back by key shows which row
    // each key really names.
    target.database = "other";
    ASSERT_TRUE(meta.CreateTarget(target, second)) << meta.lastError.str();
    ASSERT_NE(first, second);
    structVxlTarget read;
    ASSERT_TRUE(meta.SelectTarget(first, read)) << meta.lastError.str();
    // The single quotes in name, database and attributes must come back exactly as given, neither
    // doubled nor cut off.
    EXPECT_EQ(read.name, "O'Hara's target");
    EXPECT_EQ(read.database, "db'x");
    EXPECT_EQ(read.attributes.text, "TGTOWNER=o'w;");
    ASSERT_TRUE(meta.SelectTarget(second, read));
    EXPECT_EQ(read.database, "other");
}

TEST_P(MaintenanceTest, RelationshipsAreCreatedAndFoundFromEitherSide) {
    structVxlRelationship relationship =
        DimensionToFact("dim'one", {{0, 31, 41, "id'a", "a_id"}, {0, 32, 42, "id_b", "b_id"}});
    relationship.joinType = 1;
    relationship.priority = true;
    // Starting at true makes the expected false meaningful: the call itself has to write it.
    bool exists = true;
    ASSERT_TRUE(meta.RelationshipExists(relationship, exists)) << meta.lastError.str();
    EXPECT_FALSE(exists);
    ASSERT_TRUE(meta.CreateRelationship(relationship)) << meta.lastError.str();
    // Each join is one row, numbered from 1, with the total beside it. Two joins give part 1 of 2
    // and part 2 of 2.
    EXPECT_EQ(Count("vx_table_joins", "tj_parent_obj_key = @1 AND tj_parent_table = 'dim''one' AND "
                                      "tj_parent_column = 'id''a' AND tj_part = 1 AND tj_max_part = 2"),
              "1");
    EXPECT_EQ(Count("vx_table_joins", "tj_parent_obj_key = @1 AND tj_part = 2 AND tj_priority = 1"), "1");

    std::vector<structVxlRelationship> stored;
    ASSERT_TRUE(meta.GetRelationships(kMaintenanceObject, stored)) << meta.lastError.str();
    // Two join rows come back as one relationship, so the parts are gathered again on reading.
    ASSERT_EQ(stored.size(), 1u);

    // Only object and column keys change sides; table and column names stay where they were. The
    // match expected below therefore has to come from the keys.
    structVxlRelationship mirrored = relationship;
    std::swap(mirrored.parentObjectKey, mirrored.childObjectKey);
    for (auto& join : mirrored.joins) {
        std::swap(join.parentColumnKey, join.childColumnKey);
    }
    const struct {
        const char* name;
        structVxlRelationship probe;
        // Goes into the probe as its relationship key. With 0 the stored relationship counts as a
        // match; with the stored key it is left out, so a relationship being edited does not clash
        // with itself.
        int ownKey;
        bool exists;
    } cases[] = {
        {"the same joins", relationship, 0, true},
        {"seen from the child", mirrored, 0, true},
        {"its own key is ignored", relationship, stored[0].relationshipKey, false},
    };
    // The case is copied because the array is const and the probe's key is set inside the loop.
    for (auto c : cases) {
        c.probe.relationshipKey = c.ownKey;
        ASSERT_TRUE(meta.RelationshipExists(c.probe, exists)) << c.name << ": " << meta.lastError.str();
        EXPECT_EQ(exists, c.exists) << c.name;
    }
}

TEST_P(MaintenanceTest, OtherIndexesAreDisabledAndHadoopConnectionsFound) {
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_active) VALUES "
                "(@21, @1, 'a', 'Y'), (@22, @1, 'b', 'Y'), (@23, @1, 'c', 'Y')");
    // Index 22 is the one to keep, so 21 and 23 turn to 'N' and the count is 2.
    ASSERT_TRUE(meta.DisableOtherIndexes(kMaintenanceObject, kMaintenanceKeys.Key(22))) << meta.lastError.str();
    EXPECT_EQ(Count("vx_index_header", "ih_obj_key = @1 AND ih_active = 'N'"), "2");
    EXPECT_EQ(Value("SELECT ih_active FROM vx_index_header WHERE ih_index_key = @22"), "Y");
    // No index has key 0, so nothing is spared and the count rises from 2 to 3.
    ASSERT_TRUE(meta.DisableOtherIndexes(kMaintenanceObject, 0)) << meta.lastError.str();
    EXPECT_EQ(Count("vx_index_header", "ih_obj_key = @1 AND ih_active = 'N'"), "3");

    db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                "(@12, 'maint hive', 'O', 8)");
    // The inserted row is enough for true, whatever other connections the repository holds.
    EXPECT_TRUE(meta.IsThereAnyHadoopConnection()) << meta.lastError.str();
}

// The tests above run once per configured data source, and the source's name becomes part of the
// test name, so a failure shows its database.
INSTANTIATE_TEST_SUITE_P(Databases, MaintenanceTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
