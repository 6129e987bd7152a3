// Hierarchy copy run: a dimension or OLAP dimension takes the hierarchies of its source tables.
#include <memory>

#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "_COMMON/ObjectTypes.h"

// Picks a copier by object type, finds the name clashes, then copies table by table and deletes
// leftover clashes last, so a failed copy leaves the hierarchies not yet replaced alone. The
// shared name set lets the first table with a name win. The count and table list are filled only
// on success.
bool CVxlMetaCom::CopyHierarchiesToTargets(int objectKey, int objectType, int& count,
                                           std::vector<CString>& sourceTables) {
    const std::unique_ptr<CVxlHierarchyCopier> copier =
        IsObjectType(objectType, Orlevant::ObjectType::OlapDimension)
            ? CVxlHierarchyCopier::CreateForOlapDimension(this, objectKey)
            : CVxlHierarchyCopier::CreateForDimension(this, objectKey);
    if (!copier->LoadSourceHierarchies()) {
        return false;
    }
    CopiedHierarchyNames copiedNames;
    for (const CString& name : copier->SourceTables()) {
        structVxlObject source;
        source.name = name;
        ObjectLookupResult result;
        // A source table that cannot be found ends the run; hierarchies already copied from
        // earlier tables stay.
        if (GetObject(result, source, structVxlObjectLookup{}) != ObjectLookupResult::Found ||
            !copier->CopyTo(source, copiedNames)) {
            return false;
        }
    }
    if (!copier->DeleteRemainingClashes()) {
        return false;
    }
    count = static_cast<int>(copiedNames.size());
    sourceTables.assign(copier->SourceTables().begin(), copier->SourceTables().end());
    return true;
}
