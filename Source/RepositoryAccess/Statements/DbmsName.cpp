// Asking the repository connection's driver which product it reaches.
#include "RepositoryAccess/DbmsName.h"

#include <sqlext.h>

// The test repositories run as another repository type than their database, so
// the driver, not MetaDatabaseType, tells which product's quirks apply. Asked in
// wide characters: the PostgreSQL ODBC driver (psqlodbcw 13.x) answers the narrow
// call with UTF-16 text. Product names are ASCII, so each unit is one character.
CString DbmsName(SQLHDBC connection) {
    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof name, &length))) {
        return "";
    }
    CString ascii;
    for (const SQLWCHAR* unit = name; *unit != 0 && unit < name + 63; ++unit) {
        ascii += static_cast<char>(*unit < 0x80 ? *unit : '?');
    }
    return ascii;
}
