// The SQL texts of the relationship writers and the tablespace reader on a schema-prefixed repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedRepositoryFixture.h"

#include "RepositoryAccess/VxlTypeTablespaces.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

// Works on the statements the scripted connection has recorded, so the tests can compare whole SQL
// texts without a database.
class RelationshipSqlTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // The recorded texts that contain part, in order.
    std::vector<std::string> RecordedContaining(const std::string& part) const {
        // The result is a copy in recorded order. Comparing it with a complete list therefore
        // checks the wording, the order of the statements and that no further one contains the
        // part.
        std::vector<std::string> texts;
        for (const std::string& sql : scripted->RecordedSql()) {
            if (sql.find(part) != std::string::npos) {
                texts.push_back(sql);
            }
        }
        return texts;
    }
};

TEST_F(RelationshipSqlTest, GroupingSubqueryNamesEveryTableWithTheSchema) {
    // The inner query finds a part group from its last row: a last part with join key 12 and three
    // parts gives 12-3+1=10, and the rows with keys 10 to 12 belong to it. The smallest join key
    // per group, parent and child then becomes the relationship key. All four uses of
    // vx_table_joins must carry the dbo prefix.
    EXPECT_EQ(meta->GetRelationshipQuery().str(),
              "SELECT tj1.tj_relationship_key, tj2.* FROM ("
              "SELECT MIN(tj.tj_join_key) tj_relationship_key, tj.tj_part_group_key, tj.tj_parent_obj_key, "
              "tj.tj_child_obj_key FROM ("
              "SELECT DISTINCT tj2.tj_join_key-tj2.tj_max_part+1 tj_part_group_key, tj1.* FROM dbo.vx_table_joins tj1 "
              "JOIN dbo.vx_table_joins tj2 ON tj1.tj_join_key>=tj2.tj_join_key-tj2.tj_max_part+1 "
              "AND tj1.tj_join_key<=tj2.tj_join_key WHERE tj2.tj_part=tj2.tj_max_part) tj "
              "GROUP BY tj.tj_part_group_key, tj.tj_parent_obj_key, tj.tj_child_obj_key) tj1 JOIN ("
              "SELECT DISTINCT tj2.tj_join_key-tj2.tj_max_part+1 tj_part_group_key, tj1.* FROM dbo.vx_table_joins tj1 "
              "JOIN dbo.vx_table_joins tj2 ON tj1.tj_join_key>=tj2.tj_join_key-tj2.tj_max_part+1 "
              "AND tj1.tj_join_key<=tj2.tj_join_key WHERE tj2.tj_part=tj2.tj_max_part) tj2 "
              "ON tj1.tj_part_group_key=tj2.tj_part_group_key AND tj1.tj_parent_obj_key=tj2.tj_parent_obj_key "
              "AND tj1.tj_child_obj_key=tj2.tj_child_obj_key");
}

TEST_F(RelationshipSqlTest, WritersNameEveryJoinKey) {
    // The writers may look the join keys up before they write; this answer supplies 41 and 42 to
    // such a query.
    scripted->AnswerSqlContaining("SELECT tj.tj_join_key FROM",
                                  {SQL_SUCCESS, {ScriptedResultSet{{"tj_join_key"}, {{"41"}, {"42"}}}}});
    structVxlRelationship relationship;
    relationship.relationshipKey = 41;
    relationship.joinType = 1;
    // Type 1 read in reverse is stored as type 3, which is why the expected UPDATE sets
    // tj_join_type=3.
    relationship.reversed = true;
    relationship.priority = true;
    // The joins carry the same keys as the scripted lookup, so the expected texts name 41 and 42
    // whichever of the two a writer uses.
    relationship.joins = {{41, 0, 0, "a", "b"}, {42, 0, 0, "c", "d"}};
    ASSERT_TRUE(meta->UpdateRelationshipJoin(relationship)) << meta->lastError.str();
    // Keys 7 to 9 occur nowhere else in the test, so this UPDATE cannot be confused with the one
    // for the relationship.
    ASSERT_TRUE(meta->ResetJoinPriorities({7, 8, 9}));
    ASSERT_TRUE(meta->DeleteRelationshipJoins(relationship));
    // The texts stand in the order of the calls: the update of type and priority first, then the
    // reset, which leaves the join type alone.
    EXPECT_EQ(RecordedContaining("UPDATE "),
              (std::vector<std::string>{
                  "UPDATE dbo.vx_table_joins SET tj_join_type=3, tj_priority=1 WHERE tj_join_key=41 OR tj_join_key=42;",
                  "UPDATE dbo.vx_table_joins SET tj_priority=0 WHERE tj_join_key=7 OR tj_join_key=8 OR tj_join_key=9;"}));
    // Each key has its own condition joined by OR; one left out would leave a part of the
    // relationship behind.
    EXPECT_EQ(RecordedContaining("DELETE "),
              (std::vector<std::string>{"DELETE FROM dbo.vx_table_joins WHERE tj_join_key=41 OR tj_join_key=42;"}));
}

TEST_F(RelationshipSqlTest, TablespacesAskForTheTableLikeTypes) {
    // The row holds a name padded with blanks and a NULL, the two forms the reader has to tidy up.
    scripted->AnswerSqlContaining("vx_obj_type", {SQL_SUCCESS,
                                                  {ScriptedResultSet{{"ot_type_key", "ot_tablespace", "ot_index_tablespace"},
                                                                     {{"5", " TS ", std::nullopt}}}}});
    const std::vector<structVxlTypeTablespaces> rows = meta->GetTablespaces();
    ASSERT_EQ(rows.size(), 1u);
    // The blanks around " TS " are gone, and the NULL below arrives as an empty text.
    EXPECT_EQ(rows[0].tablespace, "TS");
    EXPECT_EQ(rows[0].indexTablespace, "");
    // The list of types is compared as written, so adding, removing or reordering a type in the
    // reader means changing this text too.
    EXPECT_EQ(RecordedContaining("vx_obj_type"),
              (std::vector<std::string>{"SELECT ot_type_key, ot_tablespace, ot_index_tablespace FROM dbo.vx_obj_type "
                                        "WHERE ot_type_key IN (9, 6, 5, 2, 7, 8, 18, 20, 13, 21, 22, 26, 27, 28, 29, "
                                        "30, 31, 32);"}));
}

// A name cut at its width would create the tables in another tablespace; the rows
// before it are not handed on as though they were all.
TEST_F(RelationshipSqlTest, ATablespaceStoredLongerThanItsFieldGivesNothingRatherThanItsCutForm) {
    // The row for type 6 is good; the one for type 5 has an index tablespace of 65 characters, one
    // more than the 64 allowed.
    scripted->AnswerSqlContaining("ot_type_key IN",
                                  {SQL_SUCCESS,
                                   {ScriptedResultSet{{"ot_type_key", "ot_tablespace", "ot_index_tablespace"},
                                                      {{"6", "C", "D"}, {"5", "A", std::string(65, 't')}}}}});
    // The row for type 6 was read before the failure and must not be returned either.
    EXPECT_TRUE(meta->GetTablespaces().empty());
    EXPECT_EQ(meta->lastError.str(), "The index tablespace of object type 5 is too long; maximum allowed length is 64.");
}

TEST_F(RelationshipSqlTest, TablespacesBrokenOffGiveNothingRatherThanAPart) {
    // The closing 1 is the index of the failing fetch, counted from 0: the row for type 5 arrives,
    // the one for type 6 does not.
    scripted->AnswerSqlContaining("ot_type_key IN", {SQL_SUCCESS,
                                                     {ScriptedResultSet{{"ot_type_key", "ot_tablespace", "ot_index_tablespace"},
                                                                        {{"5", "A", "B"}, {"6", "C", "D"}},
                                                                        1}}});
    // A list with only type 5 would look complete to the caller, so the reader returns nothing at
    // all.
    EXPECT_TRUE(meta->GetTablespaces().empty());
    // Only the first 40 characters are compared; whatever follows them is left open.
    EXPECT_EQ(meta->lastError.Left(40), CString("Unable to select the tablespaces and ind"));
}

}  // namespace
