// Pieces shared by the reader and the writer of update option strings.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlUpdateOptions.h"

// Option strings from this version on use the current keys and source-clause form.
constexpr int kCurrentUpdateOptionsVersion = 6000;

// The name of an update processing type (1 "Cursor" to 6 "Bulk Bind"); the empty
// text for any other number.
CString UpdateProcessingName(int type);
// The first type from 1 to 7 whose name equals the trimmed name in any letter
// case (7 has the empty name); -1 when none does.
int UpdateProcessingFromName(CString name);

// The database type that decides the older forms: overrideDbType when above 0.
inline int EffectiveUpdateDbType(const structVxlUpdateOptions& options) {
    return options.overrideDbType > 0 ? options.overrideDbType : options.dbType;
}
