// StorageCatalogReader: one pooled statement on which the storage read-back runs its catalog queries.
#pragma once

#include <sql.h>

#include "HeldTarget.h"
#include "Platform/Mfc/CString.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// What a fetch gave: a row, the end of the rows, or a failure that has been reported.
enum class Fetched { Row, End, Failed };

// Runs the catalog queries of one object on one pooled connection of its key and
// reports each failure through TargetOperations with the query as caption and the
// step's message (formatted with the object's type name and qualified name) with
// the driver text. A reported failure frees the statement; otherwise the destructor
// frees it, so it is freed once on every path.
class StorageCatalogReader {
public:
    StorageCatalogReader(TargetOperations& operations, const structVxlObject& object);
    ~StorageCatalogReader();
    StorageCatalogReader(const StorageCatalogReader&) = delete;
    StorageCatalogReader& operator=(const StorageCatalogReader&) = delete;

    // False when no connection can be had; the view has been told.
    bool Connect();
    bool IsConnected() const { return connected_; }
    int Slot() const { return held.slot; }
    // Closes the previous cursor and runs sql; false once a failure (a native code
    // of 100 aside) has been reported with the message.
    bool Execute(const CString& sql, const char* messageFormat);
    void BindText(SQLUSMALLINT column, char* buffer, SQLLEN size, SQLLEN* indicator);
    void BindInteger(SQLUSMALLINT column, SQLINTEGER* value, SQLLEN* indicator);
    // The next row. A failed fetch is reported with the message; without a message
    // it counts as the end of the rows.
    Fetched Fetch(const char* messageFormat);
    // Runs sql and fetches the first column of its first row as text (at most
    // bufferSize bytes with the terminator) without judging the fetch: Row with the
    // text, End when there is none, Failed once the execution's failure is reported.
    Fetched ReadFirstText(const CString& sql, const char* executeMessage, SQLLEN bufferSize, CString& text);
    // The one row a query must give: no row is reported as a failure with the message.
    Fetched FetchRequired(const char* messageFormat);

private:
    CString Message(const char* messageFormat) const;
    bool Reported(SQLRETURN rc, const char* messageFormat, bool ignoreNative100);

    TargetOperations& operations_;
    const structVxlObject& object_;
    HeldTarget held;
    CString sql_;
    bool connected_ = false;
};

// The text of a fetched buffer; NULL reads as empty.
inline CString FetchedText(const char* buffer, SQLLEN indicator) {
    return indicator == SQL_NULL_DATA ? CString() : CString(buffer);
}

}  // namespace Orlevant::TargetAccess
