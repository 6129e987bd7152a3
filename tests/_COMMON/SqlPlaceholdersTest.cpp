// Placeholder rewriting for one and two object types, with the repository's dialect.
#include "_COMMON/SqlPlaceholders.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositorySettingsGuard.h"

namespace {

using enum Orlevant::ObjectType;

}  // namespace

// Set 1 fills the vx_ZAAA and vx_ZA_ placeholders, set 2 the vx_ZBBB and vx_ZB_ ones. For a load
// table with schema "dbo.", vx_ZAAA_tab becomes dbo.vx_load_tab and vx_ZA_name becomes lt_name.
// The schema brings its own dot and goes before table names only. Key columns do not simply take
// the prefix: for a source mapping vx_ZA_obj_key becomes smt_source_mapping_key, not smt_obj_key,
// so the full key names have to be matched ahead of the bare prefix.
TEST(SqlPlaceholdersTest, OneSet) {
    const struct {
        int set;
        const char* schema;
        const char* sql;
        Orlevant::ObjectType type;
        const char* kind;
        const char* rewritten;
    } cases[] = {
        {1, "dbo.", "select vx_ZA_name from vx_ZAAA_tab", LoadTable, "TABLE", "select lt_name from dbo.vx_load_tab"},
        {1, "", "select vx_ZA_obj_key from vx_ZAAA_tab", SourceMapping, "TABLE",
         "select smt_source_mapping_key from vx_source_mapping_tab"},
        {1, "r.", "select vx_ZA_col_name, vx_ZA_obj_key, vx_ZA_col_key from vx_ZAAA_col", SourceMapping, "COLUMN",
         "select smc_col_name, smc_source_mapping_key, smc_parent_col_key from r.vx_source_mapping_col"},
        {1, "", "select vx_ZA_name from vx_ZAAA_tab", OlapCube, "TABLE", "select om_name from vx_olap_mgp"},
        {1, "", "select vx_ZA_name from vx_ZAAA_col", OlapDimension, "COLUMN", "select oda_name from vx_olap_dim_att"},
        // Every kind but "TABLE" is the column form.
        {1, "", "select vx_ZA_name from vx_ZAAA_col", Dimension, "table", "select dc_name from vx_dim_col"},
        {2, "s.", "from vx_ZBBB_tab join vx_ZAAA_tab where vx_ZB_x = vx_ZA_x", Edw3Nf, "TABLE",
         "from s.vx_normal_tab join vx_ZAAA_tab where nt_x = vx_ZA_x"},
        // No tables for the type, or no such set: nothing is replaced.
        {1, "dbo.", "select vx_ZA_obj_key from vx_ZAAA_tab", Procedure, "TABLE",
         "select vx_ZA_obj_key from vx_ZAAA_tab"},
        {1, "dbo.", "select vx_ZA_obj_key from vx_ZAAA_col", OlapRole, "COLUMN",
         "select vx_ZA_obj_key from vx_ZAAA_col"},
        {3, "dbo.", "select vx_ZA_obj_key from vx_ZAAA_tab", LoadTable, "TABLE",
         "select vx_ZA_obj_key from vx_ZAAA_tab"},
    };
    for (const auto& c : cases) {
        // The schema is passed in and no guard is set, so these results must not depend on the
        // repository settings.
        EXPECT_EQ(ReplaceMetaTablePlaceholderSet(c.set, c.schema, c.sql, static_cast<int>(c.type), c.kind), c.rewritten)
            << c.sql;
    }
}

// Each row sends its statements through three entry points under one repository. The single
// statement has to come out the same whether the schema is taken from the settings or passed as a
// prefix.
TEST(SqlPlaceholdersTest, RepositorySchemaAndDialect) {
    // A placeholder stands inside a macro's arguments, so both rewrites have to work on the same
    // text: on Oracle %VXCOALESCE%(vx_ZA_name, 'x') ends as nvl(lt_name, 'x').
    const char* const single = "select %VXCOALESCE%(vx_ZA_name, 'x'), %VXNOW% from vx_ZAAA_tab";
    // The column placeholders follow the table aliases t and c and must be found after the dot.
    // The two key placeholders also end differently: c.vx_ZB_obj_key becomes
    // c.smc_source_mapping_key, while t.vx_ZA_obj_key becomes t.lt_obj_key.
    const char* const pair =
        "select %VXLENGTH%(c.vx_ZB_col_name) from vx_ZAAA_tab t join vx_ZBBB_col c on c.vx_ZB_obj_key = "
        "t.vx_ZA_obj_key";
    const struct {
        int repository;
        const char* schema;
        const char* single;
        const char* pair;
    } cases[] = {
        {DbSqlServer, "dbo.", "select coalesce(lt_name, 'x'), getdate() from dbo.vx_load_tab",
         "select len(c.smc_col_name) from dbo.vx_load_tab t join dbo.vx_source_mapping_col c on "
         "c.smc_source_mapping_key = t.lt_obj_key"},
        {DbDb2, "ZARN.", "select coalesce(lt_name, 'x'), current timestamp from ZARN.vx_load_tab",
         "select length(c.smc_col_name) from ZARN.vx_load_tab t join ZARN.vx_source_mapping_col c on "
         "c.smc_source_mapping_key = t.lt_obj_key"},
        {DbTeradata, "zarn.", "select coalesce(lt_name, 'x'), current_timestamp from zarn.vx_load_tab",
         "select character_length(c.smc_col_name) from zarn.vx_load_tab t join zarn.vx_source_mapping_col c on "
         "c.smc_source_mapping_key = t.lt_obj_key"},
        {DbOracle, "", "select nvl(lt_name, 'x'), sysdate from vx_load_tab",
         "select length(c.smc_col_name) from vx_load_tab t join vx_source_mapping_col c on "
         "c.smc_source_mapping_key = t.lt_obj_key"},
        {DbOther, "main.", "select coalesce(lt_name, 'x'), current_timestamp from main.vx_load_tab",
         "select length(c.smc_col_name) from main.vx_load_tab t join main.vx_source_mapping_col c on "
         "c.smc_source_mapping_key = t.lt_obj_key"},
    };
    const int load = static_cast<int>(LoadTable);
    const int mapping = static_cast<int>(SourceMapping);
    for (const auto& c : cases) {
        // The first two calls take neither a database type nor a schema, so the guard supplies
        // both and has to outlive them.
        RepositorySettingsGuard repository(c.repository, c.schema);
        EXPECT_EQ(ReplaceMetaTablePlaceholders(single, load, "TABLE"), c.single) << c.repository;
        EXPECT_EQ(ReplaceMetaTablePlaceholderPair(pair, load, "TABLE", mapping, "COLUMN"), c.pair) << c.repository;
        // Only the schema is explicit here. The macros still follow the repository's type, which
        // is why this call also needs the guard.
        EXPECT_EQ(ReplaceMetaTablePlaceholdersWithPrefix(single, c.schema, load, "TABLE"), c.single) << c.repository;
    }
}

// The given prefixes "a." and "b." take the place of the repository's "dbo.", while %VXNOW% still
// becomes getdate() from the repository type. The second call names no prefixes and falls back to
// "dbo.". An index has no tables, so its placeholder gets no schema either.
TEST(SqlPlaceholdersTest, ExplicitPrefixesPerSet) {
    RepositorySettingsGuard repository(DbSqlServer, "dbo.");
    EXPECT_EQ(ReplaceMetaTablePlaceholderPairWithPrefixes("vx_ZAAA_tab, vx_ZBBB_tab, %VXNOW%", "a.",
                                                          static_cast<int>(FactTable), "TABLE", "b.",
                                                          static_cast<int>(Retro), "TABLE"),
              "a.vx_fact_tab, b.vx_retro_tab, getdate()");
    // A type without tables in one set leaves that set's placeholders alone.
    EXPECT_EQ(ReplaceMetaTablePlaceholderPair("vx_ZAAA_tab, vx_ZBBB_tab", static_cast<int>(Index), "TABLE",
                                              static_cast<int>(View), "TABLE"),
              "vx_ZAAA_tab, dbo.vx_view_tab");
}
