// One query on the executor's own repository connection, with its failure messages.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"

// The executor reads its few repository rows on its own connection rather than the
// pool. Failures are logged at level 2 with the driver's state and message; the
// query text follows the failure message.
class RepositoryQuery {
public:
    explicit RepositoryQuery(SQLHDBC connection);
    ~RepositoryQuery();
    RepositoryQuery(const RepositoryQuery&) = delete;
    RepositoryQuery& operator=(const RepositoryQuery&) = delete;

    SQLHSTMT Handle() const { return statement_; }
    // Runs sql; on failure logs execFormat ("... %s. %s") and the query, false.
    bool Execute(const CString& sql, const char* execFormat);
    // Fetches one row; a failure (neither a row nor the end) is logged with
    // fetchFormat and the query. The driver's result.
    SQLRETURN Fetch(const char* fetchFormat);
    // Fetches one row: true on a row; on no row logs notFoundText, on a failure
    // fetchFormat, each followed by the query, false.
    bool FetchOne(const CString& notFoundText, const char* fetchFormat);
    // Closes the cursor and unbinds so the statement takes the next query.
    void Reset();

private:
    void LogDiagnostics(const char* format);

    SQLHDBC connection_;
    SQLHSTMT statement_ = nullptr;
    CString sql_;
};
