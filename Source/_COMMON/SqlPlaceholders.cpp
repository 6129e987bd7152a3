// Rewriting of the per-type table and column-prefix placeholders of repository SQL.
#include "_COMMON/SqlPlaceholders.h"

#include <stdexcept>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/WideString.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"

namespace {

struct PlaceholderSet {
    const char* table;
    const char* columnTable;
    const char* columnPrefix;
};

const PlaceholderSet kPlaceholderSets[] = {
    {"vx_ZAAA_tab", "vx_ZAAA_col", "vx_ZA"},
    {"vx_ZBBB_tab", "vx_ZBBB_col", "vx_ZB"},
};

CString Narrow(const std::wstring& text) { return CString(Orlevant::Utf16ToUtf8(text)); }

}  // namespace

CString ReplaceMetaTablePlaceholderSet(int set, CString schemaPrefix, CString sql, int type, CString kind) {
    if (set != 1 && set != 2) {
        return sql;
    }
    const PlaceholderSet& placeholders = kPlaceholderSets[set - 1];
    const bool tableForm = kind == "TABLE";
    CString name;
    CString prefix;
    try {
        name = schemaPrefix + Narrow(tableForm ? Orlevant::GetObjectTypeTableName(type)
                                               : Orlevant::GetObjectTypeColumnTableName(type));
        prefix = Narrow(tableForm ? Orlevant::GetObjectTypeTablePrefix(type)
                                  : Orlevant::GetObjectTypeColumnPrefix(type));
    } catch (const std::logic_error&) {
        return sql;
    }
    // The table placeholders begin with the column-prefix placeholder, so they go first.
    sql.Replace(tableForm ? placeholders.table : placeholders.columnTable, name);
    sql.Replace(placeholders.columnPrefix, prefix);
    // The source-mapping tables name their key columns differently from every other type.
    if (tableForm) {
        sql.Replace("smt_obj_key", "smt_source_mapping_key");
    } else {
        sql.Replace("smc_obj_key", "smc_source_mapping_key");
        sql.Replace("smc_col_key", "smc_parent_col_key");
    }
    return sql;
}

CString ReplaceMetaTablePlaceholdersWithPrefix(CString sql, CString schemaPrefix, int type, CString kind) {
    return TranslateSqlDialectMacros(ReplaceMetaTablePlaceholderSet(1, schemaPrefix, sql, type, kind),
                                     RepositoryDatabaseType);
}

CString ReplaceMetaTablePlaceholders(CString sql, int type, CString kind) {
    return ReplaceMetaTablePlaceholdersWithPrefix(sql, MetaSchema, type, kind);
}

CString ReplaceMetaTablePlaceholderPairWithPrefixes(CString sql, CString schemaPrefix1, int type1, CString kind1,
                                                    CString schemaPrefix2, int type2, CString kind2) {
    sql = ReplaceMetaTablePlaceholderSet(1, schemaPrefix1, sql, type1, kind1);
    sql = ReplaceMetaTablePlaceholderSet(2, schemaPrefix2, sql, type2, kind2);
    return TranslateSqlDialectMacros(sql, RepositoryDatabaseType);
}

CString ReplaceMetaTablePlaceholderPair(CString sql, int type1, CString kind1, int type2, CString kind2) {
    return ReplaceMetaTablePlaceholderPairWithPrefixes(sql, MetaSchema, type1, kind1, MetaSchema, type2, kind2);
}
