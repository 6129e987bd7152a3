// Relationships: grouping of join rows, readers, priority and join-type updates, deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectMetadataFixture.h"

namespace {

using VxlTest::ObjectMetadataTest;
using Keys = std::vector<int>;

// Joins between the tables 7601 (FACT), 7602 (DIM) and 7604 to 7606:
//   7610-7612  FACT -> DIM, three parts, type 2, not prioritised
//   7620       DIM -> FACT, one part, type 1, prioritised
//   7630-7631  one part group over two pairs of tables: 7604 -> 7605 and 7604 -> 7606
//   7640-7641  FACT -> DIM, two parts, type 3, not prioritised
class RelationshipsTest : public ObjectMetadataTest {
protected:
    void SetUp() override {
        ObjectMetadataTest::SetUp();
        ClearJoins();
        db->Execute(
            "INSERT INTO vx_table_joins (tj_join_key, tj_part, tj_max_part, tj_join_type, tj_priority, "
            "tj_parent_obj_type, tj_parent_obj_key, tj_child_obj_type, tj_child_obj_key, tj_parent_table, "
            "tj_child_table, tj_parent_col_key, tj_child_col_key, tj_parent_column, tj_child_column) VALUES "
            "(7610, 1, 3, 2, 0, 5, 7601, 6, 7602, 'FACT', 'DIM', 1, 11, 'fa', 'da'), "
            "(7611, 2, 3, 2, 0, 5, 7601, 6, 7602, 'FACT', 'DIM', 2, 12, 'fb', 'db'), "
            "(7612, 3, 3, 2, 0, 5, 7601, 6, 7602, 'FACT', 'DIM', 3, 13, 'fc', 'dc'), "
            "(7620, 1, 1, 1, 1, 6, 7602, 5, 7601, 'DIM', 'FACT', 14, 4, 'dd', 'fd'), "
            "(7630, 1, 2, 2, 0, 7, 7604, 7, 7605, 'S4', 'S5', 5, 15, 'a', 'b'), "
            "(7631, 2, 2, 2, 0, 7, 7604, 7, 7606, 'S4', 'S6', 6, 16, 'c', 'd'), "
            "(7640, 1, 2, 3, 0, 5, 7601, 6, 7602, 'FACT', 'DIM', 7, 17, 'fe', 'de'), "
            "(7641, 2, 2, 3, 0, 5, 7601, 6, 7602, 'FACT', 'DIM', 8, 18, 'ff', 'df')");
    }
    void TearDown() override {
        ClearJoins();
        ObjectMetadataTest::TearDown();
    }
    void ClearJoins() { db->Execute("DELETE FROM vx_table_joins WHERE tj_join_key BETWEEN 7600 AND 7699"); }

    // "type/priority" of one stored join row.
    std::string StoredTypeAndPriority(int joinKey) {
        const VxlTest::Row row = db->Query("SELECT tj_join_type, tj_priority FROM vx_table_joins WHERE tj_join_key = " +
                                           std::to_string(joinKey))
                                     .at(0);
        return row.at(0).value_or("NULL") + "/" + row.at(1).value_or("NULL");
    }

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
    ASSERT_TRUE(diagram.GetRelationships(7601, relationships)) << meta.lastError.str();
    ASSERT_EQ(relationships.size(), 3u);  // parent in two, child in one, by relationship key

    const structVxlRelationship& multiPart = relationships[0];
    EXPECT_EQ(multiPart.relationshipKey, 7610);
    EXPECT_EQ(JoinKeys(multiPart), (Keys{7610, 7611, 7612}));
    EXPECT_EQ(multiPart.joinType, 2);
    EXPECT_FALSE(multiPart.priority);
    EXPECT_FALSE(multiPart.reversed);
    EXPECT_EQ(multiPart.parentObjectType, 5);
    EXPECT_EQ(multiPart.parentObjectKey, 7601);
    EXPECT_EQ(multiPart.childObjectType, 6);
    EXPECT_EQ(multiPart.childObjectKey, 7602);
    EXPECT_EQ(multiPart.parentTable, "FACT");
    EXPECT_EQ(multiPart.childTable, "DIM");
    EXPECT_EQ(multiPart.joins[1].parentColumnKey, 2);
    EXPECT_EQ(multiPart.joins[1].childColumnKey, 12);
    EXPECT_EQ(multiPart.joins[1].parentColumn, "fb");
    EXPECT_EQ(multiPart.joins[1].childColumn, "db");

    const structVxlRelationship& onePart = relationships[1];
    EXPECT_EQ(onePart.relationshipKey, 7620);
    EXPECT_EQ(JoinKeys(onePart), (Keys{7620}));
    EXPECT_TRUE(onePart.priority);
    EXPECT_EQ(onePart.parentObjectKey, 7602);
    EXPECT_EQ(relationships[2].relationshipKey, 7640);

    // One part group over two pairs of tables gives two relationships.
    ASSERT_TRUE(meta.GetRelationships(7604, relationships)) << meta.lastError.str();
    ASSERT_EQ(relationships.size(), 2u);
    EXPECT_EQ(JoinKeys(relationships[0]), (Keys{7630}));
    EXPECT_EQ(relationships[0].childObjectKey, 7605);
    EXPECT_EQ(relationships[1].relationshipKey, 7631);
    EXPECT_EQ(relationships[1].childObjectKey, 7606);

    ASSERT_TRUE(meta.GetRelationships(7699, relationships));
    EXPECT_TRUE(relationships.empty());
}

TEST_P(RelationshipsTest, OneRelationshipAndItsJoinKeys) {
    structVxlRelationship relationship;
    ASSERT_TRUE(meta.GetRelationship(7640, relationship)) << meta.lastError.str();
    EXPECT_EQ(relationship.relationshipKey, 7640);
    EXPECT_EQ(relationship.joinType, 3);
    EXPECT_EQ(JoinKeys(relationship), (Keys{7640, 7641}));
    EXPECT_EQ(relationship.childTable, "DIM");

    Keys keys{1, 2};
    ASSERT_TRUE(meta.GetRelationshipJoinKeys(7610, keys));
    EXPECT_EQ(keys, (Keys{7610, 7611, 7612}));
    ASSERT_TRUE(meta.GetRelationshipJoinKeys(7611, keys));  // not a relationship key
    EXPECT_TRUE(keys.empty());

    EXPECT_FALSE(meta.GetRelationship(7699, relationship));
    EXPECT_EQ(meta.lastError, "Specified meta relationship does not exist!\n");
    EXPECT_EQ(relationship.relationshipKey, 7699);
    EXPECT_EQ(relationship.parentObjectType, -1);
    EXPECT_EQ(relationship.childObjectType, -1);
    EXPECT_TRUE(relationship.joins.empty());
}

TEST_P(RelationshipsTest, PrioritisedUpdateClearsTheOthersAndStoresTheMirroredType) {
    structVxlRelationship relationship;
    ASSERT_TRUE(meta.GetRelationship(7640, relationship)) << meta.lastError.str();
    Keys others{99};
    ASSERT_TRUE(meta.GetOtherRelationshipJoinKeys(relationship, others));
    EXPECT_TRUE(others.empty());  // not prioritised: nothing to clear

    relationship.priority = true;
    relationship.reversed = true;
    db->Execute("UPDATE vx_table_joins SET tj_priority = 1 WHERE tj_join_key = 7641");
    ASSERT_TRUE(meta.GetOtherRelationshipJoinKeys(relationship, others)) << meta.lastError.str();
    // The other direction counts; the unprioritised one and the relationship itself not.
    EXPECT_EQ(others, (Keys{7620}));
    ASSERT_TRUE(meta.ResetJoinPriorities(others)) << meta.lastError.str();
    ASSERT_TRUE(meta.UpdateRelationshipJoin(relationship)) << meta.lastError.str();

    EXPECT_EQ(StoredTypeAndPriority(7620), "1/0");
    EXPECT_EQ(StoredTypeAndPriority(7640), "1/1");  // type 3 read the other way round
    EXPECT_EQ(StoredTypeAndPriority(7641), "1/1");
    EXPECT_EQ(StoredTypeAndPriority(7610), "2/0");  // other relationships untouched
}

TEST_P(RelationshipsTest, ReversedJoinTypesSwapOnlyOneAndThree) {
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
        relationship.relationshipKey = 7610;
        relationship.joinType = c.joinType;
        relationship.reversed = c.reversed;
        ASSERT_TRUE(meta.UpdateRelationshipJoin(relationship)) << meta.lastError.str();
        EXPECT_EQ(StoredTypeAndPriority(7612), c.stored) << "type " << c.joinType << " reversed " << c.reversed;
    }
}

TEST_P(RelationshipsTest, DeleteRemovesOnlyTheRelationshipsRows) {
    structVxlRelationship relationship;
    ASSERT_TRUE(meta.GetRelationship(7610, relationship));
    ASSERT_TRUE(meta.DeleteRelationshipJoins(relationship)) << meta.lastError.str();
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_joins WHERE tj_join_key BETWEEN 7610 AND 7612"), "0");
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_joins WHERE tj_join_key BETWEEN 7600 AND 7699"), "5");

    // The relationship is gone: an update says so instead of running "... WHERE".
    meta.lastError.Empty();
    EXPECT_FALSE(meta.UpdateRelationshipJoin(relationship));
    EXPECT_EQ(meta.lastError, "Specified meta relationship does not exist!\n");

    // No joins and no keys mean nothing to do.
    EXPECT_TRUE(meta.DeleteRelationshipJoins(structVxlRelationship{}));
    EXPECT_TRUE(meta.ResetJoinPriorities({}));
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_table_joins WHERE tj_join_key BETWEEN 7600 AND 7699"), "5");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, RelationshipsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
