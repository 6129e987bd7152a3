// DbmsName: the product name a connection's driver reports.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"

// What the driver of connection answers for SQL_DBMS_NAME ("SQLite",
// "PostgreSQL", ...); the empty text when it does not answer.
CString DbmsName(SQLHDBC connection);
