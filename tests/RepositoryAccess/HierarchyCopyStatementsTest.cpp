// The OLAP hierarchy writes of the hierarchy copier on repository types we cannot run.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Drives InsertOlapHierarchy once per repository type over a scripted connection and compares the
// INSERT texts it sends with the expected ones. The test first sets the repository globals from
// the case's dbType and scripts the answers to the copier's reads; the copier then runs, and the
// recorded statements are filtered down to the INSERTs. The numbers in the expected texts come
// from two places: the call's own arguments (9, 7, 11, 12) and the scripted answers (21, 22, 31).
// A changed answer therefore needs the same change in the expected texts.
struct OlapInsertCase {
    const char* name;
    int dbType;
    std::vector<std::string> writes;  // the INSERT texts, in order
};

// The cases differ in how the key columns of the hierarchy and level rows are filled, and in the
// closing semicolon. The cube link has the same columns and values in all four, because its key is
// the 31 already given to the new hierarchy. Names and descriptions appear as ? since they are
// bound, so the quotes in the test's arguments must not show up in these texts.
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
    {"DB2: the database fills the keys",
     DbDb2,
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
    {"Teradata: NULL into the identity columns",
     DbTeradata,
     {"INSERT INTO dbo.vx_olap_dim_hie (odh_hie_key, odh_obj_key, odh_src_hie_key, odh_hie_name, odh_as_hie_name, "
      "odh_description, odh_order) VALUES (NULL, 9, 7, ?, ?, ?, 0);",
      "INSERT INTO dbo.vx_olap_cube_dim_hie (ocdh_hie_key, ocdh_dim_key, ocdh_cube_dim_key, ocdh_obj_key, "
      "ocdh_enabled_ind, ocdh_optimized, ocdh_visible_ind, ocdh_order) VALUES (31, 9, 22, 21, 'T', "
      "'FullyOptimized', 'T', 0);",
      "INSERT INTO dbo.vx_olap_dim_hie_level (odhl_level_key, odhl_hie_key, odhl_obj_key, odhl_att_key, "
      "odhl_level_number, odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, odhl_order) VALUES "
      "(NULL, 31, 9, 11, 1, ?, 'Never', ?, ?, 1);",
      "INSERT INTO dbo.vx_olap_dim_hie_level (odhl_level_key, odhl_hie_key, odhl_obj_key, odhl_att_key, "
      "odhl_level_number, odhl_description, odhl_hide_if, odhl_level_name, odhl_as_level_name, odhl_order) VALUES "
      "(NULL, 31, 9, 12, 2, ?, 'Never', ?, ?, 2);"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OlapInsertCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const OlapInsertCase& c, std::ostream* os) { *os << c.name; }

// The scripted fixture is already a GoogleTest fixture, so only the parameter interface is added
// here; TestWithParam would bring in a second Test base.
class HierarchyCopyStatementsTest : public VxlTest::ScriptedRepositoryTest,
                                    public ::testing::WithParamInterface<OlapInsertCase> {};

// Covers the whole write: one hierarchy row, one cube link and one level row per attribute, in
// that order.
TEST_P(HierarchyCopyStatementsTest, OlapHierarchyIsWrittenWithItsCubeLinkAndLevels) {
    const OlapInsertCase& c = GetParam();
    // Must come before the copier runs: dbType selects the SQL dialect, and "dbo." is the prefix
    // seen on the tables in the expected texts.
    InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", c.dbType, 1);
    // The first column, 21, ends up in ocdh_obj_key and the second, 22, in ocdh_cube_dim_key.
    scripted->AnswerSqlContaining("vx_olap_cube_dim WHERE", {SQL_SUCCESS, {{{"a", "b"}, {{"21", "22"}}}}});
    // One answer serves the lookups of both attributes, 11 and 12; its values reach the level rows
    // as bound parameters.
    scripted->AnswerSqlContaining("dbo.vx_olap_dim_att WHERE oda_att_key",
                                  {SQL_SUCCESS, {{{"a", "b", "c"}, {{"n", "a", "d"}}}}});
    // A read of the session's key in a statement of its own, as each engine answers it:
    // SQL Server's SCOPE_IDENTITY is out of its batch's scope, Oracle's schema sequence
    // is not the one the INSERT's unqualified name reached.
    scripted->AnswerSqlContaining("SCOPE_IDENTITY", {SQL_SUCCESS, {{{"k"}, {{std::nullopt}}}}});
    // An error rather than an empty result: a copier that depended on currval would not get the 31
    // that the later rows need.
    scripted->AnswerSqlContaining("currval", {SQL_ERROR, {}, -1, "HY000", 8002,
                                              "[Oracle][ODBC][Ora]ORA-08002: sequence DBO.VX_ODH_SEQ.CURRVAL is "
                                              "not yet defined in this session"});
    scripted->AnswerSqlContaining("IDENTITY_VAL_LOCAL", {SQL_SUCCESS, {{{"k"}, {{"31"}}}}});
    // The new row, read back inside the transaction that wrote it.
    scripted->AnswerSqlContaining("MAX(odh_hie_key)", {SQL_SUCCESS, {{{"k"}, {{"31"}}}}});
    CVxlHierarchyCopier copier(meta.get(), 9, {});
    // The order of the attributes sets the levels: 11 becomes level 1 and 12 level 2, each with an
    // odhl_order equal to its level number.
    ASSERT_TRUE(copier.InsertOlapHierarchy(7, "it's", "a 'b'", {11, 12})) << meta->lastError.str();
    // Compares the whole list, so an extra, missing or reordered INSERT fails as well as a changed
    // text.
    EXPECT_EQ(RecordedSqlContaining("INSERT INTO"), c.writes);
}

// No name generator is given, so the tests are numbered by position: Oracle is 0, Teradata 3.
// Inserting a case in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(RepositoryTypes, HierarchyCopyStatementsTest, ::testing::ValuesIn(kOlapInsertCases));

}  // namespace
