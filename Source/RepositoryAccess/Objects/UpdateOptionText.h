// Pieces shared by the reader and the writer of update option strings.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlUpdateOptions.h"

// Option strings from this version on use the current keys and source-clause form.
constexpr int kCurrentUpdateOptionsVersion = 6000;

// The database type that decides the older forms: overrideDbType when above 0.
inline int EffectiveUpdateDbType(const structVxlUpdateOptions& options) {
    return options.overrideDbType > 0 ? options.overrideDbType : options.dbType;
}
