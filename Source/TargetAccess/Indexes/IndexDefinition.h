// IndexDefinition: one index as the repository describes it, and the target statements made from it.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/IndexRows.h"
#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// The header row of one index, its columns and what the table's partitions add.
struct IndexDefinition : IndexHeaderRow {
    // Filled apart from the header row.
    bool partitioned = false;
    std::vector<CString> partitionNames;
    CString columns;
    CString includeColumns;
};

// The texts with which an operation refuses an index it must not touch.
struct IndexRefusals {
    IndexHeaderPart part = IndexHeaderPart::Create;
    CString netezza;
    CString inactive;
    CString primary;
    // The error for an index key without header row; empty: the operation goes on
    // with an index of no name and no columns.
    CString missing{};
};

bool IsPrimaryIndex(const IndexDefinition& index);
bool IsHashIndex(const IndexDefinition& index);
// Made and dropped as the table's primary-key constraint on this database type.
bool IsPrimaryKeyConstraint(const IndexDefinition& index, int dbType);
// The index's name in parts, qualified exactly like its table: the qualifiers of the
// table's statement name (StatementNameParts) followed by the index name, blanks after
// it left out. Never fails.
std::vector<CString> QualifiedIndexName(const structVxlObject& table, const CString& indexName);

// What keeps a value of the index's options that its create statement writes as a
// clause's word from being one of the words the clause takes by the engine's
// documentation, as the end of "<object> has ..." ("the data compression X, which is
// none of SQL Server's (...)"); empty when none does. SQL Server's index option
// DATA_COMPRESSION = { NONE | ROW | PAGE | COLUMNSTORE | COLUMNSTORE_ARCHIVE }, in any
// letter case. Never fails.
CString IndexWordRefusal(int dbType, const IndexDefinition& index);
// The column lists that Teradata's hash index writes after BY and ORDER BY as stored
// (each perhaps in parentheses, the second perhaps after VALUES or HASH), without their
// parentheses and that word, for the door to judge as column names; none for any other
// index. Never fails.
std::vector<CString> HashIndexColumnLists(int dbType, const IndexDefinition& index);

// The create statement for the table's effective database type, without terminator,
// the table's, the index's and the partitions' names written by the door of the server
// it goes to (NameDoor, StatementNameDoor.h), the tablespace (its parameters filled by
// the caller) by NameDoor::StorageLocation; false when the index has neither columns nor
// a function text and is not clustered (why empty), or with the door's why when it
// refuses a name.
bool BuildCreateIndexText(const structVxlObject& table, const IndexDefinition& index, const NameDoor& door,
                          CString& text, CString& why);
// The follow-up statements of a create (Oracle primary key, Greenplum clustered index),
// their names written by the door; nullopt, with the door's why, when it refuses one.
std::optional<std::vector<CString>> IndexFollowUpTexts(const structVxlObject& table, const IndexDefinition& index,
                                                       const NameDoor& door, CString& why);
// The drop statement, without terminator, its names (a primary key's DROP CONSTRAINT,
// the index and its table of every type's DROP INDEX) written as IndexFollowUpTexts
// writes them; nullopt with why as there.
std::optional<CString> BuildDropIndexText(const structVxlObject& table, const IndexDefinition& index,
                                          const NameDoor& door, CString& why);

}  // namespace Orlevant::TargetAccess
