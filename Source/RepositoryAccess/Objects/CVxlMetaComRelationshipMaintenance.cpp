// Relationships created and tested for a twin, and the small writers and tests of object settings and connections.
#include <algorithm>

#include "GeneratedKey.h"
#include "MetaChecks.h"
#include "RowLock.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "TransactionalWrite.h"
#include "WrittenTexts.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

constexpr const char* kCreateMessage = "Attempt to create meta relationship has failed!\n";
constexpr MetaCheck kNative100Check{.ignoreNative100 = true};

// Runs one statement under check; false after a failure the check reported.
bool RunWrite(CVxlMetaCom& meta, const CString& sql, const CString& message, const MetaCheck& check) {
    MetaStatement statement(meta);
    // Nothing is executed on a statement that was not acquired; that case ends in false like a
    // failed execution.
    return statement.Acquired() && statement.Execute(sql, message, check);
}

// "(parent object and column, child object and column)" of one join, as the query sees it.
CString JoinMatch(int parentObject, int parentColumn, int childObject, int childColumn) {
    CString match;
    // The test reaches its columns through the alias tj, so it fits only a query that gives its
    // source that name, as RelationshipExists does.
    match.Format("(tj.tj_parent_obj_key=%d AND tj.tj_parent_col_key=%d AND tj.tj_child_obj_key=%d AND "
                 "tj.tj_child_col_key=%d)",
                 parentObject, parentColumn, childObject, childColumn);
    return match;
}

// Why the names of relationship cannot be stored as they stand, by the rule their
// readers apply; empty when they can.
CString UnwritableRelationshipRefusal(const structVxlRelationship& relationship) {
    CString refusal =
        StoredTextRefusal(StoredText::RelationshipParentTable, relationship.parentTable, "Relationship parent table");
    if (refusal.IsEmpty()) {
        refusal =
            StoredTextRefusal(StoredText::RelationshipChildTable, relationship.childTable, "Relationship child table");
    }
    int part = 0;
    for (const structVxlRelationshipJoin& join : relationship.joins) {
        // One test at the head of the loop covers both a refused table name and a refusal from the
        // join before, so the first refusal found is the one returned.
        if (!refusal.IsEmpty()) {
            break;
        }
        // Parts count from 1, as tj_part does when CreateRelationship writes the same joins, so a
        // refusal names the part number the row would have had.
        ++part;
        CString parentField, childField;
        parentField.Format("Relationship parent column %d", part);
        childField.Format("Relationship child column %d", part);
        refusal = StoredTextRefusal(StoredText::RelationshipParentColumn, join.parentColumn, parentField);
        if (refusal.IsEmpty()) {
            refusal = StoredTextRefusal(StoredText::RelationshipChildColumn, join.childColumn, childField);
        }
    }
    return refusal;
}

// Locks the rows of the relationship's objects, lower key first, as a rename of
// one of their columns locks its object's row: a join is then created before the
// rename, which renames it too, or after it, when the column's new name is seen.
bool LockRelationshipObjects(MetaStatement& statement, const structVxlRelationship& relationship) {
    // The fixed order keeps two writers from waiting on each other: a relationship from object 9
    // to object 4 and one from 4 to 9 both lock 4 first and then 9.
    const int first = std::min(relationship.parentObjectKey, relationship.childObjectKey);
    const int second = std::max(relationship.parentObjectKey, relationship.childObjectKey);
    bool found = false;
    // A relationship of an object with itself has a single row to lock, so the second lock is left
    // out. When the first lock fails, the second is not tried.
    return LockRow(statement, "vx_obj_object", "oo_obj_key", first, found, kCreateMessage) &&
           (second == first || LockRow(statement, "vx_obj_object", "oo_obj_key", second, found, kCreateMessage));
}

// The type of the object of key, as the repository holds it; 0 when it has no row.
bool ReadObjectType(MetaStatement& statement, int key, int& type) {
    CString sql;
    sql.Format("SELECT oo_type_key FROM %svx_obj_object WHERE oo_obj_key = %d%s", MetaSchema.GetString(), key,
               MetaTerminator.GetString());
    IntColumn typeColumn;
    statement.Bind(1, typeColumn);
    const FetchResult fetched = ReadFirstRow(statement, sql, kCreateMessage, kCreateMessage);
    if (fetched == FetchResult::Failed) {
        return false;
    }
    // A row with a null type gives 0 just as a missing row does, and JoinNamesItsColumn takes 0 as
    // an object whose columns cannot be looked up.
    type = fetched == FetchResult::Row && !typeColumn.IsNull() ? typeColumn.Value() : 0;
    // The statement is the caller's and serves the next query too, so it is reset once the value
    // has been copied out.
    statement.Reset();
    return true;
}

// False, with lastError telling why, when the column of columnKey of the object
// is named otherwise than name: a join under a name its column no longer has
// would point at nothing. A column the repository does not hold is not looked at.
bool JoinNamesItsColumn(MetaStatement& statement, int objectKey, int columnKey, const CString& name) {
    // Without a positive key for both the object and the column there is no stored name to compare
    // with, and the join passes.
    if (objectKey <= 0 || columnKey <= 0) {
        return true;
    }
    int type = 0;
    if (!ReadObjectType(statement, objectKey, type)) {
        return false;
    }
    CString sql;
    sql.Format("SELECT vx_ZA_col_name FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d AND vx_ZA_col_key = %d", objectKey,
               columnKey);
    // The query is written with placeholders and gets its table and column names from the object's
    // type. Text that still holds vx_Z afterwards has not been resolved and cannot be run, so the
    // test below lets the join pass instead.
    sql = ReplaceMetaTablePlaceholders(sql, type, "COLUMN");
    if (type <= 0 || sql.Find("vx_Z") >= 0) {
        return true;
    }
    StoredTextColumn stored(StoredText::ColumnName);
    stored.BindTo(statement, 1);
    const FetchResult fetched = ReadFirstRow(statement, sql + MetaTerminator, kCreateMessage, kCreateMessage);
    if (fetched == FetchResult::Failed) {
        return false;
    }
    CString current;
    CString what;
    what.Format("The name of column %d of object %d", columnKey, objectKey);
    // The name is read only when a row was fetched; without a row the refusal stays empty and the
    // column counts as one the repository does not hold.
    const CString refusal = fetched == FetchResult::Row ? stored.Read(current, what) : CString();
    // The reset comes before the outcome is judged, so after a passed check the statement is ready
    // for the next name or for the first INSERT.
    statement.Reset();
    if (ReportRefusal(statement.Meta(), refusal)) {
        return false;
    }
    // Case is ignored, so a stored CUSTOMER_ID agrees with customer_id. A missing row or a null
    // name passes; only a name that is present and different stops the relationship.
    if (fetched == FetchResult::Row && !stored.IsNull() && current.CompareNoCase(name) != 0) {
        statement.Meta().lastError.Format("Column %d of object %d is named %s, not %s; the relationship was not "
                                          "created.",
                                          columnKey, objectKey, current.GetString(), name.GetString());
        return false;
    }
    return true;
}

}  // namespace

bool CVxlMetaCom::CreateRelationship(const structVxlRelationship& relationship) {
    // The names are judged before the transaction is opened, so a refused one takes no lock and
    // writes no row.
    if (ReportRefusal(*this, UnwritableRelationshipRefusal(relationship))) {
        return false;
    }
    // The joins are one relationship only together: a half-written one would be read as another.
    return RunInTransaction(*this, kCreateMessage, [&](MetaStatement& statement) {
        // The locks must come before the names are read; otherwise a column could be renamed
        // between its check and the INSERT that stores its name.
        if (!LockRelationshipObjects(statement, relationship)) {
            return false;
        }
        // The joins are checked in a pass of their own, so a wrong name in the third join is found
        // before the first row is inserted.
        for (const structVxlRelationshipJoin& join : relationship.joins) {
            if (!JoinNamesItsColumn(statement, relationship.parentObjectKey, join.parentColumnKey, join.parentColumn) ||
                !JoinNamesItsColumn(statement, relationship.childObjectKey, join.childColumnKey, join.childColumn)) {
                return false;
            }
        }
        CString columns, values;
        // Both texts are pasted directly in front of the fixed columns and values, so each must be
        // empty or end in its own comma. They do not depend on the join and are built once for all
        // the INSERTs.
        AppendGeneratedKeyColumn({"tj_join_key", "vx_table_join_seq"}, columns, values);
        const int joinCount = static_cast<int>(relationship.joins.size());
        int part = 0;
        for (const structVxlRelationshipJoin& join : relationship.joins) {
            // GetRelationshipQuery finds the rows of a relationship by counting back from its last
            // one. With three joins under keys 101 to 103, the last has part 3 of 3, and 103-3+1
            // gives 101. The rows therefore go in by rising part, need keys that rise by one, and
            // all carry the same tj_max_part.
            ++part;
            CString sql;
            sql.Format("INSERT INTO %svx_table_joins (%stj_parent_obj_type, tj_parent_obj_key, tj_parent_col_key, "
                       "tj_child_obj_type, tj_child_obj_key, tj_child_col_key, tj_join_type, tj_part, tj_max_part, "
                       "tj_priority, tj_parent_table, tj_parent_column, tj_child_table, tj_child_column, tj_options) "
                       "VALUES (%s%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,?,?,?,?,NULL)%s",
                       MetaSchema.GetString(), columns.GetString(), values.GetString(),
                       relationship.parentObjectType, relationship.parentObjectKey, join.parentColumnKey,
                       relationship.childObjectType, relationship.childObjectKey, join.childColumnKey,
                       relationship.joinType, part, joinCount, relationship.priority ? 1 : 0,
                       MetaTerminator.GetString());
            // The four texts fill the question marks in the order of the column list: parent
            // table, parent column, child table, child column. As they are bound and not written
            // into the SQL, a quote in a name does not end a literal.
            statement.BindTexts({relationship.parentTable, join.parentColumn, relationship.childTable,
                                 join.childColumn});
            if (!statement.Execute(sql, kCreateMessage)) {
                return false;
            }
            // The next round binds the texts of its own join, so the statement is reset between
            // two INSERTs.
            statement.Reset();
        }
        return true;
    });
}

// Counts, for each stored relationship, how many of its rows match one of the given joins, and
// then compares that number with two totals. The relationship must bring at least one join, as the
// joins alone fill the bracketed condition. On failure exists stays false, so the return value has
// to be looked at first.
bool CVxlMetaCom::RelationshipExists(const structVxlRelationship& relationship, bool& exists) {
    exists = false;
    const CString relationships = GetRelationshipQuery();
    CString inner;
    inner.Format("SELECT tj.tj_relationship_key, COUNT(*) tj_matching_joins FROM (%s) tj WHERE",
                 relationships.GetString());
    // A relationship already stored would match itself, so its own key is left out; key 0 stands
    // for one that has no key yet and excludes nothing.
    if (relationship.relationshipKey != 0) {
        inner.AppendFormat(" tj.tj_relationship_key<>%d AND", relationship.relationshipKey);
    }
    CString matches;
    for (const structVxlRelationshipJoin& join : relationship.joins) {
        if (!matches.IsEmpty()) {
            matches += " OR ";
        }
        // The same pair seen from either side counts.
        matches += JoinMatch(relationship.parentObjectKey, join.parentColumnKey, relationship.childObjectKey,
                             join.childColumnKey) +
                   " OR " +
                   JoinMatch(relationship.childObjectKey, join.childColumnKey, relationship.parentObjectKey,
                             join.parentColumnKey);
    }
    // The brackets hold the OR chain together; without them the exclusion of the own key would
    // apply to the first alternative only.
    inner.AppendFormat(" (%s) GROUP BY tj.tj_relationship_key", matches.GetString());
    CString sql;
    // A relationship counts when it holds all the given joins or when all its own joins are among
    // them. Given two joins, a stored one with three rows that include both matches by 2=2, and
    // one with a single matching row by 1=1. One with two rows of which one matches fails, as 1 is
    // neither total. The second total comes from the unfiltered query, since the inner one has
    // already dropped the rows that do not match.
    sql.Format("SELECT COUNT(*) FROM (%s) tj1 WHERE tj1.tj_matching_joins=%d OR tj1.tj_matching_joins=(SELECT "
               "COUNT(*) FROM (%s) tj2 WHERE tj1.tj_relationship_key=tj2.tj_relationship_key)%s",
               inner.GetString(), static_cast<int>(relationship.joins.size()), relationships.GetString(),
               MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn count;
    statement.Bind(1, count);
    if (!ReadRows(statement, sql, "Attempt to find meta relationships has failed!\n",
                  "Attempt to read meta relationships has failed!\n", [&] { exists = count.Value() != 0; })) {
        return false;
    }
    return true;
}

bool CVxlMetaCom::DeleteObjectUiConfigReferences(int objectKey) {
    CString sql;
    // Only the rows of type 'N' go; attributes of the object under another ta_type stay.
    sql.Format("DELETE FROM %svx_table_attributes WHERE ta_obj_key = %d AND ta_type = 'N'%s", MetaSchema.GetString(),
               objectKey, MetaTerminator.GetString());
    return RunWrite(*this, sql, "Attempt to delete Table Attributes has failed!\n", FullMetaCheck);
}

bool CVxlMetaCom::DisableOtherIndexes(int objectKey, int keepIndexKey) {
    CString sql;
    sql.Format("UPDATE   %svx_index_header SET ih_active = 'N' WHERE  ih_obj_key = %d ", MetaSchema.GetString(),
               objectKey);
    // Key 0 means that no index is kept, and the statement then disables all the indexes of the
    // object. The text before ends in a space so that this condition or the terminator can follow.
    if (keepIndexKey != 0) {
        sql.AppendFormat("AND  ih_index_key <> %d ", keepIndexKey);
    }
    return RunWrite(*this, sql + MetaTerminator, "Attempt to disable indexes has failed!\n", kNative100Check);
}

bool CVxlMetaCom::IsThereAnyHadoopConnection() {
    CString sql;
    // A database or ODBC connection counts only when its database type is DbHive, while a
    // connection of the Hadoop type counts whatever its database type.
    sql.Format("SELECT 1 FROM %svx_dbc_connect  WHERE (dc_type IN ('%s', '%s') AND dc_db_type_ind = %d)     OR "
               "dc_type = '%s'%s",
               MetaSchema.GetString(), ConnectionTypeCode(ConnDatabase).GetString(),
               ConnectionTypeCode(ConnOdbc).GetString(), static_cast<int>(DbHive),
               ConnectionTypeCode(ConnHadoop).GetString(), MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn one;
    statement.Bind(1, one);
    const char* const message = "Attempt to find connections has failed!\n";
    // Only the presence of a first row matters, not its value. False stands for no such connection
    // as well as for a query that failed.
    return ReadFirstRow(statement, sql, message, message, kNative100Check) == FetchResult::Row;
}
