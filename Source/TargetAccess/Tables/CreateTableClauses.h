// The clauses after a CREATE TABLE statement's column list, per target database type.
#pragma once

#include "TargetAccess/CreateTableText.h"

namespace Orlevant::TargetAccess {

// From the closing parenthesis to the block separator. Never fails.
CString CreateTableClosingClauses(const structVxlObject& object, const structVxlStorage& storage,
                                  const CreateTableShape& shape);

}  // namespace Orlevant::TargetAccess
