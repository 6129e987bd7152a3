// KnownDriver: the drivers whose own ways the server knows, named as their SQL_DRIVER_NAME answers.
#pragma once

#include <string_view>

namespace Orlevant {

// A driver whose ways a test has shown where ODBC leaves them to the driver;
// any other is Unknown and is taken at ODBC's word.
enum class KnownDriver { Unknown, Sqlite, PostgreSql };

inline KnownDriver KnownDriverOf(std::string_view driverName) {
    if (driverName == "sqlite3odbc.so") {
        return KnownDriver::Sqlite;
    }
    if (driverName == "psqlodbcw.so") {
        return KnownDriver::PostgreSql;
    }
    return KnownDriver::Unknown;
}

}  // namespace Orlevant
