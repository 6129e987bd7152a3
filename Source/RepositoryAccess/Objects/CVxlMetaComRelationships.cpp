// Relationships: the column pairs of vx_table_joins grouped, read, updated and deleted.
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr const char* kFindMessage = "Attempt to find meta relationships has failed!\n";
constexpr const char* kReadMessage = "Attempt to read meta relationships has failed!\n";
constexpr const char* kUpdateMessage = "Attempt to update meta relationship has failed!\n";
constexpr const char* kRemoveMessage = "Attempt to remove meta relationship has failed!\n";
// Set directly as lastError where a query ran well but found no row of the relationship, a case in
// which no database error is there to report.
constexpr const char* kMissingMessage = "Specified meta relationship does not exist!\n";

// Join type codes that swap when a relationship is read the other way round.
constexpr int kJoinTypeLeft = 1;
// A join type other than these two is stored as given, reversed or not.
constexpr int kJoinTypeRight = 3;

// The columns after the relationship key and the flags: both objects, then the join.
constexpr const char* kRelationshipColumns =
    " tj.tj_parent_obj_type, tj.tj_parent_obj_key, tj.tj_child_obj_type, tj.tj_child_obj_key, tj.tj_parent_table, "
    "tj.tj_child_table, tj.tj_join_key, tj.tj_parent_col_key, tj.tj_child_col_key, tj.tj_parent_column, "
    "tj.tj_child_column";

// Join type, priority and the relationship columns, bound from column first on.
// The names are had whole or not at all: a join generated from a cut name would
// join another table or column.
struct RelationshipRow {
    // The first six columns and the two table names are the same for a whole relationship, while
    // the join key, the column keys and the column names belong to one join. AddTo treats the two
    // groups differently.
    IntColumn joinType, priority, parentType, parentKey, childType, childKey;
    StoredTextColumn parentTable{StoredText::RelationshipParentTable};
    StoredTextColumn childTable{StoredText::RelationshipChildTable};
    IntColumn joinKey, parentColumnKey, childColumnKey;
    StoredTextColumn parentColumn{StoredText::RelationshipParentColumn};
    StoredTextColumn childColumn{StoredText::RelationshipChildColumn};

    // The positions follow the SELECT lists: join type, priority, then the eleven of
    // kRelationshipColumns, so a change there must be made here too. GetRelationships starts at 2,
    // behind the relationship key, and finds the join key in column 10; GetRelationship starts at
    // 1 and finds it in column 9. The row must live as long as rows are being fetched into it.
    void BindTo(MetaStatement& statement, int first) {
        statement.Bind(first, joinType);
        statement.Bind(first + 1, priority);
        statement.Bind(first + 2, parentType);
        statement.Bind(first + 3, parentKey);
        statement.Bind(first + 4, childType);
        statement.Bind(first + 5, childKey);
        parentTable.BindTo(statement, first + 6);
        childTable.BindTo(statement, first + 7);
        statement.Bind(first + 8, joinKey);
        statement.Bind(first + 9, parentColumnKey);
        statement.Bind(first + 10, childColumnKey);
        parentColumn.BindTo(statement, first + 11);
        childColumn.BindTo(statement, first + 12);
    }

    // The first row of a relationship sets what all its rows share; every row adds
    // its join. Empty, or the refusal of the first name that cannot be had whole,
    // when relationship is left as it was.
    CString AddTo(structVxlRelationship& relationship) const {
        // The names go into local texts first, so that nothing reaches the relationship until all
        // four have been read whole.
        CString tables[2], columns[2];
        const auto what = [this](const char* name) {
            CString text;
            text.Format("The %s of relationship join %d", name, joinKey.Value());
            return text;
        };
        // All four names are read while the list is built, in the order written; the loop then
        // returns the first refusal among them.
        for (const CString& refusal :
             {parentTable.Read(tables[0], what("parent table")), childTable.Read(tables[1], what("child table")),
              parentColumn.Read(columns[0], what("parent column")), childColumn.Read(columns[1], what("child column"))}) {
            if (!refusal.IsEmpty()) {
                return refusal;
            }
        }
        // An empty join list is the sign of the first row, so the caller must start each
        // relationship from EmptyRelationship.
        if (relationship.joins.empty()) {
            relationship.joinType = joinType.Value();
            relationship.priority = priority.Value() != 0;
            relationship.parentObjectType = parentType.Value();
            relationship.parentObjectKey = parentKey.Value();
            relationship.childObjectType = childType.Value();
            relationship.childObjectKey = childKey.Value();
            relationship.parentTable = tables[0];
            relationship.childTable = tables[1];
        }
        // Joins are kept in the order the rows arrive, which both queries set by tj_join_key.
        relationship.joins.push_back(
            {joinKey.Value(), parentColumnKey.Value(), childColumnKey.Value(), columns[0], columns[1]});
        return CString();
    }
};

structVxlRelationship EmptyRelationship(int relationshipKey) {
    // The join list starts empty, which is what AddTo relies on to recognise the first row.
    structVxlRelationship relationship;
    relationship.relationshipKey = relationshipKey;
    return relationship;
}

// "tj_join_key=k1 OR tj_join_key=k2 ..." over the keys in order.
CString JoinKeyCondition(const std::vector<int>& joinKeys) {
    // Keys 4 and 7 give "tj_join_key=4 OR tj_join_key=7", and no keys give an empty text, which
    // the callers rule out beforehand. The chain has no brackets of its own, so it must stand
    // alone after WHERE or be bracketed before another condition is added with AND.
    CString condition;
    for (const int key : joinKeys) {
        if (!condition.IsEmpty()) {
            condition += " OR ";
        }
        condition.AppendFormat("tj_join_key=%d", key);
    }
    return condition;
}

// The join keys that sql selects, in its order.
bool ReadJoinKeys(CVxlMetaCom& meta, const CString& sql, std::vector<int>& joinKeys) {
    // Keys are appended, so the callers empty the list first. After a failure it may hold the keys
    // read up to then.
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn joinKey;
    statement.Bind(1, joinKey);
    return ReadRows(statement, sql, kFindMessage, kReadMessage, [&] { joinKeys.push_back(joinKey.Value()); });
}

// Runs one statement that changes rows; false after a failure the check reported.
bool RunRelationshipWrite(CVxlMetaCom& meta, const CString& sql, const CString& message) {
    MetaStatement statement(meta);
    return statement.Acquired() && statement.Execute(sql, message);
}

}  // namespace

// Builds the rows of vx_table_joins with a relationship key that the table does not store but that
// is worked out from the join keys. The text has no terminator and no order, because the callers
// set it in brackets as a subquery named tj and add both themselves.
CString CVxlMetaCom::GetRelationshipQuery() {
    const char* const schema = MetaSchema.GetString();
    CString partRows;
    // Row tj2 is the last part of a set and tj1 runs over the set's key range. A last row with key
    // 13 and tj_max_part 3 gives group key 13-3+1=11 and takes in keys 11 to 13. A set without the
    // row whose tj_part equals tj_max_part forms no group.
    partRows.Format("SELECT DISTINCT tj2.tj_join_key-tj2.tj_max_part+1 tj_part_group_key, tj1.*"
                    " FROM %svx_table_joins tj1 JOIN %svx_table_joins tj2"
                    " ON tj1.tj_join_key>=tj2.tj_join_key-tj2.tj_max_part+1 AND tj1.tj_join_key<=tj2.tj_join_key"
                    " WHERE tj2.tj_part=tj2.tj_max_part",
                    schema, schema);
    CString groupKeys;
    // Within a group the rows are divided by parent and child object, and the lowest join key of
    // each division becomes the relationship key. For keys 11 to 13 between the same two objects
    // that is 11; with row 11 gone it would be 12, so the key is not fixed for good.
    groupKeys.Format("SELECT MIN(tj.tj_join_key) tj_relationship_key, tj.tj_part_group_key, tj.tj_parent_obj_key, "
                     "tj.tj_child_obj_key FROM (%s) tj"
                     " GROUP BY tj.tj_part_group_key, tj.tj_parent_obj_key, tj.tj_child_obj_key",
                     partRows.GetString());
    CString query;
    // Grouping leaves one line per relationship, so the result is joined back to the rows on the
    // same three columns to give each join its relationship key.
    query.Format("SELECT tj1.tj_relationship_key, tj2.* FROM (%s) tj1 JOIN (%s) tj2"
                 " ON tj1.tj_part_group_key=tj2.tj_part_group_key AND tj1.tj_parent_obj_key=tj2.tj_parent_obj_key"
                 " AND tj1.tj_child_obj_key=tj2.tj_child_obj_key",
                 groupKeys.GetString(), partRows.GetString());
    return query;
}

// Reads the relationships in which the object is parent or child, turning sorted join rows into
// one entry per relationship. The list is emptied first; after a failed read it may hold entries
// finished before the failure, so the caller must go by the return value.
bool CVxlMetaCom::GetRelationships(int objectKey, std::vector<structVxlRelationship>& relationships) {
    relationships.clear();
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    // The order is needed, not cosmetic: the loop takes a change of relationship key as the end of
    // a relationship, so rows of one that lay apart would become several entries.
    sql.Format("SELECT tj.tj_relationship_key, tj.tj_join_type, tj.tj_priority,%s FROM (%s) tj"
               " WHERE tj.tj_parent_obj_key=%d OR tj.tj_child_obj_key=%d"
               " ORDER BY tj.tj_relationship_key, tj.tj_join_key%s",
               kRelationshipColumns, GetRelationshipQuery().GetString(), objectKey, objectKey,
               MetaTerminator.GetString());
    IntColumn relationshipKey;
    RelationshipRow row;
    statement.Bind(1, relationshipKey);
    row.BindTo(statement, 2);
    // Key 0 marks that no relationship has been started, so that this empty one is never added to
    // the list.
    structVxlRelationship current = EmptyRelationship(0);
    CString refusal;
    const bool read = ReadRows(statement, sql, kFindMessage, kReadMessage, [&] {
        // The rows after a refusal are passed over, which keeps the first refusal for the report
        // after the loop.
        if (!refusal.IsEmpty()) {
            return;
        }
        // A new key closes the relationship before it. With rows of keys 5, 5 and 9, the row of 9
        // adds relationship 5 to the list, and 9 itself is added after the loop.
        if (relationshipKey.Value() != current.relationshipKey) {
            if (current.relationshipKey != 0) {
                relationships.push_back(current);
            }
            current = EmptyRelationship(relationshipKey.Value());
        }
        refusal = row.AddTo(current);
    });
    if (!read) {
        return false;
    }
    if (ReportRefusal(*this, refusal)) {
        // A name that cannot be had whole voids the entire result, including relationships that
        // were read without trouble.
        relationships.clear();
        return false;
    }
    // The last relationship has no following row to close it, so it is added here; with no rows at
    // all the key is still 0 and the list stays empty.
    if (current.relationshipKey != 0) {
        relationships.push_back(current);
    }
    return true;
}

// The relationship passed in is overwritten at once, so its former content is lost even when the
// reading fails.
bool CVxlMetaCom::GetRelationship(int relationshipKey, structVxlRelationship& relationship) {
    relationship = EmptyRelationship(relationshipKey);
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT tj.tj_join_type, tj.tj_priority,%s FROM (%s) tj WHERE tj.tj_relationship_key=%d"
               " ORDER BY tj.tj_join_key%s",
               kRelationshipColumns, GetRelationshipQuery().GetString(), relationshipKey, MetaTerminator.GetString());
    RelationshipRow row;
    row.BindTo(statement, 1);
    CString refusal;
    if (!ReadRows(statement, sql, kFindMessage, kReadMessage, [&] {
            if (refusal.IsEmpty()) {
                refusal = row.AddTo(relationship);
            }
        })) {
        return false;
    }
    if (ReportRefusal(*this, refusal)) {
        return false;
    }
    // A query without rows is no failure for ReadRows, so the missing relationship is told by its
    // empty join list.
    if (relationship.joins.empty()) {
        lastError = kMissingMessage;
        return false;
    }
    return true;
}

bool CVxlMetaCom::GetRelationshipJoinKeys(int relationshipKey, std::vector<int>& joinKeys) {
    joinKeys.clear();
    CString sql;
    sql.Format("SELECT tj.tj_join_key FROM (%s) tj WHERE tj.tj_relationship_key=%d ORDER BY tj.tj_join_key%s",
               GetRelationshipQuery().GetString(), relationshipKey, MetaTerminator.GetString());
    return ReadJoinKeys(*this, sql, joinKeys);
}

// Collects the joins with a priority that belong to other relationships between the same two
// objects, as a list in the form ResetJoinPriorities takes.
bool CVxlMetaCom::GetOtherRelationshipJoinKeys(const structVxlRelationship& relationship,
                                               std::vector<int>& joinKeys) {
    joinKeys.clear();
    // A relationship without priority competes with no other, so the result is an empty list and
    // success, without a query.
    if (!relationship.priority) {
        return true;
    }
    CString sql;
    sql.Format("SELECT tj.tj_join_key FROM (%s) tj WHERE", GetRelationshipQuery().GetString());
    if (relationship.relationshipKey != 0) {
        sql.AppendFormat(" tj.tj_relationship_key<>%d AND", relationship.relationshipKey);
    }
    // Both directions count, so a relationship from 4 to 9 also finds those from 9 to 4. The outer
    // brackets make the key exclusion and the priority test apply to both.
    sql.AppendFormat(" ((tj.tj_parent_obj_key=%d AND tj.tj_child_obj_key=%d) OR"
                     " (tj.tj_parent_obj_key=%d AND tj.tj_child_obj_key=%d))"
                     " AND tj.tj_priority<>0 ORDER BY tj.tj_join_key%s",
                     relationship.parentObjectKey, relationship.childObjectKey, relationship.childObjectKey,
                     relationship.parentObjectKey, MetaTerminator.GetString());
    return ReadJoinKeys(*this, sql, joinKeys);
}

bool CVxlMetaCom::ResetJoinPriorities(const std::vector<int>& joinKeys) {
    // No keys would leave the statement ending in "WHERE": nothing to reset.
    if (joinKeys.empty()) {
        return true;
    }
    CString sql;
    sql.Format("UPDATE %svx_table_joins SET tj_priority=0 WHERE %s%s", MetaSchema.GetString(),
               JoinKeyCondition(joinKeys).GetString(), MetaTerminator.GetString());
    return RunRelationshipWrite(*this, sql, kUpdateMessage);
}

// Writes one join type and one priority to all rows of the relationship, as AddTo takes both from
// the first row alone. The rows are looked up by relationship key; the joins held in the argument
// are not used.
bool CVxlMetaCom::UpdateRelationshipJoin(const structVxlRelationship& relationship) {
    std::vector<int> joinKeys;
    if (!GetRelationshipJoinKeys(relationship.relationshipKey, joinKeys)) {
        return false;
    }
    // Without rows the statement would end in "WHERE" and change nothing: the
    // relationship is gone, which the caller must hear rather than a database error.
    if (joinKeys.empty()) {
        lastError = kMissingMessage;
        return false;
    }
    // The stored rows keep their parent and child, so a type given from the reversed side is
    // turned before it is written: 1 becomes 3 and 3 becomes 1. The second test must stay an else,
    // or a 1 just turned into 3 would be turned back.
    int joinType = relationship.joinType;
    if (relationship.reversed && joinType == kJoinTypeLeft) {
        joinType = kJoinTypeRight;
    } else if (relationship.reversed && joinType == kJoinTypeRight) {
        joinType = kJoinTypeLeft;
    }
    CString sql;
    sql.Format("UPDATE %svx_table_joins SET tj_join_type=%d, tj_priority=%d WHERE %s%s", MetaSchema.GetString(),
               joinType, relationship.priority ? 1 : 0, JoinKeyCondition(joinKeys).GetString(),
               MetaTerminator.GetString());
    return RunRelationshipWrite(*this, sql, kUpdateMessage);
}

// Deletes by the join keys carried in the argument, not by relationship key, so the joins must
// have been filled, for instance by GetRelationship. Rows of the relationship that are not among
// them remain.
bool CVxlMetaCom::DeleteRelationshipJoins(const structVxlRelationship& relationship) {
    // Without joins there is no condition to put after WHERE, so nothing is run and the call
    // succeeds.
    if (relationship.joins.empty()) {
        return true;
    }
    std::vector<int> joinKeys;
    for (const structVxlRelationshipJoin& join : relationship.joins) {
        joinKeys.push_back(join.joinKey);
    }
    CString sql;
    sql.Format("DELETE FROM %svx_table_joins WHERE %s%s", MetaSchema.GetString(),
               JoinKeyCondition(joinKeys).GetString(), MetaTerminator.GetString());
    return RunRelationshipWrite(*this, sql, kRemoveMessage);
}
