// The clauses after a CREATE TABLE statement's column list, per target database type.
#pragma once

#include "TargetAccess/CreateTableText.h"

namespace Orlevant::TargetAccess {

// From the closing parenthesis to the block separator. Never fails.
CString CreateTableClosingClauses(const structVxlObject& object, const structVxlStorage& storage,
                                  const CreateTableShape& shape);

// Whether pool is a buffer pool that Oracle's storage clause can name, in any letter
// case (BUFFER_POOL { KEEP | RECYCLE | DEFAULT }), or none ("(None)" or empty), which
// writes no BUFFER_POOL: a value that is neither would put text of its own into the
// statement. Never fails.
bool IsOracleBufferPool(const CString& pool);

}  // namespace Orlevant::TargetAccess
