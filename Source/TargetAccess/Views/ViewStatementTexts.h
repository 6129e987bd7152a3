// ViewStatementTexts: the texts of view create and drop statements that depend on nothing but their inputs.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlViewReplication.h"

namespace Orlevant::TargetAccess {

// The usage under which a template linked to a view makes its create statement.
constexpr std::uint32_t ViewCreateTemplateUsage = 0x10033;
// The lock mode that Teradata writes once in front of the SELECT, whatever the tables.
constexpr const char* TeradataRowAccessLock = "LOCK ROW FOR ACCESS";

// Whether a view's stored lock mode may follow "LOCK TABLE ... FOR" in a Teradata
// view (ACCESS, READ, SHARE, WRITE, EXCLUSIVE or CHECKSUM, the modes of its LOCKING
// modifier, in any letter case) or is TeradataRowAccessLock: no other stored text
// enters the statement there. Empty: no lock. Never fails.
bool IsTeradataLockMode(const CString& lockMode);

// "CREATE VIEW ", "ALTER VIEW ", "REPLACE VIEW " or "CREATE OR REPLACE VIEW " for the
// database type; the existing forms only for a view that exists (state 1) when
// existingForm allows them. Greenplum replaces only when replicating.
CString ViewStatementStart(int dbType, int existsInTarget, bool existingForm, bool replicating);

// " (TITLE '<display name>')" on Teradata for a column with a display name, else
// the empty text; the trailing blank only where the caller asks for it.
CString TeradataTitle(int dbType, const structVxlColumn& column, bool trailingBlank);

// A table a view's columns select from, as the select list (name) and the from list
// and Teradata's lock lines (fromName: the repository object's qualified name, else
// the name as written) name it; both written by the statement name writer once judged.
struct ViewSourceTable {
    CString name;
    CString fromName;
};

// The names a replica's statement writes, each as the statement name writer wrote it.
struct ReplicaViewNames {
    CString view;                  // the replica's name, after its place and its dot where it has one
    CString source;                // the source view's qualified name (FROM, Teradata's LOCK TABLE)
    std::vector<CString> columns;  // the source's column names, in the order of its column list
};

// The replica's generated create statement: a view of the source's columns that
// selects from the source, placed by the replica's database or schema; the start
// as ViewStatementStart. The names are those of names; columns gives the titles.
CString ReplicaViewStatement(const structVxlObject& source, const structVxlObject& replica,
                             const structVxlViewReplication& row, const structVxlColumnList& columns,
                             const ReplicaViewNames& names, bool existingForm);

// "DROP VIEW $OBJECT$" (with " CASCADE" on Greenplum) unless the connection defines
// its own statement, followed by the terminator.
CString DropViewStatement(int dbType, const CString& connectionStatement, const CString& terminator);

}  // namespace Orlevant::TargetAccess
