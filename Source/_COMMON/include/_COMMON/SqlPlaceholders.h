// Rewriting of the per-type table and column-prefix placeholders of repository SQL.
#pragma once

#include "Platform/Mfc/CString.h"

// Set 1 ("vx_ZAAA_tab", "vx_ZAAA_col", "vx_ZA") names the statement's main object
// type, set 2 ("vx_ZBBB_tab", "vx_ZBBB_col", "vx_ZB") a second one. Kind "TABLE"
// rewrites the table placeholder to the type's table, any other kind the column-table
// placeholder to its column table; the column-prefix placeholder follows the kind.
// None of these fails: for a type without tables, or a set other than 1 and 2, the
// placeholders stay as written and the statement fails at the database.

// Set 1 with MetaSchema before the table name, then the dialect macros of the repository.
CString ReplaceMetaTablePlaceholders(CString sql, int type, CString kind);
// Sets 1 and 2 with MetaSchema, then the dialect macros of the repository.
CString ReplaceMetaTablePlaceholderPair(CString sql, int type1, CString kind1, int type2, CString kind2);
CString ReplaceMetaTablePlaceholdersWithPrefix(CString sql, CString schemaPrefix, int type, CString kind);
CString ReplaceMetaTablePlaceholderPairWithPrefixes(CString sql, CString schemaPrefix1, int type1, CString kind1,
                                                    CString schemaPrefix2, int type2, CString kind2);
// One set, without the dialect macros; schemaPrefix goes before the table name as given.
CString ReplaceMetaTablePlaceholderSet(int set, CString schemaPrefix, CString sql, int type, CString kind);
