// The CREATE TABLE statement of an object and its follow-up statements, built per target database type.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "TargetAccess/StatementNameDoor.h"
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
// columns 1 to count of the list. Every name it writes (the table's, the columns', the
// primary index's, the distribution and organize columns) is written by the door of the
// server the statement goes to (NameDoor, StatementNameDoor.h); the tablespace and index
// space stand as the caller wrote them through the same door (NameDoor::StorageLocation
// of their filled value); tokens stand for the table and the locations as they are.
// Pure text work: nullopt, with the door's why ("more than a name of ... can be"), when
// the door refuses a name.
std::optional<CString> CreateTableText(const structVxlObject& object, const structVxlStorage& storage,
                                       const structVxlColumnList& columns, const CreateTableShape& shape,
                                       const NameDoor& door, CString& why);

// One statement run after the table was created, with the message its failure reports.
struct CreateTableFollowUp {
    CString statement;
    CString message;
};

// The role a created table is given to (Greenplum's ALTER TABLE ... OWNER TO, from the
// target's TGTOWNER=); empty where no follow-up names one. Never fails.
CString CreatedTableOwner(const structVxlObject& object);

// What a generated table needs after its CREATE statement, in order: Oracle
// NOLOGGING (only with noLogging), SQL Server vardecimal storage, DB2 table
// options, the Greenplum owner. Each statement ends with the object's terminator;
// most tables need none. The table's and the owner's names are written by the door
// (the owner judged by it with tokens too): nullopt, with the door's why, when it
// refuses one.
std::optional<std::vector<CreateTableFollowUp>> CreateTableFollowUps(const structVxlObject& object,
                                                                     const structVxlStorage& storage, bool tokens,
                                                                     bool noLogging, const NameDoor& door,
                                                                     CString& why);

// The name the statements give the table: "$OBJECT$" with tokens, else its SQL name
// written by the door; nullopt, with the door's why, when it refuses it.
std::optional<CString> CreateTableName(const structVxlObject& object, bool tokens, const NameDoor& door,
                                       CString& why);

}  // namespace Orlevant::TargetAccess
