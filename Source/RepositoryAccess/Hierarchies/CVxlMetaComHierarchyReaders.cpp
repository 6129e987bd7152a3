// Hierarchy readers: the hierarchies of an object with their links, and the hierarchies of OLAP dimensions.
#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlHierarchy.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Opens the next entry of the set for the row's hierarchy; false, with lastError
// set, when the set is full: a further hierarchy never overwrites a read one.
bool StartHierarchy(CVxlMetaCom& meta, structVxlHierarchySet& set, int hierarchyKey, const CString& name,
                    const CString& description, const CString& tableSchema, const CString& tableName) {
    // Tested before the count goes up: 64 hierarchies fit, and the 65th is refused.
    if (set.count == structVxlHierarchySet::Capacity) {
        meta.lastError.Format("Object %d has more than %d hierarchies; they cannot be read.", set.objectKey,
                              structVxlHierarchySet::Capacity);
        return false;
    }
    // The count is raised first, so the first hierarchy lands in entry 1 and the last possible one
    // in entry 64, the array's final element.
    structVxlHierarchy& entry = set.entries[++set.count];
    // Clears what an earlier read into the same set left here, above all the old link count, which
    // AddLink would otherwise continue from.
    entry = structVxlHierarchy{};
    entry.hierarchyKey = hierarchyKey;
    entry.objectKey = set.objectKey;
    entry.name = name;
    entry.description = description;
    entry.tableSchema = tableSchema;
    entry.tableName = tableName;
    entry.links.hierarchyKey = hierarchyKey;
    entry.links.objectKey = set.objectKey;
    return true;
}

// Adds a link to the entry; false, with lastError set, when its slots are full.
bool AddLink(CVxlMetaCom& meta, structVxlHierarchy& entry, int childColumnKey, int parentColumnKey) {
    structVxlHierarchyLinks& links = entry.links;
    if (links.count == structVxlHierarchyLinks::Capacity) {
        meta.lastError.Format("Hierarchy %d of object %d has more than %d links; they cannot be read.",
                              entry.hierarchyKey, entry.objectKey, structVxlHierarchyLinks::Capacity);
        return false;
    }
    // As with the entries, slot 1 takes the first link. The child key comes before the parent key
    // here, following the member order of structVxlHierarchyLink.
    links.slots[++links.count] = {entry.hierarchyKey, entry.objectKey, childColumnKey, parentColumnKey};
    return true;
}

}  // namespace

// Reads the hierarchies of set.objectKey, which the caller fills in beforehand, from one joined
// select with a row per link. A change of hierarchy key opens a new entry and the rows that follow
// add their links to it. After false the set may hold only some of the hierarchies, so use it only
// on true.
bool CVxlMetaCom::GetHierarchyInfo(structVxlHierarchySet& set) {
    set.count = 0;
    if (set.objectKey == 0) {
        lastError = "Invalid Key passed to Get Hierarchy Info";
        return false;
    }
    CString sql;
    // The LEFT JOIN keeps a hierarchy that has no links. The ORDER BY is essential: it puts the
    // rows of one hierarchy next to each other, and without it the same hierarchy could be started
    // twice. The order of the links within a hierarchy is not fixed.
    sql.Format("SELECT hh_hie_key, hh_name, hh_description, hh_table_schema, hh_table_name, hl_child_col_key, "
               "hl_parent_col_key FROM %svx_hie_header LEFT JOIN %svx_hie_link ON hh_hie_key = hl_hie_key AND "
               "hh_obj_key = hl_obj_key WHERE hh_obj_key = %d ORDER BY hh_hie_key%s",
               MetaSchema.GetString(), MetaSchema.GetString(), set.objectKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn hierarchyKey, childColumnKey, parentColumnKey;
    StoredTextColumn name(StoredText::HierarchyName);
    StoredTextColumn description(StoredText::HierarchyDescription);
    // Cut, the table's schema or name would make the hierarchy of another table.
    StoredTextColumn tableSchema(StoredText::HierarchyTableSchema);
    StoredTextColumn tableName(StoredText::HierarchyTableName);
    statement.Bind(1, hierarchyKey);
    name.BindTo(statement, 2);
    description.BindTo(statement, 3);
    tableSchema.BindTo(statement, 4);
    tableName.BindTo(statement, 5);
    statement.Bind(6, childColumnKey);
    statement.Bind(7, parentColumnKey);
    // The key of the entry being filled. With row keys 7, 7, 9, the first row starts entry 1, the
    // second only adds a link to it, and the third starts entry 2.
    int currentKey = 0;
    bool complete = true;
    const bool read = ReadRows(statement, sql, "Attempt to find meta hierarchies has failed!\n",
                               "Attempt to read meta hierarchies has failed!\n", [&] {
                                   // The callback cannot end the loop, so rows after a refusal are
                                   // passed over; this keeps a later row from replacing the first
                                   // reason.
                                   if (!complete) {
                                       return;
                                   }
                                   if (hierarchyKey.Value() != currentKey) {
                                       CString nameRead, descriptionRead, schemaRead, tableRead, owner;
                                       owner.Format(" of hierarchy %d", hierarchyKey.Value());
                                       // The texts are read before StartHierarchy runs, and the &&
                                       // stops at a refusal, so a hierarchy with a text that
                                       // cannot be read whole never takes up an entry.
                                       complete =
                                           !ReportRefusal(*this,
                                                          ReadStoredTexts(
                                                              {{name, nameRead, "Name" + owner},
                                                               {description, descriptionRead, "Description" + owner},
                                                               {tableSchema, schemaRead, "Table schema" + owner},
                                                               {tableName, tableRead, "Table name" + owner}})) &&
                                           StartHierarchy(*this, set, hierarchyKey.Value(), nameRead,
                                                          descriptionRead, schemaRead, tableRead);
                                       currentKey = hierarchyKey.Value();
                                   }
                                   // A link needs both column keys. The test of complete matters
                                   // too: if StartHierarchy refused this row, set.count still
                                   // points at the previous hierarchy, which would receive a link
                                   // that is not its own.
                                   if (complete && childColumnKey.Value() != 0 && parentColumnKey.Value() != 0) {
                                       complete = AddLink(*this, set.entries[set.count], childColumnKey.Value(),
                                                          parentColumnKey.Value());
                                   }
                               });
    // The rows can all be fetched without an SQL error while the callback refused one of them, so
    // both results count.
    return read && complete;
}

// Lists the hierarchies of one OLAP dimension, or of all of them when objectKey is 0 or negative.
// The vector is replaced, not added to, and is meaningful only when the result is true.
bool CVxlMetaCom::GetOlapDimensionHierarchies(int objectKey, std::vector<structVxlOlapHierarchy>& hierarchies) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    // The outer join keeps a hierarchy whose vx_olap_dim row is missing. The order of the selected
    // columns must match the bind positions 1 to 7 below.
    sql.Format("SELECT odh_hie_name, odh_description, od_src_dim_key, od_dim_name, odh_hie_key, odh_obj_key, "
               "odh_as_hie_name\nFROM %svx_olap_dim_hie\nLEFT OUTER JOIN %svx_olap_dim ON odh_obj_key = od_obj_key\n",
               MetaSchema.GetString(), MetaSchema.GetString());
    if (objectKey > 0) {
        sql.AppendFormat("WHERE odh_obj_key = %d\n", objectKey);
    }
    sql.AppendFormat("ORDER BY odh_obj_key, odh_hie_name, odh_hie_key%s", MetaTerminator.GetString());
    StoredTextColumn name(StoredText::OlapHierarchyName);
    StoredTextColumn description(StoredText::OlapHierarchyDescription);
    IntColumn sourceDimensionKey, hierarchyKey, dimensionKey;
    StoredTextColumn dimensionName(StoredText::OlapDimensionName);
    StoredTextColumn alternateName(StoredText::OlapHierarchyAlternateName);
    name.BindTo(statement, 1);
    description.BindTo(statement, 2);
    statement.Bind(3, sourceDimensionKey);
    dimensionName.BindTo(statement, 4);
    statement.Bind(5, hierarchyKey);
    statement.Bind(6, dimensionKey);
    alternateName.BindTo(statement, 7);
    hierarchies.clear();
    // A name cut at its column's width would name another hierarchy: the whole
    // list is refused instead.
    CString refusal;
    const bool read = ReadRows(
        statement, sql, "Unable to select OLAP dimension hierarchies", "Unable to select OLAP dimension hierarchies\n",
        [&] {
            // An empty refusal means no fault so far; once one is found, the remaining rows are
            // fetched but not kept.
            if (!refusal.IsEmpty()) {
                return;
            }
            structVxlOlapHierarchy hierarchy;
            hierarchy.hierarchyKey = hierarchyKey.Value();
            hierarchy.objectKey = dimensionKey.Value();
            hierarchy.sourceDimensionKey = sourceDimensionKey.Value();
            const auto what = [&](const char* text) {
                CString described;
                described.Format("The %s of OLAP hierarchy %d", text, hierarchyKey.Value());
                return described;
            };
            // The braced list is evaluated from left to right, so all four texts are read before
            // the loop body runs. If both the name and the description are refused, the one
            // reported is the name's.
            for (const CString& found :
                 {name.Read(hierarchy.name, what("name")),
                  dimensionName.Read(hierarchy.dimensionName, what("dimension name")),
                  alternateName.Read(hierarchy.alternateName, what("alternate name")),
                  description.Read(hierarchy.description, what("description"))}) {
                if (refusal.IsEmpty()) {
                    refusal = found;
                }
            }
            hierarchies.push_back(hierarchy);
        },
        FullMetaCheck);
    if (!read) {
        return false;
    }
    if (ReportRefusal(*this, refusal)) {
        hierarchies.clear();
        return false;
    }
    return true;
}
