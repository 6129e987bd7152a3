// The column record's spare fields that a column read back from a target fills, by name.
#pragma once

#include "_COMMON/VxlColumn.h"

namespace Orlevant::TargetAccess {

// The repository's column reader leaves these fields empty; the target read-back
// keeps the catalog's type class, sizes and default constraint in them.
inline int& TypeClassOf(structVxlColumn& column) { return column.spareNumbers[0]; }
inline int& LengthOf(structVxlColumn& column) { return column.spareNumbers[1]; }
inline int& PrecisionOf(structVxlColumn& column) { return column.spareNumbers[2]; }
inline int& ScaleOf(structVxlColumn& column) { return column.spareNumbers[3]; }
inline CString& DefaultConstraintOf(structVxlColumn& column) { return column.spareText2; }

inline int TypeClassOf(const structVxlColumn& column) { return column.spareNumbers[0]; }
inline int LengthOf(const structVxlColumn& column) { return column.spareNumbers[1]; }
inline int PrecisionOf(const structVxlColumn& column) { return column.spareNumbers[2]; }
inline int ScaleOf(const structVxlColumn& column) { return column.spareNumbers[3]; }
inline const CString& DefaultConstraintOf(const structVxlColumn& column) { return column.spareText2; }

}  // namespace Orlevant::TargetAccess
