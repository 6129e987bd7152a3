// The statements of a column rename, object timestamps and object types on a schema-prefixed repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"
#include "RepositoryAccess/VxlColumnRename.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;
using Texts = std::vector<std::string>;

// Runs the repository calls against a scripted connection that answers a statement by a fragment
// of its text and records what was sent, so whole statement texts can be compared without a
// database. A test first registers its answers, then calls meta, then compares the recorded
// statements in the order they ran. Text that no answer was registered for still gets recorded,
// which is how the timestamp test works with no script at all.
class RenamePropagationSqlTest : public VxlTest::ScriptedRepositoryTest {};

TEST_F(RenamePropagationSqlTest, EveryStatementNamesItsTablesWithThePrefixAndTakesNamesAsParameters) {
    // The keys come back as text, with a NULL row between 5 and 6. No update may appear for the
    // NULL or for 6, because the failure at 5 ends the loop first.
    scripted->AnswerSqlContaining("SELECT om_mgp_key",
                                  {SQL_SUCCESS, {ScriptedResultSet{{"om_mgp_key"}, {{"3"}, {"5"}, {std::nullopt}, {"6"}}}}});
    // The fragment matches only the update of measure group 5, so the one for group 3 succeeds
    // before it. The driver text given here has to turn up at the end of the failure's message.
    scripted->AnswerSqlContaining("omd_mgp_key = 5", {SQL_ERROR, {}, -1, "42000", 0, "no such column"});
    // SQL Server answers the locking select of the object's row with the row.
    scripted->AnswerSqlContaining("vx_obj_object", {SQL_SUCCESS, {ScriptedResultSet{{"oo_obj_key"}, {{"7"}}}}});
    // The quote in the table name would show in the recorded text if the name were written into a
    // statement; the expected texts hold "?" there instead.
    const std::vector<structVxlColumnRename> failures =
        meta->PropagateColumnRename("dbo.", 7, "sales's fact", 3, "old", "new");
    // The second of three measure groups fails: the propagation stops there and
    // rolls back what ran before.
    ASSERT_EQ(failures.size(), 1u);
    // The trailing space belongs to the reported table name, and the comparison is exact.
    EXPECT_EQ(failures[0].repositoryTable, "vx_olap_mgp_dim ");
    EXPECT_EQ(failures[0].column, "omd_mgp_column");
    EXPECT_EQ(failures[0].message, "Key(5) - An update statement failed during propagation no such column");
    // The error row goes through its procedure in between.
    EXPECT_EQ(RecordedSqlContaining("vx_"), (Texts{
        "SELECT oo_obj_key FROM dbo.vx_obj_object WITH (UPDLOCK, ROWLOCK) WHERE oo_obj_key = 7;",
        "UPDATE dbo.vx_table_joins\nSET tj_parent_column = ?\nWHERE tj_parent_obj_key = 7\nAND tj_parent_col_key = 3;",
        "UPDATE dbo.vx_table_joins\nSET tj_child_column = ?\nWHERE tj_child_obj_key = 7\nAND tj_child_col_key = 3;",
        "UPDATE dbo.vx_olap_dim\nSET od_source_column = ?\nWHERE UPPER(od_source_table) = UPPER(?)\n"
        "AND UPPER(od_source_column) = UPPER(?);",
        "UPDATE dbo.vx_olap_dim_att_src\nSET odas_column = ?\nWHERE UPPER(odas_table) = UPPER(?)\n"
        "AND UPPER(odas_column) = UPPER(?);",
        "SELECT om_mgp_key\nFROM dbo.vx_olap_mgp\nWHERE UPPER(om_source_table) = UPPER(?);",
        "UPDATE dbo.vx_olap_mgp_dim\nSET omd_mgp_column = ?\nWHERE omd_mgp_key = 3\nAND UPPER(omd_mgp_column) = UPPER(?);",
        "UPDATE dbo.vx_olap_mgp_dim\nSET omd_mgp_column = ?\nWHERE omd_mgp_key = 5\nAND UPPER(omd_mgp_column) = UPPER(?);",
    }));
    // Counting both ends shows that the update of group 3, which succeeded, is not kept by a
    // commit on the way out.
    const std::vector<std::string> ends = scripted->RecordedClosesAndTransactionEnds();
    EXPECT_EQ(std::count(ends.begin(), ends.end(), "commit"), 0);
    EXPECT_EQ(std::count(ends.begin(), ends.end(), "rollback"), 1);
}

TEST_F(RenamePropagationSqlTest, TimestampsInTheRepositorysDialect) {
    using enum Orlevant::ObjectType;
    for (const Orlevant::ObjectType type : {Index, Cube, OlapCube, FactTable}) {
        structVxlObject object;
        object.objType = static_cast<int>(type);
        object.objKey = 42;
        ASSERT_TRUE(meta->UpdateMetaTimestamps(object)) << meta->lastError.str();
    }
    // The complete record is compared, so an additional statement fails the test as much as a
    // changed one. A fact table sets two columns in one statement where the other types set one.
    EXPECT_EQ(scripted->RecordedSql(), (Texts{
        "UPDATE dbo.vx_index_header SET ih_rebuilt = getdate() WHERE  ih_index_key = 42 ;",
        "UPDATE dbo.vx_cube_tab SET ct_updated = getdate() WHERE  ct_obj_key = 42 ;",
        "UPDATE dbo.vx_olap_cube SET oc_modified_dt = getdate() WHERE  oc_obj_key = 42 ;",
        "UPDATE dbo.vx_fact_tab SET    ft_dbcreated_dt = getdate(), ft_dbmodified_dt = getdate() "
        "WHERE  ft_obj_key = 42 ;",
    }));
}

TEST_F(RenamePropagationSqlTest, CustomTypesOnOracleDefaultThePositionWithNvl) {
    std::vector<structVxlObjectType> types;
    // The type is shared state outside the fixture, so it goes back to SQL Server straight after
    // the call. The check in between is an EXPECT, which lets the reset run even when it fails.
    MetaDatabaseType = DbOracle;
    // The result set has a column but no rows: a repository without custom types is a success.
    scripted->AnswerSqlContaining("ot_class = 'U'", {SQL_SUCCESS, {ScriptedResultSet{{"ot_type_key"}, {}}}});
    EXPECT_TRUE(meta->GetCustomObjectTypes(types)) << meta->lastError.str();
    MetaDatabaseType = DbSqlServer;
    EXPECT_EQ(RecordedSqlContaining("vx_obj_type"), (Texts{
        "SELECT ot_type_key, ot_short_code, ot_description,ot_tablespace, ot_index_tablespace, ot_pre_fix, "
        "ot_post_fix , NVL(ot_position,9999), ot_end_user_visible ,ot_class, ot_options, ot_index_options "
        "FROM dbo.vx_obj_type WHERE ot_class = 'U' ORDER BY ot_position;",
    }));
}

}  // namespace
