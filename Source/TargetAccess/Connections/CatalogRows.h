// CatalogRows: fetching the rows of a target catalog read, with its failures reported.
#pragma once

#include "OdbcSlotPool/ResultColumns.h"
#include "Platform/Mfc/CString.h"

namespace Orlevant::TargetAccess {

class TargetOperations;
class TargetStatement;

// The next row of the held statement. A failed fetch is reported with the message
// as caption and text (the statement freed) and gives Failed; one whose native
// error is 100 ends the rows.
FetchResult FetchCatalogRow(TargetOperations& operations, TargetStatement& target, const CString& message);

// For a row that cannot be stored (no column name): the pending diagnostic is
// reported as FetchCatalogRow does; true when it was, false for native error 100.
bool ReportUnusableRow(TargetOperations& operations, TargetStatement& target, const CString& message);

}  // namespace Orlevant::TargetAccess
