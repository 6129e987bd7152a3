// Relationships turned round so that the child becomes the parent.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"

namespace {

// Builds a fact-to-dimension relationship with two column pairs, reverses it in place and checks
// that the two sides have traded object types, keys, table names and join columns, while the
// relationship key and the priority stay. A second reversal of the same object must then bring
// back what the first one changed. The case table drives the join type: 1 and 3 turn into each
// other, while 0, 2 and 4 stay as they are.
TEST(ReverseRelationshipTest, ChildBecomesParentAndTwiceRestores) {
    const struct {
        int joinType;
        int reversedJoinType;
    } cases[] = {{1, 3}, {3, 1}, {2, 2}, {0, 0}, {4, 4}};
    for (const auto& c : cases) {
        structVxlRelationship relationship;
        relationship.relationshipKey = 9;
        relationship.joinType = c.joinType;
        relationship.priority = true;
        relationship.parentObjectType = static_cast<int>(Orlevant::ObjectType::FactTable);
        relationship.parentObjectKey = 50;
        relationship.childObjectType = static_cast<int>(Orlevant::ObjectType::Dimension);
        relationship.childObjectKey = 60;
        relationship.parentTable = "fact";
        relationship.childTable = "dim";
        relationship.joins = {{1, 501, 601, "f_col", "d_col"}, {2, 502, 602, "f_col2", "d_col2"}};
        // Taken before the first call, because ReverseRelationship changes its argument and the
        // last checks need the untouched values.
        const structVxlRelationship original = relationship;

        CVxlMetaCom::ReverseRelationship(relationship);
        EXPECT_TRUE(relationship.reversed);
        EXPECT_EQ(relationship.joinType, c.reversedJoinType);
        EXPECT_EQ(relationship.relationshipKey, 9);
        EXPECT_TRUE(relationship.priority);
        EXPECT_EQ(relationship.parentObjectType, static_cast<int>(Orlevant::ObjectType::Dimension));
        EXPECT_EQ(relationship.childObjectType, static_cast<int>(Orlevant::ObjectType::FactTable));
        EXPECT_EQ(relationship.parentObjectKey, 60);
        EXPECT_EQ(relationship.childObjectKey, 50);
        EXPECT_EQ(relationship.parentTable, "dim");
        EXPECT_EQ(relationship.childTable, "fact");
        ASSERT_EQ(relationship.joins.size(), 2u);
        // The second pair shows that the swap goes past the first join: 502 and 602 change sides
        // while joinKey stays 2.
        EXPECT_EQ(relationship.joins[1].joinKey, 2);
        EXPECT_EQ(relationship.joins[1].parentColumnKey, 602);
        EXPECT_EQ(relationship.joins[1].childColumnKey, 502);
        EXPECT_EQ(relationship.joins[1].parentColumn, "d_col2");
        EXPECT_EQ(relationship.joins[1].childColumn, "f_col2");

        // The flag toggles: a second call has to clear it, not set it again.
        CVxlMetaCom::ReverseRelationship(relationship);
        EXPECT_FALSE(relationship.reversed);
        EXPECT_EQ(relationship.joinType, original.joinType);
        EXPECT_EQ(relationship.parentTable, original.parentTable);
        EXPECT_EQ(relationship.joins[0].parentColumnKey, original.joins[0].parentColumnKey);
        EXPECT_EQ(relationship.joins[0].childColumn, original.joins[0].childColumn);
    }
}

}  // namespace
