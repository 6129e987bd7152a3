// Logging the driver's first diagnostic record.
#pragma once

#include <sql.h>

// Logs format ("... %s. %s") filled with the SQL state and message of the first
// diagnostic record of the given handles (messages read into 255 bytes).
void LogOdbcDiagnostics(int level, const char* format, SQLHENV environment, SQLHDBC connection,
                        SQLHSTMT statement);
