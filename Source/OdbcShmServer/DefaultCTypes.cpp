// DefaultCTypes: which C type each known driver writes for SQL_C_DEFAULT.
#include "OdbcShmServer/DefaultCTypes.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <stdexcept>

namespace Orlevant {

WrittenCType WrittenCType::Bound(std::int16_t cType) {
    if (cType == SQL_C_DEFAULT) {
        throw std::logic_error("SQL_C_DEFAULT has no C type of its own: the driver resolves it");
    }
    return WrittenCType(cType);
}

WrittenCType DefaultCTypes::For(std::int16_t sqlType) const {
    switch (driver_) {
    case KnownDriver::Sqlite:
        // sqlite3odbc 0.9998 writes a BIGINT as its text.
        if (sqlType == SQL_BIGINT) {
            return WrittenCType(SQL_C_CHAR);
        }
        break;
    case KnownDriver::PostgreSql:
        // psqlODBC describes texts as wide once the application has called a
        // wide function, and still writes them narrow.
        if (sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR) {
            return WrittenCType(SQL_C_CHAR);
        }
        break;
    case KnownDriver::Unknown:
        break;
    }
    return WrittenCType(DefaultCType(sqlType));
}

}  // namespace Orlevant
