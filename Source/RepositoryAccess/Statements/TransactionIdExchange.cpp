// The results a transaction's start and its id leave before a caller's own, read and passed over.
#include "TransactionIdExchange.h"

#include <sqlext.h>

#include <array>

namespace {

// The result code of a call that answered rc after an earlier call answered
// sent: a warning of either stays told.
SQLRETURN Joined(SQLRETURN sent, SQLRETURN rc) {
    return rc == SQL_SUCCESS && sent == SQL_SUCCESS_WITH_INFO ? sent : rc;
}

// The first value of the statement's current result, fetched into a column bound
// only for it: the caller binds none (StatementCall::fillsBuffers).
SQLRETURN ReadFirstValue(SQLHSTMT statement, CString& value) {
    std::array<char, 32> text{};
    SQLLEN indicator = SQL_NULL_DATA;
    SQLRETURN rc = SQLBindCol(statement, 1, SQL_C_CHAR, text.data(), static_cast<SQLLEN>(text.size()), &indicator);
    if (SQL_SUCCEEDED(rc)) {
        rc = SQLFetch(statement);
    }
    SQLBindCol(statement, 1, SQL_C_CHAR, nullptr, 0, nullptr);
    if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
        value = text.data();
    }
    return rc;
}

}  // namespace

SQLRETURN SendWithTransactionId(const CVxlMetaCom::StatementCall& call, const CString& begin, bool withCallText,
                                CString& transactionId) {
    transactionId.Empty();
    CString text = begin + "; " + kTransactionIdQuery;
    if (withCallText) {
        text += "; " + call.sql;
    }
    const SQLRETURN sent = call.send(text);
    if (!SQL_SUCCEEDED(sent)) {
        return sent;
    }
    // The opening statement answers with no columns; the id is the next result's.
    SQLRETURN rc = SQLMoreResults(call.statement);
    if (SQL_SUCCEEDED(rc)) {
        rc = ReadFirstValue(call.statement, transactionId);
    }
    if (!SQL_SUCCEEDED(rc)) {
        return rc == SQL_NO_DATA ? SQL_ERROR : rc;
    }
    rc = SQLMoreResults(call.statement);
    if (!withCallText) {
        return rc == SQL_NO_DATA ? sent : rc;
    }
    // The caller's text answers at least once; a driver that tells no result for
    // it tells nothing of it either.
    if (!SQL_SUCCEEDED(rc)) {
        return rc == SQL_NO_DATA ? SQL_ERROR : rc;
    }
    rc = Joined(sent, rc);
    if (!call.read) {
        return rc;
    }
    const SQLRETURN read = call.read();
    return SQL_SUCCEEDED(read) ? rc : read;
}
