// The CREATE TABLE statement of an object and its follow-up statements, built per target database type.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {

// How the statement is laid out and what it names.
struct CreateTableShape {
    // Name the table, tablespace, index space and owner by their "$...$" tokens.
    bool tokens = false;
    // Only the column lines: no header, no closing clauses.
    bool columnsOnly = false;
    // One column per line, each followed by its source table and column.
    bool columnComments = false;
    int maxLineLength = 80;
    int columnsPerLine = 3;
    // The repository's SQL-block separator that ends the statement.
    CString blockSeparator = "<EOS>";
};

// The statement for the object's effective database type from its storage and
// columns 1 to count of the list. Pure text work; never fails.
CString CreateTableText(const structVxlObject& object, const structVxlStorage& storage,
                        const structVxlColumnList& columns, const CreateTableShape& shape);

// One statement run after the table was created, with the message its failure reports.
struct CreateTableFollowUp {
    CString statement;
    CString message;
};

// What a generated table needs after its CREATE statement, in order: Oracle
// NOLOGGING (only with noLogging), SQL Server vardecimal storage, DB2 table
// options, the Greenplum owner. Each statement ends with the object's terminator.
// Never fails; most tables need none.
// The role a created table is given to (Greenplum's ALTER TABLE ... OWNER TO, from the
// target's TGTOWNER=); empty where no follow-up names one. Never fails.
CString CreatedTableOwner(const structVxlObject& object);

std::vector<CreateTableFollowUp> CreateTableFollowUps(const structVxlObject& object, const structVxlStorage& storage,
                                                      bool tokens, bool noLogging);

// The name the statements give the table: "$OBJECT$" with tokens, else its SQL name.
CString CreateTableName(const structVxlObject& object, bool tokens);

}  // namespace Orlevant::TargetAccess
