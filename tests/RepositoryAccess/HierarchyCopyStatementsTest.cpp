// The OLAP hierarchy writes of the hierarchy copier on repository types we cannot run.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

struct OlapInsertCase {
    const char* name;
    int dbType;
    std::vector<std::string> writes;  // the INSERT texts, in order
};

const OlapInsertCase kOlapInsertCases[] = {
    {"Oracle: keys from the sequences, no terminator",
     DbOracle,
     {"INSERT INTO dbo.vx_olap_dim_hie (odh_hie_key, odh_obj_key, odh_src_hie_key, odh_hie_name, odh_as_hie_name, "
      "odh_description, odh_order) VALUES (vx_odh_seq.nextval, 9, 7, ?, ?, ?, 0)",
      "INSERT INTO dbo.vx_olap_cube_dim_hie (ocdh_hie_key, ocdh_dim_key, ocdh_cube_dim_key, ocdh_obj_key, "
      "ocdh_enabled_ind, ocdh_optimized, ocdh_visible_ind, ocdh_order) VALUES (31, 9, 22, 21, 'T', "
      "'FullyOptimized', 'T', 0)",
      "INSERT INTO dbo.vx_olap_dim_hie_level (odhl_level_key, odhl_hie_key, odhl_obj_key, odhl_att_key, "
      "odhl_level_number, odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, odhl_order) VALUES "
      "(vx_odhl_seq.nextval, 31, 9, 11, 1, ?, 'Never', ?, ?, 1)",
      "INSERT INTO dbo.vx_olap_dim_hie_level (odhl_level_key, odhl_hie_key, odhl_obj_key, odhl_att_key, "
      "odhl_level_number, odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, odhl_order) VALUES "
      "(vx_odhl_seq.nextval, 31, 9, 12, 2, ?, 'Never', ?, ?, 2)"}},
    {"SQL Server: the database fills the keys",
     DbSqlServer,
     {"INSERT INTO dbo.vx_olap_dim_hie (odh_obj_key, odh_src_hie_key, odh_hie_name, odh_as_hie_name, "
      "odh_description, odh_order) VALUES (9, 7, ?, ?, ?, 0);",
      "INSERT INTO dbo.vx_olap_cube_dim_hie (ocdh_hie_key, ocdh_dim_key, ocdh_cube_dim_key, ocdh_obj_key, "
      "ocdh_enabled_ind, ocdh_optimized, ocdh_visible_ind, ocdh_order) VALUES (31, 9, 22, 21, 'T', "
      "'FullyOptimized', 'T', 0);",
      "INSERT INTO dbo.vx_olap_dim_hie_level (odhl_hie_key, odhl_obj_key, odhl_att_key, odhl_level_number, "
      "odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, odhl_order) VALUES "
      "(31, 9, 11, 1, ?, 'Never', ?, ?, 1);",
      "INSERT INTO dbo.vx_olap_dim_hie_level (odhl_hie_key, odhl_obj_key, odhl_att_key, odhl_level_number, "
      "odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, odhl_order) VALUES "
      "(31, 9, 12, 2, ?, 'Never', ?, ?, 2);"}},
};

void PrintTo(const OlapInsertCase& c, std::ostream* os) { *os << c.name; }

class HierarchyCopyStatementsTest : public VxlTest::ScriptedRepositoryTest,
                                    public ::testing::WithParamInterface<OlapInsertCase> {};

TEST_P(HierarchyCopyStatementsTest, OlapHierarchyIsWrittenWithItsCubeLinkAndLevels) {
    const OlapInsertCase& c = GetParam();
    InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", c.dbType, 1);
    scripted->AnswerSqlContaining("vx_olap_cube_dim WHERE", {SQL_SUCCESS, {{{"a", "b"}, {{"21", "22"}}}}});
    scripted->AnswerSqlContaining("dbo.vx_olap_dim_att WHERE oda_att_key",
                                  {SQL_SUCCESS, {{{"a", "b", "c"}, {{"n", "a", "d"}}}}});
    // The new hierarchy's key, however the repository type tells it.
    for (const char* keyQuery : {"currval", "SCOPE_IDENTITY"}) {
        scripted->AnswerSqlContaining(keyQuery, {SQL_SUCCESS, {{{"k"}, {{"31"}}}}});
    }
    CVxlHierarchyCopier copier(meta.get(), 9, {});
    ASSERT_TRUE(copier.InsertOlapHierarchy(7, "it's", "a 'b'", {11, 12})) << meta->lastError.str();
    EXPECT_EQ(RecordedSqlContaining("INSERT INTO"), c.writes);
}

INSTANTIATE_TEST_SUITE_P(RepositoryTypes, HierarchyCopyStatementsTest, ::testing::ValuesIn(kOlapInsertCases));

}  // namespace
