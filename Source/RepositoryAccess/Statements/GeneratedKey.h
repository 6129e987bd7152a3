// InsertWithGeneratedKey: one INSERT whose new row's key the database generated, read back in the same transaction.
#pragma once

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"

// What the repository needs to fill the key of a new row.
struct GeneratedKeySource {
    const char* keyColumn;  // the table's key column
    const char* sequence;   // the Oracle sequence that fills it
};

// How a new row is found again after its insert: the row of table (without the
// schema) whose ownerColumn holds ownerKey and whose nameColumn holds name.
struct NewRowIdentity {
    const char* table;
    const char* ownerColumn;
    int ownerKey;
    const char* nameColumn;
    CString name;
};

// On the repository types whose INSERT names the key column (Teradata: NULL,
// Oracle: the sequence's next value), appends "column, " to columns and that
// value to values; elsewhere the database fills the key without being named.
void AppendGeneratedKeyColumn(const GeneratedKeySource& source, CString& columns, CString& values);

// Runs insertSql (without terminator; parameters bound on statement beforehand)
// and reads the key the database gave the new row. Only PostgreSQL (RETURNING)
// and SQLite (the connection's last row id) are asked for the key itself; every
// other repository reads the highest key of the rows that match identity, which
// inside the caller's transaction is the row just written. False, with the
// failure reported through the central check under failureMessage, when the
// insert fails, and under keyMessage when the key cannot be read or is NULL; the
// caller's transaction then undoes the insert.
bool InsertWithGeneratedKey(MetaStatement& statement, const CString& insertSql, const GeneratedKeySource& source,
                            const NewRowIdentity& identity, const CString& failureMessage, const CString& keyMessage,
                            int& key);
