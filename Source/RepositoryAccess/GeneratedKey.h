// InsertWithGeneratedKey: one INSERT whose new row's key the database generated, read back on the same connection.
#pragma once

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"

// What the repository needs to hand back the key an INSERT generated.
struct GeneratedKeySource {
    const char* keyColumn;  // the table's key column, for PostgreSQL's RETURNING
    const char* sequence;   // the Oracle sequence that fills it
};

// On the repository types whose INSERT names the key column (Teradata: NULL,
// Oracle: the sequence's next value), appends "column, " to columns and that
// value to values; elsewhere the database fills the key without being named.
void AppendGeneratedKeyColumn(const GeneratedKeySource& source, CString& columns, CString& values);

// Runs insertSql (without terminator; parameters bound on statement beforehand)
// and reads the key the database gave the new row: RETURNING on PostgreSQL, the
// connection's last row id on SQLite, the session's identity or sequence value on
// SQL Server, DB2 and Oracle. Another row of the same name can never answer. False,
// with the failure reported through the central check under failureMessage, when
// the insert fails, and false with lastError set when the repository type has no
// way to tell the key (Teradata); the caller's transaction then undoes the insert.
bool InsertWithGeneratedKey(MetaStatement& statement, const CString& insertSql, const GeneratedKeySource& source,
                            const CString& failureMessage, const CString& keyMessage, int& key);
