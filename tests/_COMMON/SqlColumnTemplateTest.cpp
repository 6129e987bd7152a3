// Blanking of the columns a per-type table lacks.
#include "_COMMON/SqlColumnTemplate.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"

TEST(SqlColumnTemplateTest, Rewrites) {
    const struct {
        const char* kind;
        const char* sql;
        const char* mapped;
    } cases[] = {
        {"TABLE", "select lt_build_key, et_where, lt_where from x",
         "select 0, CAST(NULL AS CHAR), CAST(NULL AS CHAR) from x"},
        // The where columns count only with a blank or comma after them.
        {"TABLE", "select et_where from x where lt_where", "select CAST(NULL AS CHAR) from x where lt_where"},
        // The longer name first, so no "2" is left behind.
        {"TABLE", "smt_tablespace2, smt_tablespace, smt_indexspace",
         "CAST(NULL AS CHAR), CAST(NULL AS CHAR), CAST(NULL AS CHAR)"},
        {"TABLE", "at_part_function, smt_index_next_space, st_parent_obj_key, smt_get_key",
         "CAST(NULL AS CHAR), CAST(NULL AS CHAR), CAST(NULL AS CHAR), 0"},
        // No word boundaries: a name inside a longer one is replaced too.
        {"TABLE", "xlt_build_key_old", "x0_old"},
        // Each kind leaves the other kind's columns alone.
        {"TABLE", "lt_name, smc_title, lt_obj_key", "lt_name, smc_title, lt_obj_key"},
        {"COLUMN", "smc_title, lc_col_name, lc_col_type, lt_build_key",
         "CAST(NULL AS CHAR), lc_col_name, CAST(NULL AS CHAR), lt_build_key"},
        {"COLUMN", "ac_zero_key_value, smc_ind_1", "CAST(NULL AS CHAR), CAST(NULL AS CHAR)"},
    };
    for (const auto& c : cases) {
        CString sql = c.sql;
        const CString returned = MapColumnTemplate(sql, DbSqlServer, c.kind);
        EXPECT_EQ(sql, c.mapped) << c.sql;
        EXPECT_EQ(returned, sql) << c.sql;
    }
}
