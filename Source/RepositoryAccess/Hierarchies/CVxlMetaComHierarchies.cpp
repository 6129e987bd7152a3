// Dimension hierarchies: a hierarchy added with its links, and one deleted.
#include <utility>
#include <vector>

#include "HierarchyRows.h"
#include "MetaChecks.h"
#include "TransactionalWrite.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Adds or deletes one plain dimension hierarchy by key, each as a single transaction, so that a
// header and its links are stored or removed together. Adding goes through InsertHierarchyRows,
// which the hierarchy copier also uses.
constexpr const char* kHierarchyDeleteMessage = "Unable to delete a hierarchy";

}  // namespace

// Each pair in links is a parent column key followed by a child column key, as in the pairs
// MapColumn builds.
bool CVxlMetaCom::CopyHierarchy(int objectKey, const CString& name, const CString& description,
                                const std::vector<std::pair<int, int>>& links) {
    return RunInTransaction(*this, kAddHierarchyMessage, [&](MetaStatement& statement) {
        return InsertHierarchyRows(statement, objectKey, name, description, links);
    });
}

bool CVxlMetaCom::DeleteHierarchy(int hierarchyKey, int objectKey) {
    // -1 stands for any object.
    CString headerObject, linkObject;
    // With object 7 both deletes also require that object key; with -1 both filters stay empty and
    // the hierarchy key alone decides. Any other value, 0 included, is matched as it stands.
    if (objectKey != -1) {
        headerObject.Format(" AND hh_obj_key = %d", objectKey);
        linkObject.Format(" AND hl_obj_key = %d", objectKey);
    }
    CString header, link;
    header.Format("DELETE FROM %svx_hie_header WHERE hh_hie_key = %d%s%s", MetaSchema.GetString(), hierarchyKey,
                  headerObject.GetString(), MetaTerminator.GetString());
    link.Format("DELETE FROM %svx_hie_link WHERE hl_hie_key = %d%s%s", MetaSchema.GetString(), hierarchyKey,
                linkObject.GetString(), MetaTerminator.GetString());
    return RunStatementsInTransaction(*this, {{header, kHierarchyDeleteMessage}, {link, kHierarchyDeleteMessage}}, FullMetaCheck,
                                      kHierarchyDeleteMessage);
}
