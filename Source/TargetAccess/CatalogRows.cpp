// CatalogRows: fetching the rows of a target catalog read, with its failures reported.
#include "CatalogRows.h"

#include <sqlext.h>

namespace Orlevant::TargetAccess {

// Steps through a held statement's result and turns each ODBC return code into Row, End or Failed.
// The code stays in operations.lastRetCode, which the reporting path reads next, so no other call
// may overwrite it in between.
CatalogFetch FetchCatalogRow(TargetOperations& operations, const HeldTarget& held, const CString& message) {
    operations.lastRetCode = SQLFetch(held.statement);
    if (operations.lastRetCode == SQL_NO_DATA) {
        return CatalogFetch::End;
    }
    if (SQL_SUCCEEDED(operations.lastRetCode)) {
        return CatalogFetch::Row;
    }
    return ReportUnusableRow(operations, held, message) ? CatalogFetch::Failed : CatalogFetch::End;
}

bool ReportUnusableRow(TargetOperations& operations, const HeldTarget& held, const CString& message) {
    // A fetched row that proves unusable left a success code behind, so SQL_ERROR is reported in
    // its place.
    const SQLRETURN rc = SQL_SUCCEEDED(operations.lastRetCode) ? SQL_ERROR : operations.lastRetCode;
    return operations.ReportOdbcError(held.slot, rc, message, message, true, true, true, true, true);
}

}  // namespace Orlevant::TargetAccess
