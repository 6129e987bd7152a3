// RowsetLayouts: which driver lays out which C type in a column-wise rowset as ODBC says.
#include "OdbcShmServer/RowsetLayouts.h"

#include <sqlext.h>

namespace Orlevant {
namespace {

// Laid out as ODBC says by every driver known here.
bool CommonlyLaidOut(SQLSMALLINT cType) {
    switch (cType) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR:
    case SQL_C_BINARY:
    case SQL_C_BIT:
    case SQL_C_TINYINT:
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_ULONG:
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
    case SQL_C_TIME:
    case SQL_C_TYPE_TIME:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool RowsetLayouts::LaysOut(SQLSMALLINT cType) const {
    switch (driver_) {
    case KnownDriver::Sqlite:
        // sqlite3odbc 0.9998 places SQL_C_FLOAT values 8 bytes apart, and writes no
        // SQL_C_GUID or SQL_C_NUMERIC value into a rowset at all.
        return CommonlyLaidOut(cType);
    case KnownDriver::PostgreSql:
        return CommonlyLaidOut(cType) || cType == SQL_C_FLOAT || cType == SQL_C_GUID || cType == SQL_C_NUMERIC;
    case KnownDriver::Unknown:
        return false;
    }
    return false;
}

}  // namespace Orlevant
