// CatalogRows: fetching the rows of a target catalog read, with its failures reported.
#pragma once

#include <sqlext.h>

#include "HeldTarget.h"
#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {

// A 32-bit integer result column; NULL reads as 0.
struct IntegerColumn {
    SQLINTEGER value = 0;
    SQLLEN indicator = SQL_NULL_DATA;

    void BindTo(SQLHSTMT statement, int column) {
        SQLBindCol(statement, static_cast<SQLUSMALLINT>(column), SQL_C_SLONG, &value, sizeof value, &indicator);
    }
    int Value() const { return indicator == SQL_NULL_DATA ? 0 : static_cast<int>(value); }
};

enum class CatalogFetch { Row, End, Failed };

// The next row of the held statement. A failed fetch is reported with the message
// as caption and text (the statement freed) and gives Failed; one whose native
// error is 100 ends the rows.
CatalogFetch FetchCatalogRow(TargetOperations& operations, const HeldTarget& held, const CString& message);

// For a row that cannot be stored (no column name): the pending diagnostic is
// reported as FetchCatalogRow does; true when it was, false for native error 100.
bool ReportUnusableRow(TargetOperations& operations, const HeldTarget& held, const CString& message);

}  // namespace Orlevant::TargetAccess
