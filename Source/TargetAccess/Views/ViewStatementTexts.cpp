// View create and drop statement texts by database type.
#include "ViewStatementTexts.h"

#include <cstddef>

#include "_COMMON/DatabaseTypes.h"
#include "TargetAccess/StatementNameDoor.h"

namespace Orlevant::TargetAccess {

// Composes view statement texts from the arguments alone, without a connection or shared state.
// Generated creates and replicas both begin with the start chosen here: an existing view (state 1)
// with existingForm set gives ALTER on SQL Server and REPLACE on Teradata, while any other state
// gives CREATE there. The drop text carries $OBJECT$ for the caller to substitute, whereas a
// replica's text receives its finished names.
CString ViewStatementStart(int dbType, int existsInTarget, bool existingForm, bool replicating) {
    const bool replaceExisting = existsInTarget == 1 && existingForm;
    switch (dbType) {
    case DbSqlServer: return replaceExisting ? "ALTER VIEW " : "CREATE VIEW ";
    case DbTeradata: return replaceExisting ? "REPLACE VIEW " : "CREATE VIEW ";
    case DbOracle:
    case DbNetezza:
    case DbParAccel: return "CREATE OR REPLACE VIEW ";
    case DbGreenplum: return replicating ? "CREATE OR REPLACE VIEW " : "CREATE VIEW ";
    default: return "CREATE VIEW ";
    }
}

CString TeradataTitle(int dbType, const structVxlColumn& column, bool trailingBlank) {
    if (dbType != DbTeradata || column.displayName.IsEmpty()) {
        return "";
    }
    return " (TITLE " + TeradataTextLiteral(column.displayName) + ")" + (trailingBlank ? " " : "");
}

// The row lock must match exactly, because the code that writes the lock compares it exactly too;
// in lower case it would otherwise land behind "LOCK TABLE ... FOR".
bool IsTeradataLockMode(const CString& lockMode) {
    if (lockMode.IsEmpty() || lockMode == TeradataRowAccessLock) {
        return true;
    }
    for (const char* mode : {"ACCESS", "READ", "SHARE", "WRITE", "EXCLUSIVE", "CHECKSUM"}) {
        if (lockMode.CompareNoCase(mode) == 0) {
            return true;
        }
    }
    return false;
}

CString ReplicaViewStatement(const structVxlObject& source, const structVxlObject& replica,
                             const structVxlViewReplication& row, const structVxlColumnList& columns,
                             const ReplicaViewNames& names, bool existingForm) {
    const bool teradata = source.effectiveDbType == DbTeradata;
    CString sql = ViewStatementStart(replica.effectiveDbType, replica.existsInTarget, existingForm, true);
    sql += names.view + " \nAS \n";
    if (teradata && row.lockMode == TeradataRowAccessLock) {
        sql += row.lockMode + " \n";
    } else if (teradata && !row.lockMode.IsEmpty()) {
        sql += "LOCK TABLE " + names.source + " FOR " + row.lockMode + " \n";
    }
    sql += "SELECT ";
    for (int i = 1; i <= columns.count; ++i) {
        if (i > 1) {
            sql += ", \n       ";
        }
        // Columns count from 1 and names from 0, so names.columns needs at least columns.count
        // entries.
        sql += names.columns[static_cast<std::size_t>(i - 1)] +
               TeradataTitle(source.effectiveDbType, columns.columns[i], false);
    }
    sql += " \nFROM " + names.source + " \n";
    // Added as it stands, so it must bring its own keyword.
    if (!row.viewWhere.IsEmpty()) {
        sql += row.viewWhere;
    }
    return sql + source.terminator;
}

CString DropViewStatement(int dbType, const CString& connectionStatement, const CString& terminator) {
    CString sql = connectionStatement;
    // A connection's own statement replaces the whole text, CASCADE included. With terminator ";"
    // Greenplum otherwise gets "DROP VIEW $OBJECT$ CASCADE;".
    if (sql.IsEmpty()) {
        sql = "DROP VIEW $OBJECT$";
        if (dbType == DbGreenplum) {
            sql += " CASCADE";
        }
    }
    return sql + terminator;
}

}  // namespace Orlevant::TargetAccess
