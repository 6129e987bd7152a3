// Relationships: grouping of join rows, readers, priority and join-type updates, deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"

namespace {

using VxlTest::ObjectMetadataTest;
using Keys = std::vector<int>;

// The test's own block of keys. Key(10) in the code and @10 in the SQL texts mean the same stored
// key, so the rows can be written one way and checked the other.
constexpr VxlTest::KeyRange kRelationshipsKeys = VxlTest::RepositoryKeys("RelationshipsTest");

// Joins between the tables @1 (FACT), @2 (DIM) and @4 to @6:
//   @10-@12  FACT -> DIM, three parts, type 2, not prioritised
//   @20      DIM -> FACT, one part, type 1, prioritised
//   @30-@31  one part group over two pairs of tables: @4 -> @5 and @4 -> @6
//   @40-@41  FACT -> DIM, two parts, type 3, not prioritised
class RelationshipsTest : public ObjectMetadataTest {
protected:
    RelationshipsTest() : ObjectMetadataTest(kRelationshipsKeys) {}

    void SetUp() override {
        // The base set-up runs first and its tear-down last, so that the joins are handled while
        // the base fixture is in place.
        ObjectMetadataTest::SetUp();
        // Rows left by a run that ended before its TearDown would clash with the insert or spoil
        // the row counts below.
        ClearJoins();
        // The parts of a group need consecutive join keys, with tj_part running from 1 to
        // tj_max_part, because the group is worked out from its last row: @12 with three parts
        // reaches back to @10. A new group must keep to this or it will be put together wrongly.
        db->Execute(
            "INSERT INTO vx_table_joins (tj_join_key, tj_part, tj_max_part, tj_join_type, tj_priority, "
            "tj_parent_obj_type, tj_parent_obj_key, tj_child_obj_type, tj_child_obj_key, tj_parent_table, "
            "tj_child_table, tj_parent_col_key, tj_child_col_key, tj_parent_column, tj_child_column) VALUES "
            "(@10, 1, 3, 2, 0, 5, @1, 6, @2, 'FACT', 'DIM', 1, 11, 'fa', 'da'), "
            "(@11, 2, 3, 2, 0, 5, @1, 6, @2, 'FACT', 'DIM', 2, 12, 'fb', 'db'), "
            "(@12, 3, 3, 2, 0, 5, @1, 6, @2, 'FACT', 'DIM', 3, 13, 'fc', 'dc'), "
            "(@20, 1, 1, 1, 1, 6, @2, 5, @1, 'DIM', 'FACT', 14, 4, 'dd', 'fd'), "
            "(@30, 1, 2, 2, 0, 7, @4, 7, @5, 'S4', 'S5', 5, 15, 'a', 'b'), "
            "(@31, 2, 2, 2, 0, 7, @4, 7, @6, 'S4', 'S6', 6, 16, 'c', 'd'), "
            "(@40, 1, 2, 3, 0, 5, @1, 6, @2, 'FACT', 'DIM', 7, 17, 'fe', 'de'), "
            "(@41, 2, 2, 3, 0, 5, @1, 6, @2, 'FACT', 'DIM', 8, 18, 'ff', 'df')");
    }
    void TearDown() override {
        ClearJoins();
        ObjectMetadataTest::TearDown();
    }
    // Both bounds are included, and rows outside this test's block stay untouched.
    void ClearJoins() { db->Execute("DELETE FROM vx_table_joins WHERE tj_join_key BETWEEN @0 AND @99"); }

    // "type/priority" of one stored join row.
    std::string StoredTypeAndPriority(int joinKey) {
        const VxlTest::Row row = db->Query("SELECT tj_join_type, tj_priority FROM vx_table_joins WHERE tj_join_key = " +
                                           std::to_string(joinKey))
                                     .at(0);
        // A NULL is spelled out so that it cannot pass for a 0; a row of type 1 without priority
        // gives "1/0".
        return row.at(0).value_or("NULL") + "/" + row.at(1).value_or("NULL");
    }

    // The order of the joins is kept, so comparing the result also checks that the parts come back
    // in order.
    static Keys JoinKeys(const structVxlRelationship& relationship) {
        Keys keys;
        for (const structVxlRelationshipJoin& join : relationship.joins) {
            keys.push_back(join.joinKey);
        }
        return keys;
    }
};

TEST_P(RelationshipsTest, JoinRowsAreGroupedIntoRelationships) {
    // The diagram code reads them through its interface.
    Orlevant::ISpineDiagramDataAccess& diagram = meta;
    std::vector<structVxlRelationship> relationships;
    // Table @1 is the parent in @10 and @40 and the child in @20, so a reader that looked only at
    // parents would return two relationships.
    ASSERT_TRUE(diagram.GetRelationships(kRelationshipsKeys.Key(1), relationships)) << meta.lastError.str();
    ASSERT_EQ(relationships.size(), 3u);  // parent in two, child in one, by relationship key

    // The relationship takes the smallest join key among its parts, here @10 out of @10 to @12.
    const structVxlRelationship& multiPart = relationships[0];
    EXPECT_EQ(multiPart.relationshipKey, kRelationshipsKeys.Key(10));
    EXPECT_EQ(JoinKeys(multiPart),
              (Keys{kRelationshipsKeys.Key(10), kRelationshipsKeys.Key(11), kRelationshipsKeys.Key(12)}));
    EXPECT_EQ(multiPart.joinType, 2);
    EXPECT_FALSE(multiPart.priority);
    EXPECT_FALSE(multiPart.reversed);
    EXPECT_EQ(multiPart.parentObjectType, static_cast<int>(Orlevant::ObjectType::FactTable));
    EXPECT_EQ(multiPart.parentObjectKey, kRelationshipsKeys.Key(1));
    EXPECT_EQ(multiPart.childObjectType, static_cast<int>(Orlevant::ObjectType::Dimension));
    EXPECT_EQ(multiPart.childObjectKey, kRelationshipsKeys.Key(2));
    EXPECT_EQ(multiPart.parentTable, "FACT");
    EXPECT_EQ(multiPart.childTable, "DIM");
    // Index 1 is the second part, stored as @11. Column keys and names differ from part to part,
    // while the type, the priority and the tables belong to the whole relationship.
    EXPECT_EQ(multiPart.joins[1].parentColumnKey, 2);
    EXPECT_EQ(multiPart.joins[1].childColumnKey, 12);
    EXPECT_EQ(multiPart.joins[1].parentColumn, "fb");
    EXPECT_EQ(multiPart.joins[1].childColumn, "db");

    const structVxlRelationship& onePart = relationships[1];
    EXPECT_EQ(onePart.relationshipKey, kRelationshipsKeys.Key(20));
    EXPECT_EQ(JoinKeys(onePart), (Keys{kRelationshipsKeys.Key(20)}));
    EXPECT_TRUE(onePart.priority);
    // The stored direction is kept: DIM stays the parent although the relationships of FACT were
    // asked for.
    EXPECT_EQ(onePart.parentObjectKey, kRelationshipsKeys.Key(2));
    EXPECT_EQ(relationships[2].relationshipKey, kRelationshipsKeys.Key(40));

    // One part group over two pairs of tables gives two relationships.
    ASSERT_TRUE(meta.GetRelationships(kRelationshipsKeys.Key(4), relationships)) << meta.lastError.str();
    // The vector still held three relationships from the call before; a size of 2 shows that the
    // reader replaces its contents instead of adding to them.
    ASSERT_EQ(relationships.size(), 2u);
    EXPECT_EQ(JoinKeys(relationships[0]), (Keys{kRelationshipsKeys.Key(30)}));
    EXPECT_EQ(relationships[0].childObjectKey, kRelationshipsKeys.Key(5));
    // @31 belongs to part group 31-2+1=30, but it is the smallest key for the pair @4 and @6, so
    // it becomes a relationship key of its own.
    EXPECT_EQ(relationships[1].relationshipKey, kRelationshipsKeys.Key(31));
    EXPECT_EQ(relationships[1].childObjectKey, kRelationshipsKeys.Key(6));

    // A table without relationships is a success with an empty list, unlike GetRelationship, which
    // fails for an unknown key.
    ASSERT_TRUE(meta.GetRelationships(kRelationshipsKeys.Key(99), relationships));
    EXPECT_TRUE(relationships.empty());
}

TEST_P(RelationshipsTest, OneRelationshipAndItsJoinKeys) {
    structVxlRelationship relationship;
    ASSERT_TRUE(meta.GetRelationship(kRelationshipsKeys.Key(40), relationship)) << meta.lastError.str();
    EXPECT_EQ(relationship.relationshipKey, kRelationshipsKeys.Key(40));
    EXPECT_EQ(relationship.joinType, 3);
    EXPECT_EQ(JoinKeys(relationship), (Keys{kRelationshipsKeys.Key(40), kRelationshipsKeys.Key(41)}));
    EXPECT_EQ(relationship.childTable, "DIM");

    // The vector starts with values that are not stored keys, so any that were kept would show in
    // the comparison.
    Keys keys{1, 2};
    ASSERT_TRUE(meta.GetRelationshipJoinKeys(kRelationshipsKeys.Key(10), keys));
    EXPECT_EQ(keys, (Keys{kRelationshipsKeys.Key(10), kRelationshipsKeys.Key(11), kRelationshipsKeys.Key(12)}));
    // @11 is the second part of relationship @10. Asking by it succeeds but finds no keys, so
    // callers must pass the key of the first part.
    ASSERT_TRUE(meta.GetRelationshipJoinKeys(kRelationshipsKeys.Key(11), keys));  // not a relationship key
    EXPECT_TRUE(keys.empty());

    // The structure still holds relationship @40 from above, so the checks that follow show that a
    // failed read clears it: the key becomes the one asked for, both types become -1 and the joins
    // are gone.
    EXPECT_FALSE(meta.GetRelationship(kRelationshipsKeys.Key(99), relationship));
    EXPECT_EQ(meta.lastError, "Specified meta relationship does not exist!\n");
    EXPECT_EQ(relationship.relationshipKey, kRelationshipsKeys.Key(99));
    EXPECT_EQ(relationship.parentObjectType, -1);
    EXPECT_EQ(relationship.childObjectType, -1);
    EXPECT_TRUE(relationship.joins.empty());
}

// Follows the sequence for giving a relationship priority: collect the join keys of the others
// between the same tables, reset those, then store the relationship itself.
TEST_P(RelationshipsTest, PrioritisedUpdateClearsTheOthersAndStoresTheMirroredType) {
    structVxlRelationship relationship;
    ASSERT_TRUE(meta.GetRelationship(kRelationshipsKeys.Key(40), relationship)) << meta.lastError.str();
    // The 99 must disappear, which shows that the list is emptied even when there is nothing to
    // look for.
    Keys others{99};
    ASSERT_TRUE(meta.GetOtherRelationshipJoinKeys(relationship, others));
    EXPECT_TRUE(others.empty());  // not prioritised: nothing to clear

    relationship.priority = true;
    relationship.reversed = true;
    // One row of the relationship itself is now marked as prioritised in the table. It can then be
    // missing from the result only because it is recognised as part of this relationship, not
    // because its priority is 0.
    db->Execute("UPDATE vx_table_joins SET tj_priority = 1 WHERE tj_join_key = @41");
    ASSERT_TRUE(meta.GetOtherRelationshipJoinKeys(relationship, others)) << meta.lastError.str();
    // The other direction counts; the unprioritised one and the relationship itself not.
    EXPECT_EQ(others, (Keys{kRelationshipsKeys.Key(20)}));
    // The reset comes before the update, so two relationships between these tables are not both
    // marked once the sequence is done.
    ASSERT_TRUE(meta.ResetJoinPriorities(others)) << meta.lastError.str();
    ASSERT_TRUE(meta.UpdateRelationshipJoin(relationship)) << meta.lastError.str();

    // Only the priority has gone from 1 to 0; the join type of the other relationship is still 1.
    EXPECT_EQ(StoredTypeAndPriority(kRelationshipsKeys.Key(20)), "1/0");
    EXPECT_EQ(StoredTypeAndPriority(kRelationshipsKeys.Key(40)), "1/1");  // type 3 read the other way round
    EXPECT_EQ(StoredTypeAndPriority(kRelationshipsKeys.Key(41)), "1/1");
    // @10 links the same two tables but had no priority, so neither the reset nor the update may
    // change it.
    EXPECT_EQ(StoredTypeAndPriority(kRelationshipsKeys.Key(10)), "2/0");  // other relationships untouched
}

TEST_P(RelationshipsTest, ReversedJoinTypesSwapOnlyOneAndThree) {
    // The cases run one after another on the same rows, and each overwrites the type stored by the
    // one before.
    const struct {
        int joinType;
        bool reversed;
        const char* stored;
    } cases[] = {
        {3, true, "1/0"},   // mirrored
        {1, true, "3/0"},   // mirrored
        {2, true, "2/0"},   // no mirror image
        {3, false, "3/0"},  // as given
    };
    for (const auto& c : cases) {
        structVxlRelationship relationship;
        // Only the key is set and the joins stay empty, so the update has to find the rows @10 to
        // @12 in the table by itself.
        relationship.relationshipKey = kRelationshipsKeys.Key(10);
        relationship.joinType = c.joinType;
        relationship.reversed = c.reversed;
        ASSERT_TRUE(meta.UpdateRelationshipJoin(relationship)) << meta.lastError.str();
        // The check reads the last of the three parts, which shows that the update reaches beyond
        // the row whose key was given.
        EXPECT_EQ(StoredTypeAndPriority(kRelationshipsKeys.Key(12)), c.stored)
            << "type " << c.joinType << " reversed " << c.reversed;
    }
}

TEST_P(RelationshipsTest, DeleteRemovesOnlyTheRelationshipsRows) {
    structVxlRelationship relationship;
    ASSERT_TRUE(meta.GetRelationship(kRelationshipsKeys.Key(10), relationship));
    ASSERT_TRUE(meta.DeleteRelationshipJoins(relationship)) << meta.lastError.str();
    // All three parts must go; a remaining one would still count as part of a group.
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_joins WHERE tj_join_key BETWEEN @10 AND @12"), "0");
    // Of the eight rows inserted, three are deleted and five stay, among them @40 and @41 between
    // the same two tables.
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_joins WHERE tj_join_key BETWEEN @0 AND @99"), "5");

    // The relationship is gone: an update says so instead of running "... WHERE".
    meta.lastError.Empty();
    // The structure still lists its three joins in memory, yet the update fails, because it goes
    // by the rows that are stored.
    EXPECT_FALSE(meta.UpdateRelationshipJoin(relationship));
    EXPECT_EQ(meta.lastError, "Specified meta relationship does not exist!\n");

    // No joins and no keys mean nothing to do.
    EXPECT_TRUE(meta.DeleteRelationshipJoins(structVxlRelationship{}));
    // An empty list of keys would leave the WHERE clause without a condition, so it has to count
    // as success before any statement is run.
    EXPECT_TRUE(meta.ResetJoinPriorities({}));
    // The count is unchanged, so neither of the two empty calls has touched a row.
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_joins WHERE tj_join_key BETWEEN @0 AND @99"), "5");
}

// Every TEST_P above runs once for each data source, so the grouping and the updates must give the
// same results on each database.
INSTANTIATE_TEST_SUITE_P(BothDatabases, RelationshipsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
