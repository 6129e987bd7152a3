// The clauses after a CREATE TABLE statement's column list, per target database type.
#pragma once

#include "TargetAccess/CreateTableText.h"

namespace Orlevant::TargetAccess {

// From the closing parenthesis to the block separator. Never fails.
CString CreateTableClosingClauses(const structVxlObject& object, const structVxlStorage& storage,
                                  const CreateTableShape& shape);

// What keeps a word of the storage record that the closing clauses write as it stands
// from being one of the words its clause takes by the engine's documentation, as the end
// of "<object> has ..." ("the buffer pool X, which is none of Oracle's (KEEP, RECYCLE,
// DEFAULT)"); empty when every such word is one. The words, in any letter case: Oracle's
// BUFFER_POOL { KEEP | RECYCLE | DEFAULT } ("(None)" or nothing: no clause), SQL Server's
// table DATA_COMPRESSION = { NONE | ROW | PAGE }, DB2's LOG INDEX BUILD { NULL | OFF | ON },
// Greenplum's ORIENTATION = { ROW | COLUMN } and COMPRESSTYPE = { ZLIB | ZSTD | QUICKLZ |
// RLE_TYPE | NONE }, Teradata's DATABLOCKSIZE = n [ BYTES | KBYTES | KILOBYTES ] or
// { MINIMUM | MAXIMUM | DEFAULT } DATABLOCKSIZE.
// Any other value would put text of its own into the statement. Never fails.
CString StorageWordRefusal(int dbType, const structVxlStorage& storage);

}  // namespace Orlevant::TargetAccess
