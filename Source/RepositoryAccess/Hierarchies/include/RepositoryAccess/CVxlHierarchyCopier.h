// CVxlHierarchyCopier: gives a dimension or an OLAP dimension the hierarchies of the tables it is built from.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/VxlHierarchy.h"
#include "_COMMON/VxlObject.h"

class CVxlMetaCom;
class MetaStatement;
struct StoredTextField;

// One repository table a hierarchy is deleted from, with its key columns.
struct structVxlHierarchyTable {
    CString tableName;  // without the schema prefix
    CString hierarchyKeyColumn;
    CString objectKeyColumn;
};

// The header tables (deleted from in order) and the dependent table of a copier.
struct structVxlHierarchyTables {
    std::vector<structVxlHierarchyTable> headerTables;
    structVxlHierarchyTable dependentTable;
};

// Orders and compares texts ignoring letter case.
struct NoCaseLess {
    bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
};

using HierarchySourceTables = std::set<CString, NoCaseLess>;
using CopiedHierarchyNames = std::set<CString>;

// Every operation stops at its first failure and returns false (or Failed) with
// the reason in the repository access's lastError (SQL failures also as an error
// row). Each hierarchy is written in one transaction of its own, together with
// the deletion of the receiving object's hierarchies it replaces, so a failure
// never leaves the receiving object without the hierarchy it had; hierarchies
// written before a failure stay.
class CVxlHierarchyCopier {
public:
    // The outcome of a single-row select, and of translating the links of a hierarchy.
    enum class Outcome { Failed = 0, Found = 1, NoMatch = 2 };

    static std::unique_ptr<CVxlHierarchyCopier> CreateForDimension(CVxlMetaCom* meta, int objectKey);
    static std::unique_ptr<CVxlHierarchyCopier> CreateForOlapDimension(CVxlMetaCom* meta, int objectKey);
    CVxlHierarchyCopier(CVxlMetaCom* meta, int objectKey, structVxlHierarchyTables tables);

    // Reads the receiving object and the names of its source tables: the OLAP
    // dimension's od_source_table, or every other column's source table but its
    // own name. False when the object, its OLAP row or its columns cannot be read.
    bool LoadOlapSourceTable();
    // Finds the receiving object's hierarchies whose names (ignoring letter case) a
    // source table's hierarchy also has: the clashes, each deleted in the
    // transaction that writes a hierarchy of its name, the rest by
    // DeleteRemainingClashes. False when a source table is not an object or a read
    // fails; nothing is deleted here.
    bool LoadSourceHierarchies();
    // Deletes the clashes no copied hierarchy replaced, once every source table was
    // copied. False at the first failed delete.
    bool DeleteRemainingClashes();
    // Copies the source object's hierarchies whose names are not in copiedNames yet,
    // and adds the names it copied; a hierarchy a link of which has no counterpart
    // in the receiving object is skipped. False on a failed read or write.
    bool CopyTo(const structVxlObject& source, CopiedHierarchyNames& copiedNames);
    bool CopyHierarchies(const structVxlObject& source, CopiedHierarchyNames& copiedNames);

    // The receiving object's (parent, child) column keys of each link, matched by
    // the source column's name. NoMatch when a name has no counterpart.
    Outcome MapColumn(const structVxlObject& source, const structVxlHierarchyLinks& links,
                      std::vector<std::pair<int, int>>& columnPairs);
    // The receiving OLAP dimension's attributes of the links' columns, matched by
    // name, in level order. NoMatch when a name has no attribute.
    Outcome MapOlapAttribute(const structVxlObject& source, const structVxlHierarchyLinks& links,
                             std::vector<int>& attributes);
    // Writes the OLAP hierarchy, its link to the first cube that uses the dimension
    // and one level per attribute in place of the clashes of its name, all together
    // or not at all.
    bool InsertOlapHierarchy(int sourceHierarchyKey, const CString& name, const CString& description,
                             const std::vector<int>& attributes);
    // Deletes the hierarchy from every table of the copier, together or not at all.
    bool DeleteHierarchy(int hierarchyKey, int objectKey);

    const structVxlObject& ReceivingObject() const { return receiving_; }
    const HierarchySourceTables& SourceTables() const { return sourceTables_; }

private:
    bool IsOlap() const;
    // The object's hierarchies, or null after a failed read.
    std::unique_ptr<structVxlHierarchySet> ReadHierarchySet(int objectKey);
    // The receiving object's hierarchies as (key, name).
    bool ReadReceivingHierarchies(std::vector<std::pair<int, CString>>& hierarchies);
    // The names of the link's parent and child column in the source object.
    Outcome ReadLinkNames(const structVxlObject& source, const structVxlHierarchyLink& link, CString& parentName,
                          CString& childName);
    // Matches both names of each link with targetSql (the name bound to its one
    // marker) and hands the two keys to place, link by link.
    Outcome MapLinks(const structVxlObject& source, const structVxlHierarchyLinks& links, const CString& targetSql,
                     const std::function<void(int parentKey, int childKey)>& place);

    // Runs write in one transaction after deleting the clashes named like name
    // (ignoring letter case); they are forgotten once the transaction committed.
    bool WriteInPlaceOfClashes(const CString& name, const CString& commitMessage,
                               const std::function<bool(MetaStatement&)>& write);
    // The hierarchy's rows in every table of the copier, deleted on statement.
    bool DeleteHierarchyRows(MetaStatement& statement, int hierarchyKey, int objectKey);

    // Single-row selects: texts are bound to the "?" markers in order, the
    // terminator is appended. Found with the values copied out, NoMatch without a
    // row, Failed after a failed check or when a selected value is NULL.
    Outcome SelectInts(const CString& sql, const CString& errorText, const std::vector<CString>& parameters,
                       const std::vector<int*>& values);
    // The texts of the first row, each read whole by the rule of its declared
    // field or refused (Failed, lastError "<table>.<column> of <owner> is too
    // long; ..."): a name cut at its width would be looked up as another.
    Outcome SelectTexts(const CString& sql, const CString& errorText, const std::vector<CString>& parameters,
                        const std::vector<const StoredTextField*>& fields, const std::vector<CString*>& values,
                        const CString& owner);

    CVxlMetaCom* meta_;
    structVxlObject receiving_;
    structVxlHierarchyTables tables_;
    HierarchySourceTables sourceTables_;
    std::vector<std::pair<int, CString>> clashes_;  // (key, name) of receiving hierarchies to replace
};
