// The hierarchy copier's run: source tables and clashing hierarchies found, hierarchies copied in their place.
#include "RepositoryAccess/CVxlHierarchyCopier.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "HierarchyRows.h"
#include "MetaChecks.h"
#include "TransactionalWrite.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlHierarchy.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlColumn.h"

namespace {

using Orlevant::ObjectType;

// Copies hierarchies from the tables an object is built on into the object itself, for plain and
// OLAP dimensions alike. LoadSourceHierarchies collects in clashes_ the object's own hierarchies
// that share a name with a source's; CopyTo then writes one source's hierarchies, each in a
// transaction that also removes the clashes it replaces; DeleteRemainingClashes drops those that
// no copy replaced. The receiving object is looked up on first need, and its type chooses between
// column pairs and attribute levels. CopyTo does not fill clashes_, so the clashes must be loaded
// before it if they are to be replaced.
constexpr const char* kDeleteMessage = "Unable to delete a hierarchy";
constexpr const char* kLoadOlapMessage = "Unable to load an OLAP Dimension Hierarchy";

const structVxlHierarchyTables kDimensionTables{
    {{"vx_hie_header", "hh_hie_key", "hh_obj_key"}},
    {"vx_hie_link", "hl_hie_key", "hl_obj_key"},
};

// The cube link is matched on ocdh_dim_key because InsertOlapHierarchy stores the dimension's key
// there and the cube's key in ocdh_obj_key.
const structVxlHierarchyTables kOlapDimensionTables{
    {{"vx_olap_dim_hie", "odh_hie_key", "odh_obj_key"}, {"vx_olap_cube_dim_hie", "ocdh_hie_key", "ocdh_dim_key"}},
    {"vx_olap_dim_hie_level", "odhl_hie_key", "odhl_obj_key"},
};

}  // namespace

std::unique_ptr<CVxlHierarchyCopier> CVxlHierarchyCopier::CreateForDimension(CVxlMetaCom* meta, int objectKey) {
    return std::make_unique<CVxlHierarchyCopier>(meta, objectKey, kDimensionTables);
}

std::unique_ptr<CVxlHierarchyCopier> CVxlHierarchyCopier::CreateForOlapDimension(CVxlMetaCom* meta, int objectKey) {
    return std::make_unique<CVxlHierarchyCopier>(meta, objectKey, kOlapDimensionTables);
}

// Sets just the key: the empty name marks the object as not yet looked up, and IsOlap has no type
// to go by until then. The copier keeps meta as a bare pointer, so the connection must outlive it.
CVxlHierarchyCopier::CVxlHierarchyCopier(CVxlMetaCom* meta, int objectKey, structVxlHierarchyTables tables)
    : meta_(meta), tables_(std::move(tables)) {
    receiving_.objKey = objectKey;
}

bool CVxlHierarchyCopier::IsOlap() const { return IsObjectType(receiving_.objType, ObjectType::OlapDimension); }

// Serves both kinds of dimension: it completes receiving_ from its key, then fills sourceTables_
// from the single source table of an OLAP dimension or from the source tables of a plain object's
// columns.
bool CVxlHierarchyCopier::LoadOlapSourceTable() {
    if (meta_->LookupObject(receiving_, false, false) != ObjectLookupResult::Found) {
        return false;
    }
    sourceTables_.clear();
    if (IsOlap()) {
        CString sql, sourceTable;
        sql.Format("SELECT od_source_table FROM %svx_olap_dim WHERE od_obj_key = %d", MetaSchema.GetString(),
                   receiving_.objKey);
        CString owner;
        owner.Format("OLAP dimension %d", receiving_.objKey);
        // SelectTexts sets no lastError when no row matches, so that case sets it here. A row
        // whose source table is NULL comes back as Failed, not as an empty name.
        switch (SelectTexts(sql, kLoadOlapMessage, {}, {&StoredText::OlapSourceTable}, {&sourceTable}, owner)) {
            case Outcome::Failed: return false;
            case Outcome::NoMatch: meta_->lastError = kLoadOlapMessage; return false;
            case Outcome::Found: break;
        }
        sourceTables_.insert(sourceTable);
        return true;
    }
    const std::unique_ptr<structVxlColumnList> columns = MakeColumnList();
    columns->objKey = receiving_.objKey;
    columns->objType = receiving_.objType;
    columns->dbType = receiving_.effectiveDbType;
    if (!meta_->GetColumnInfo(receiving_, *columns)) {
        return false;
    }
    for (int i = 1; i <= columns->count; ++i) {
        const CString& sourceTable = columns->columns[i].srcTable;
        // Columns without a source table, or with the object itself as source, add nothing. For an
        // object SALES with columns from "Customer", "" and "sales", just Customer is kept.
        if (!sourceTable.IsEmpty() && sourceTable.CompareNoCase(receiving_.name) != 0) {
            sourceTables_.insert(sourceTable);
        }
    }
    return true;
}

// Returns null when the read fails, while an object without hierarchies gives a set with count 0.
// Entries are numbered from 1 to count.
std::unique_ptr<structVxlHierarchySet> CVxlHierarchyCopier::ReadHierarchySet(int objectKey) {
    auto set = std::make_unique<structVxlHierarchySet>();
    set->objectKey = objectKey;
    return meta_->GetHierarchyInfo(*set) ? std::move(set) : nullptr;
}

bool CVxlHierarchyCopier::ReadReceivingHierarchies(std::vector<std::pair<int, CString>>& hierarchies) {
    if (IsOlap()) {
        std::vector<structVxlOlapHierarchy> olap;
        if (!meta_->GetOlapDimensionHierarchies(receiving_.objKey, olap)) {
            return false;
        }
        for (const structVxlOlapHierarchy& hierarchy : olap) {
            hierarchies.emplace_back(hierarchy.hierarchyKey, hierarchy.name);
        }
        return true;
    }
    const auto set = ReadHierarchySet(receiving_.objKey);
    if (!set) {
        return false;
    }
    for (int i = 1; i <= set->count; ++i) {
        hierarchies.emplace_back(set->entries[i].hierarchyKey, set->entries[i].name);
    }
    return true;
}

// Compares names without regard to case. If the sources hold "Geo" and "Time" and the object holds
// "GEO" and "Product", clashes_ ends up with "GEO" alone. A source table that cannot be found
// fails the whole load, and clashes_ is rebuilt only after every read has succeeded.
bool CVxlHierarchyCopier::LoadSourceHierarchies() {
    if (receiving_.name.IsEmpty() && !LoadOlapSourceTable()) {
        return false;
    }
    std::set<CString, NoCaseLess> clashingNames;
    for (const CString& tableName : sourceTables_) {
        structVxlObject source;
        source.name = tableName;
        if (meta_->LookupObject(source, false, false) != ObjectLookupResult::Found) {
            return false;
        }
        const auto set = ReadHierarchySet(source.objKey);
        if (!set) {
            return false;
        }
        for (int i = 1; i <= set->count; ++i) {
            clashingNames.insert(set->entries[i].name);
        }
    }
    std::vector<std::pair<int, CString>> own;
    if (!ReadReceivingHierarchies(own)) {
        return false;
    }
    clashes_.clear();
    for (auto& hierarchy : own) {
        if (clashingNames.contains(hierarchy.second)) {
            clashes_.push_back(std::move(hierarchy));
        }
    }
    return true;
}

// Each clash is deleted in a transaction of its own, so a failure does not bring back those
// deleted before it.
bool CVxlHierarchyCopier::DeleteRemainingClashes() {
    for (const auto& [hierarchyKey, name] : clashes_) {
        if (!DeleteHierarchy(hierarchyKey, receiving_.objKey)) {
            return false;
        }
    }
    clashes_.clear();
    return true;
}

// The name is empty until the lookup has run, so a call after LoadSourceHierarchies, or a second
// CopyTo, does not repeat it.
bool CVxlHierarchyCopier::CopyTo(const structVxlObject& source, CopiedHierarchyNames& copiedNames) {
    if (receiving_.name.IsEmpty() && !LoadOlapSourceTable()) {
        return false;
    }
    return CopyHierarchies(source, copiedNames);
}

bool CVxlHierarchyCopier::CopyHierarchies(const structVxlObject& source, CopiedHierarchyNames& copiedNames) {
    const auto set = ReadHierarchySet(source.objKey);
    if (!set) {
        return false;
    }
    for (int i = 1; i <= set->count; ++i) {
        const structVxlHierarchy& hierarchy = set->entries[i];
        // copiedNames is carried from source to source by the caller, so the first source to
        // supply a name wins and a later one does not overwrite it.
        if (copiedNames.contains(hierarchy.name)) {
            continue;
        }
        Outcome mapped;
        bool written = false;
        if (IsOlap()) {
            std::vector<int> attributes;
            mapped = MapOlapAttribute(source, hierarchy.links, attributes);
            written = mapped == Outcome::Found &&
                      InsertOlapHierarchy(hierarchy.hierarchyKey, hierarchy.name, hierarchy.description, attributes);
        } else {
            std::vector<std::pair<int, int>> columnPairs;
            mapped = MapColumn(source, hierarchy.links, columnPairs);
            written = mapped == Outcome::Found &&
                      WriteInPlaceOfClashes(hierarchy.name, kAddHierarchyMessage, [&](MetaStatement& statement) {
                          return InsertHierarchyRows(statement, receiving_.objKey, hierarchy.name,
                                                     hierarchy.description, columnPairs);
                      });
        }
        // NoMatch means that a linked column has no counterpart in the receiving object; that
        // hierarchy is skipped and the run goes on. With "Geo" mapped and "Time" not, Geo is
        // written, Time is left out and the result is true. A failed read or write stops the run,
        // but hierarchies already committed stay.
        if (mapped == Outcome::Failed || (mapped == Outcome::Found && !written)) {
            return false;
        }
        if (written) {
            copiedNames.insert(hierarchy.name);
        }
    }
    return true;
}

// Deletes the clashes of this name and runs write in the same transaction, so a failed write also
// brings back the hierarchy it was to replace.
bool CVxlHierarchyCopier::WriteInPlaceOfClashes(const CString& name, const CString& commitMessage,
                                                const std::function<bool(MetaStatement&)>& write) {
    const auto named = [&name](const std::pair<int, CString>& clash) { return clash.second.CompareNoCase(name) == 0; };
    const bool written = RunInTransaction(*meta_, commitMessage, [&](MetaStatement& statement) {
        for (const auto& clash : clashes_) {
            if (named(clash) && !DeleteHierarchyRows(statement, clash.first, receiving_.objKey)) {
                return false;
            }
        }
        // The deletes used the same statement; write must start on one that is reset before it
        // binds its own parameters.
        statement.Reset();
        return write(statement);
    });
    // Forgotten only after the transaction succeeded. Dropped earlier, a clash restored by a
    // rollback would be missed by DeleteRemainingClashes.
    if (written) {
        std::erase_if(clashes_, named);
    }
    return written;
}

bool CVxlHierarchyCopier::DeleteHierarchy(int hierarchyKey, int objectKey) {
    return RunInTransaction(*meta_, kDeleteMessage, [&](MetaStatement& statement) {
        return DeleteHierarchyRows(statement, hierarchyKey, objectKey);
    });
}

// Needs the caller's transaction, as it issues one DELETE per table: two for a plain dimension,
// three for an OLAP one, with the links or levels last. Hierarchy 12 of object 7 gives "WHERE
// hh_hie_key = 12 AND hh_obj_key = 7" on the header, so the same key under another object is not
// touched.
bool CVxlHierarchyCopier::DeleteHierarchyRows(MetaStatement& statement, int hierarchyKey, int objectKey) {
    std::vector<structVxlHierarchyTable> tables = tables_.headerTables;
    tables.push_back(tables_.dependentTable);
    for (const structVxlHierarchyTable& table : tables) {
        statement.Reset();
        CString sql;
        sql.Format("DELETE FROM %s%s WHERE %s = %d AND %s = %d%s", MetaSchema.GetString(), table.tableName.GetString(),
                   table.hierarchyKeyColumn.GetString(), hierarchyKey, table.objectKeyColumn.GetString(), objectKey,
                   MetaTerminator.GetString());
        if (!statement.Execute(sql, kDeleteMessage, FullMetaCheck)) {
            return false;
        }
    }
    return true;
}
