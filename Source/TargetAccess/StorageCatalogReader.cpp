// StorageCatalogReader: catalog queries of the storage read-back on one pooled statement.
#include "StorageCatalogReader.h"

#include <sqlext.h>

#include <vector>

#include "OdbcSlotPool/OdbcSlot.h"
#include "RepositoryAccess/ExecuteSql.h"

namespace Orlevant::TargetAccess {

// Only references are kept, so the operations and the object must outlive the reader. No
// connection is taken until Connect is called.
StorageCatalogReader::StorageCatalogReader(TargetOperations& operations, const structVxlObject& object)
    : operations_(operations), object_(object) {}

StorageCatalogReader::~StorageCatalogReader() {
    // connected_ marks whether the slot is still this reader's to free. It is false before Connect
    // succeeds and again after a reported failure.
    if (connected_) {
        operations_.FreeTargetStatement(held.slot);
    }
}

bool StorageCatalogReader::Connect() {
    connected_ = TakeTarget(operations_, object_.connectKey, held);
    return connected_;
}

bool StorageCatalogReader::Execute(const CString& sql, const char* messageFormat) {
    // Kept because a later fetch that fails is reported together with the query it belongs to.
    sql_ = sql;
    // ODBC refuses to execute on a statement whose cursor is open, and columns bound for the
    // previous query may point to buffers that are gone. Callers therefore bind after Execute, not
    // before.
    CloseCursorAndUnbind(held.statement);
    operations_.lastRetCode = ExecuteSql(held.statement, sql);
    return !Reported(operations_.lastRetCode, messageFormat, true);
}

void StorageCatalogReader::BindText(SQLUSMALLINT column, char* buffer, SQLLEN size, SQLLEN* indicator) {
    SQLBindCol(held.statement, column, SQL_C_CHAR, buffer, size, indicator);
}

void StorageCatalogReader::BindInteger(SQLUSMALLINT column, SQLINTEGER* value, SQLLEN* indicator) {
    SQLBindCol(held.statement, column, SQL_C_SLONG, value, sizeof *value, indicator);
}

Fetched StorageCatalogReader::Fetch(const char* messageFormat) {
    operations_.lastRetCode = SQLFetch(held.statement);
    if (SQL_SUCCEEDED(operations_.lastRetCode)) {
        return Fetched::Row;
    }
    if (operations_.lastRetCode == SQL_NO_DATA || messageFormat == nullptr) {
        return Fetched::End;
    }
    // When the report finds nothing to report for the code, the fetch counts as a row.
    return Reported(operations_.lastRetCode, messageFormat, false) ? Fetched::Failed : Fetched::Row;
}

Fetched StorageCatalogReader::ReadFirstText(const CString& sql, const char* executeMessage, SQLLEN bufferSize,
                                            CString& text) {
    if (!Execute(sql, executeMessage)) {
        return Fetched::Failed;
    }
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    SQLLEN indicator = 0;
    BindText(1, buffer.data(), bufferSize, &indicator);
    const Fetched fetched = Fetch(nullptr);
    if (fetched == Fetched::Row) {
        // The caller's text is written only when a row came. On End and Failed it keeps its old
        // value.
        text = FetchedText(buffer.data(), indicator);
    }
    // The buffer goes with this call: nothing may stay bound to it.
    SQLFreeStmt(held.statement, SQL_UNBIND);
    return fetched;
}

Fetched StorageCatalogReader::FetchRequired(const char* messageFormat) {
    const Fetched fetched = Fetch(messageFormat);
    if (fetched != Fetched::End) {
        return fetched;
    }
    // Fetch lets the end of the rows pass silently, so SQL_NO_DATA is handed to the report here to
    // turn a missing row into a failure.
    return Reported(SQL_NO_DATA, messageFormat, false) ? Fetched::Failed : Fetched::End;
}

CString StorageCatalogReader::Message(const char* messageFormat) const {
    CString message;
    // The format must hold exactly two %s, the type name first and the qualified name second.
    message.Format(messageFormat, object_.typeName.GetString(), object_.qualifiedName.GetString());
    return message;
}

bool StorageCatalogReader::Reported(SQLRETURN rc, const char* messageFormat, bool ignoreNative100) {
    if (!operations_.ReportOdbcError(held.slot, rc, sql_, Message(messageFormat), true, true, true, ignoreNative100,
                                     true)) {
        return false;
    }
    // The report freed the statement (and on a broken link gave the slot back).
    connected_ = false;
    return true;
}

}  // namespace Orlevant::TargetAccess
