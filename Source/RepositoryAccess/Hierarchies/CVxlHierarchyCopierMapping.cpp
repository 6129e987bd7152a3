// The hierarchy copier's translation of a source hierarchy's column links into the receiving object's columns or attributes.
#include <algorithm>

#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/VxlHierarchy.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

// Translates a source hierarchy's links, which hold column keys of the source, into keys of the
// receiving object. Names are the bridge: ReadLinkNames turns a link's two keys into column names,
// MapLinks looks each name up in the receiving object, and a callback stores the resulting keys.
// MapColumn keeps them as parent and child pairs, while MapOlapAttribute merges them into one list
// of levels from top to bottom.
constexpr const char* kCopyMessage = "Unable to copy a hierarchy";

// Puts a link's parent and child attribute into the level order: a known child
// gets its parent just above it, a known parent its child just below it.
void PlaceLevels(std::vector<int>& levels, int parent, int child) {
    const auto parentAt = std::find(levels.begin(), levels.end(), parent);
    const auto childAt = std::find(levels.begin(), levels.end(), child);
    const bool hasParent = parentAt != levels.end();
    const bool hasChild = childAt != levels.end();
    // Both are already placed, so the link adds no level and moves none.
    if (hasParent && hasChild) {
        return;
    }
    // The links 1-3 and then 1-2 give [1, 3], then [1, 2, 3], as 2 goes in straight after its
    // parent. Each branch makes one insert from an iterator found beforehand, since inserting may
    // invalidate the iterators.
    if (hasChild) {
        levels.insert(childAt, parent);
    } else if (hasParent) {
        levels.insert(parentAt + 1, child);
    } else {
        levels.push_back(parent);
        levels.push_back(child);
    }
}

}  // namespace

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::ReadLinkNames(const structVxlObject& source,
                                                                const structVxlHierarchyLink& link,
                                                                CString& parentName, CString& childName) {
    // Looks up the parent first, then the child, and stops at the first that is not found, so
    // childName may still be empty unless the outcome is Found.
    for (auto [columnKey, name] : {std::pair{link.parentColumnKey, &parentName}, {link.childColumnKey, &childName}}) {
        CString sql;
        sql.Format("SELECT vx_ZA_col_name FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d AND vx_ZA_col_key = %d",
                   link.objectKey, columnKey);
        sql = ReplaceMetaTablePlaceholders(sql, source.objType, "COLUMN");
        CString owner;
        owner.Format("column %d of object %d", columnKey, link.objectKey);
        const Outcome outcome = SelectTexts(sql, kCopyMessage, {}, {&StoredText::ColumnName}, {name}, owner);
        if (outcome != Outcome::Found) {
            return outcome;
        }
    }
    return Outcome::Found;
}

// targetSql must select one integer and take one parameter, the column name; it runs twice per
// link. The first name without a match ends the mapping, although place may already have run for
// earlier links, so callers use the result only on Found. No links at all also counts as Found.
CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::MapLinks(
    const structVxlObject& source, const structVxlHierarchyLinks& links, const CString& targetSql,
    const std::function<void(int parentKey, int childKey)>& place) {
    for (int i = 1; i <= links.count; ++i) {
        CString parentName, childName;
        int parentKey = 0, childKey = 0;
        Outcome outcome = ReadLinkNames(source, links.slots[i], parentName, childName);
        if (outcome == Outcome::Found) {
            outcome = SelectInts(targetSql, kCopyMessage, {parentName}, {&parentKey});
        }
        if (outcome == Outcome::Found) {
            outcome = SelectInts(targetSql, kCopyMessage, {childName}, {&childKey});
        }
        if (outcome != Outcome::Found) {
            return outcome;
        }
        place(parentKey, childKey);
    }
    return Outcome::Found;
}

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::MapColumn(const structVxlObject& source,
                                                           const structVxlHierarchyLinks& links,
                                                           std::vector<std::pair<int, int>>& columnPairs) {
    columnPairs.clear();
    columnPairs.reserve(links.count);
    CString sql;
    // Matches on the source column recorded for the receiving column, not on its own name: if
    // column 9 was filled from CITY, a link on CITY maps to 9 whatever column 9 is called.
    sql.Format("SELECT vx_ZA_col_key FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d AND vx_ZA_src_column = ?",
               receiving_.objKey);
    sql = ReplaceMetaTablePlaceholders(sql, receiving_.objType, "COLUMN");
    return MapLinks(source, links, sql,
                    [&](int parentKey, int childKey) { columnPairs.emplace_back(parentKey, childKey); });
}

CVxlHierarchyCopier::Outcome CVxlHierarchyCopier::MapOlapAttribute(const structVxlObject& source,
                                                                  const structVxlHierarchyLinks& links,
                                                                  std::vector<int>& attributes) {
    attributes.clear();
    CString sql;
    // Attributes are matched by their own name, cast to varchar for the comparison with the bound
    // text.
    sql.Format("SELECT oda_att_key FROM %svx_olap_dim_att WHERE oda_obj_key = %d AND %s = ?",
               MetaSchema.GetString(), receiving_.objKey,
               CastToVarchar("oda_att_name", MetaDatabaseType, ColumnWidth::LongText).GetString());
    return MapLinks(source, links, sql,
                    [&](int parentKey, int childKey) { PlaceLevels(attributes, parentKey, childKey); });
}
