// The SQL block's lines: reading them and substituting the run object's variables into them.
#pragma once

#include <optional>

#include "Executor/ProcedureBlock.h"
#include "Platform/Mfc/CString.h"

// Reads the run's object and the procedure's lines, substitutes the object's variables
// into them and reads the block into the statements the run sends (ProcedureBlock.h),
// cut at separator; nothing, with the reason logged, when a repository read failed or
// a name is refused.
std::optional<ProcedureBlock> LoadProcedureBlock(const CString& separator);
