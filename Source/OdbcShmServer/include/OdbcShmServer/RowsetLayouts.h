// RowsetLayouts: the C types whose column-wise rowsets each known driver lays out as ODBC says.
#pragma once

#include "OdbcShmServer/KnownDriver.h"

#include <sql.h>

namespace Orlevant {

// The C types that a driver puts into a column-wise rowset as ODBC says: the
// values of a fixed-length type its size apart, the others the bound buffer
// length apart. A driver that places them otherwise writes values where other
// rows expect theirs, or past the end of the array; so a type goes into rowsets
// only where a test has shown its layout right for that driver (named as its
// SQL_DRIVER_NAME answers), and an unknown driver gets none. Never fails.
class RowsetLayouts {
public:
    RowsetLayouts() = default;
    explicit RowsetLayouts(KnownDriver driver) : driver_(driver) {}

    bool LaysOut(SQLSMALLINT cType) const;

private:
    KnownDriver driver_ = KnownDriver::Unknown;
};

}  // namespace Orlevant
