// One query on the executor's own repository connection, with its failure messages.
#pragma once

#include <sql.h>

#include <vector>

#include "Executor/OdbcStatement.h"
#include "OdbcSlotPool/TextParameters.h"
#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredValueCheck.h"

// The executor reads its few repository rows on its own connection rather than the
// pool. Failures are logged at the error level with the driver's state and message;
// the query text follows the failure message. A row whose bound text holds a NUL
// is refused with a message naming the column: the query itself did not fail.
class RepositoryQuery {
public:
    explicit RepositoryQuery(SQLHDBC connection);

    SQLHSTMT Handle() const { return statement_.Handle(); }
    SQLHDBC Connection() const { return connection_; }
    // Runs sql; on failure logs execFormat ("... %s. %s") and the query, false.
    bool Execute(const CString& sql, const char* execFormat);
    // Binds text to result column column for the fetches of the current query.
    void Bind(int column, TextColumn& text) { textColumns_.Bind(Handle(), column, text); }
    // Binds target as result column `column`; each row's value is checked for range.
    void Bind(int column, IntColumn& target);
    // The next query's rows are read through integer columns alone, until Reset
    // (BoundTextColumns::ReadNumbersOnly).
    void ReadNumbersOnly() { textColumns_.ReadNumbersOnly(); }
    // Binds text as input parameter number parameter (from 1) of the next
    // executions: the value reaches the driver as data, never as statement text.
    void BindText(int parameter, const CString& text);
    // Fetches one row: a row, the end of the rows, or a failure logged with
    // fetchFormat and the query. A row with a bound text holding a NUL fails with
    // the refusal logged; one with a bound integer beyond the 32-bit range fails
    // with the query logged, then the refusal, so the refusal is the run's message.
    FetchResult Fetch(const char* fetchFormat);
    // Fetches one row: true on a row; on no row logs notFoundText, on a failure
    // fetchFormat, each followed by the query, false.
    bool FetchOne(const CString& notFoundText, const char* fetchFormat);
    // Closes the cursor and unbinds columns and parameters so the statement takes the next query.
    void Reset();
    // Runs check on a SQLite repository (StoredValueCheck.h); a value at fault is
    // refused with its refusal logged, a failed query logged with failureFormat as
    // Execute and Fetch log theirs: false either way.
    bool RefuseStoredValueFaults(StoredValueCheck& check, const char* failureFormat);

private:
    bool Check(SQLRETURN rc, const char* format);
    // True, with the refusal logged, when a bound integer of the row is out of range.
    bool RefuseOutOfRange();

    SQLHDBC connection_;
    OdbcStatement statement_;
    BoundTextColumns textColumns_;
    CString sql_;
    std::vector<const IntColumn*> intColumns_;
    // Parameter values stay where the driver was told they are until Reset.
    Orlevant::TextParameters boundTexts_;
};
