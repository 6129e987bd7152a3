// Dimension hierarchies: a hierarchy added with its links, and one deleted.
#include <utility>
#include <vector>

#include "GeneratedKey.h"
#include "MetaChecks.h"
#include "TransactionalWrite.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr const char* kAddMessage = "Unable to add a hierarchy";
constexpr const char* kDeleteMessage = "Unable to delete a hierarchy";

}  // namespace

bool CVxlMetaCom::CopyHierarchy(int objectKey, const CString& name, const CString& description,
                                const std::vector<std::pair<int, int>>& links) {
    return RunInTransaction(*this, kAddMessage, [&](MetaStatement& statement) {
        const GeneratedKeySource key{"hh_hie_key", "vx_hierarchy_seq"};
        CString columns, values;
        AppendGeneratedKeyColumn(key, columns, values);
        CString header;
        header.Format("INSERT INTO %svx_hie_header (%shh_obj_key, hh_name, hh_description, hh_maintained_ind, "
                      "hh_table_schema, hh_table_name) VALUES (%s%d, ?, ?, 'N', NULL, NULL)",
                      MetaSchema.GetString(), columns.GetString(), values.GetString(), objectKey);
        statement.BindText(1, name);
        statement.BindText(2, description);
        int hierarchyKey = 0;
        if (!InsertWithGeneratedKey(statement, header, key, kAddMessage, kAddMessage, hierarchyKey)) {
            return false;
        }
        for (const auto& [parentColumnKey, childColumnKey] : links) {
            statement.Reset();
            CString link;
            link.Format("INSERT INTO %svx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) "
                        "VALUES (%d, %d, %d, %d)%s",
                        MetaSchema.GetString(), hierarchyKey, objectKey, parentColumnKey, childColumnKey,
                        MetaTerminator.GetString());
            if (!statement.Execute(link, kAddMessage, FullMetaCheck)) {
                return false;
            }
        }
        return true;
    });
}

bool CVxlMetaCom::DeleteHierarchy(int hierarchyKey, int objectKey) {
    // -1 stands for any object.
    CString headerObject, linkObject;
    if (objectKey != -1) {
        headerObject.Format(" AND hh_obj_key = %d", objectKey);
        linkObject.Format(" AND hl_obj_key = %d", objectKey);
    }
    CString header, link;
    header.Format("DELETE FROM %svx_hie_header WHERE hh_hie_key = %d%s%s", MetaSchema.GetString(), hierarchyKey,
                  headerObject.GetString(), MetaTerminator.GetString());
    link.Format("DELETE FROM %svx_hie_link WHERE hl_hie_key = %d%s%s", MetaSchema.GetString(), hierarchyKey,
                linkObject.GetString(), MetaTerminator.GetString());
    return RunStatementsInTransaction(*this, {{header, kDeleteMessage}, {link, kDeleteMessage}}, FullMetaCheck,
                                      kDeleteMessage);
}
