// A dimension hierarchy's header and links on one statement.
#include "HierarchyRows.h"

#include "GeneratedKey.h"
#include "MetaChecks.h"
#include "WrittenTexts.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "_COMMON/MetaGlobals.h"

// Writes a header row and then its link rows. Both texts are checked against their stored fields
// before any SQL runs, so a refused text writes nothing. The header goes first because its insert
// yields the hierarchy key that the link rows carry. With no links, the header alone is a success.
bool InsertHierarchyRows(MetaStatement& statement, int objectKey, const CString& name, const CString& description,
                         const std::vector<std::pair<int, int>>& links) {
    if (ReportRefusal(statement.Meta(), StoredTextRefusal(StoredText::HierarchyName, name, "Hierarchy name")) ||
        ReportRefusal(statement.Meta(),
                      StoredTextRefusal(StoredText::HierarchyDescription, description, "Hierarchy description"))) {
        return false;
    }
    const GeneratedKeySource key{"hh_hie_key", "vx_hierarchy_seq"};
    CString columns, values;
    AppendGeneratedKeyColumn(key, columns, values);
    CString header;
    // The key fragments stand directly before hh_obj_key and its value, so each must be empty or
    // bring its own separator. The two markers take the name and the description, in that order.
    header.Format("INSERT INTO %svx_hie_header (%shh_obj_key, hh_name, hh_description, hh_maintained_ind, "
                  "hh_table_schema, hh_table_name) VALUES (%s%d, ?, ?, 'N', NULL, NULL)",
                  MetaSchema.GetString(), columns.GetString(), values.GetString(), objectKey);
    statement.BindText(1, name);
    statement.BindText(2, description);
    int hierarchyKey = 0;
    if (!InsertWithGeneratedKey(statement, header, key, {"vx_hie_header", "hh_obj_key", objectKey, "hh_name", name},
                                kAddHierarchyMessage, kAddHierarchyMessage, hierarchyKey)) {
        return false;
    }
    // Each pair is (parent, child): {12, 15} stores column 12 as the parent of column 15. Swapping
    // the two would turn the hierarchy upside down.
    for (const auto& [parentColumnKey, childColumnKey] : links) {
        statement.Reset();
        CString link;
        link.Format("INSERT INTO %svx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) "
                    "VALUES (%d, %d, %d, %d)%s",
                    MetaSchema.GetString(), hierarchyKey, objectKey, parentColumnKey, childColumnKey,
                    MetaTerminator.GetString());
        if (!statement.Execute(link, kAddHierarchyMessage, FullMetaCheck)) {
            return false;
        }
    }
    return true;
}
