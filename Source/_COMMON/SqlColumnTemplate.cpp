// Blanking of the columns that a per-type repository table does not have.
#include "_COMMON/SqlColumnTemplate.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

const char* const kNullText = "CAST(NULL AS CHAR)";

using Replacements = std::vector<std::pair<CString, CString>>;

void AddAll(Replacements& replacements, std::initializer_list<const char*> names, const char* text) {
    for (const char* name : names) {
        replacements.emplace_back(name, text);
    }
}

// In replacement order: where one name contains another (smt_tablespace2 and
// smt_tablespace), the longer one comes first.
Replacements MakeTableColumnReplacements() {
    Replacements list;
    AddAll(list,
           {"at_parent_obj_key", "dt_parent_obj_key", "et_parent_obj_key", "ft_parent_obj_key",
            "jt_parent_obj_key", "lt_parent_obj_key", "nt_parent_obj_key", "ot_parent_obj_key",
            "rt_parent_obj_key", "st_parent_obj_key", "vt_parent_obj_key", "et_display_name", "lt_display_name",
            "st_display_name", "smt_display_name", "et_mnemonic", "rt_mnemonic", "lt_mnemonic", "st_mnemonic",
            "smt_mnemonic", "smt_schema", "smt_active", "et_type_ind", "lt_type_ind", "smt_type_ind",
            "smt_created", "smt_updated", "smt_initial_kb", "smt_next_kb", "smt_min_extents", "smt_max_extents",
            "smt_pct_increase", "smt_author", "smt_dbcreated_dt", "smt_dbmodified_dt", "smt_post_fix"},
           kNullText);
    AddAll(list,
           {"st_procedure_key", "dt_procedure_key", "ft_procedure_key", "nt_procedure_key", "ot_procedure_key",
            "at_procedure_key", "rt_procedure_key", "jt_procedure_key", "vt_procedure_key", "smt_procedure_key",
            "et_build_key", "lt_build_key", "et_update_key", "lt_update_key", "et_get_key", "jt_get_key",
            "rt_get_key", "lt_get_key", "st_get_key", "at_get_key", "smt_get_key", "at_artificial_seq",
            "et_artificial_seq", "jt_artificial_seq", "lt_artificial_seq", "rt_artificial_seq",
            "st_artificial_seq", "smt_artificial_seq"},
           "0");
    AddAll(list, {"et_gen_spec", "lt_gen_spec"}, kNullText);
    // The where columns keep the blank or comma that ends them.
    for (const char* name : {"et_where", "lt_where"}) {
        for (const char* end : {" ", ","}) {
            list.emplace_back(CString(name) + end, CString(kNullText) + end);
        }
    }
    AddAll(list, {"smt_pct_free", "smt_buffer_pool_ind"}, kNullText);
    for (const char* prefix : {"at", "dt", "et", "jt", "lt", "rt", "st", "vt", "smt"}) {
        for (const char* column :
             {"part_function", "part_scheme", "part_space", "part_next_space", "index_space", "index_next_space"}) {
            list.emplace_back(CString(prefix) + "_" + column, kNullText);
        }
    }
    AddAll(list,
           {"smt_primary_index_unique", "smt_comments", "et_multiset_ind", "vt_multiset_ind", "jt_multiset_ind",
            "smt_multiset_ind", "et_fallback_ind", "vt_fallback_ind", "jt_fallback_ind", "smt_fallback_ind",
            "et_data_block_size", "vt_data_block_size", "jt_data_block_size", "smt_data_block_size",
            "et_tablespace2", "vt_tablespace2", "jt_tablespace2", "dt_tablespace2", "ft_tablespace2",
            "nt_tablespace2", "at_tablespace2", "ot_tablespace2", "smt_tablespace2", "smt_tablespace",
            "smt_indexspace"},
           kNullText);
    return list;
}

Replacements MakeColumnTableColumnReplacements() {
    Replacements list;
    AddAll(list,
           {"ec_key_type", "lc_key_type", "ec_join_flag", "lc_join_flag", "lc_col_type", "lc_pre_join_source",
            "ec_eul_flag", "rc_eul_flag", "lc_eul_flag", "sc_eul_flag", "ec_artificial_key_ind",
            "lc_artificial_key_ind", "sc_artificial_key_ind", "ec_business_key_ind", "lc_business_key_ind",
            "smc_col_name", "smc_display_name", "smc_data_type", "smc_nulls_flag", "smc_numeric_flag",
            "smc_additive_flag", "smc_attribute_flag", "smc_format", "smc_order", "smc_key_type",
            "smc_business_key_ind", "smc_primary_index_ind", "smc_default_value", "smc_case_flag", "smc_title",
            "smc_compress_flag", "smc_compress_value", "smc_comments", "smc_col_type", "smc_update_flag",
            "smc_display_type", "smc_ind_1", "ec_zero_key_value", "jc_zero_key_value", "rc_zero_key_value",
            "lc_zero_key_value", "sc_zero_key_value", "ac_zero_key_value"},
           kNullText);
    return list;
}

}  // namespace

CString MapColumnTemplate(CString& sql, int /*dbType*/, const CString& kind) {
    static const Replacements tableColumns = MakeTableColumnReplacements();
    static const Replacements columnTableColumns = MakeColumnTableColumnReplacements();
    for (const auto& [name, text] : kind == "TABLE" ? tableColumns : columnTableColumns) {
        sql.Replace(name, text);
    }
    return sql;
}
