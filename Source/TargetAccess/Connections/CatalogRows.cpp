// CatalogRows: fetching the rows of a target catalog read, with its failures reported.
#include "CatalogRows.h"

#include <sqlext.h>

#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {

FetchResult FetchCatalogRow(TargetOperations& operations, TargetStatement& target, const CString& message) {
    operations.lastRetCode = SQLFetch(target.Handle());
    // Tested before success because SQL_NO_DATA does not count as succeeded; otherwise the normal
    // end of the rows would go to the failure report.
    if (operations.lastRetCode == SQL_NO_DATA) {
        return FetchResult::End;
    }
    if (SQL_SUCCEEDED(operations.lastRetCode)) {
        return FetchResult::Row;
    }
    return ReportUnusableRow(operations, target, message) ? FetchResult::Failed : FetchResult::End;
}

bool ReportUnusableRow(TargetOperations& operations, TargetStatement& target, const CString& message) {
    // A row that was fetched but can't be used still has a success code, so SQL_ERROR stands in
    // for it in the report; lastRetCode itself keeps its value.
    const SQLRETURN rc = SQL_SUCCEEDED(operations.lastRetCode) ? SQL_ERROR : operations.lastRetCode;
    return target.Failed(rc, message, message);
}

}  // namespace Orlevant::TargetAccess
