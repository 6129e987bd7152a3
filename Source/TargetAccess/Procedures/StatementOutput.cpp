// Gathering a target statement's messages, diagnostics and status rows into result texts.
#include "OdbcClientLib/DiagnosticRecord.h"
#include "StatementOutput.h"

#include <sqlext.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "CatalogTextRefusal.h"
#include "RepositoryAccess/CVxlMetaCom.h"

namespace Orlevant::TargetAccess {
namespace {

// The buffer of one message read with SQLError.
constexpr SQLSMALLINT kErrorMessageBuffer = 512;
// The buffer of one diagnostic record's message.
constexpr SQLSMALLINT kDiagnosticMessageBuffer = 1024;
// A driver that never runs out of messages must not hold the caller forever.
constexpr size_t kMaxMessagesRead = 10000;

// The number before the comma, as atol reads it; one that does not fit 32 bits
// would wrap to an arbitrary status, possibly success, so it reads as failure.
int StatusNumber(const CString& text) {
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return kFailureCode;
    }
    return static_cast<int>(value);
}

}  // namespace

bool AddOutputMessage(CString message, int length, CVxlMetaCom& repository, CString& added) {
    if (length >= OutputMessageLimit) {
        CString notice;
        notice.Format("Message length (%d) too large (Maximum is %d)\r\n", length, OutputMessageLimit);
        added += notice;
    } else if (repository.ProcessVxWrkLine(message)) {
        return false;
    }
    message.TrimRight();
    added += message + "\r\n";
    return true;
}

bool ReadErrorMessage(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, ErrorMessage& message) {
    char state[SQL_SQLSTATE_SIZE + 1] = {};
    char text[kErrorMessageBuffer] = {};
    SQLSMALLINT length = 0;
    message.nativeError = 0;
    const SQLRETURN rc = ReadDiagnosticRecord({environment, connection, statement}, NextDiagnosticRecord,
                                              {state, &message.nativeError, text, sizeof text, &length});
    if (!SQL_SUCCEEDED(rc)) {
        return false;
    }
    message.state = state;
    message.text = text;
    message.length = length;
    return true;
}

std::vector<ErrorMessage> ReadErrorMessages(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement) {
    std::vector<ErrorMessage> messages;
    ErrorMessage message;
    while (messages.size() < kMaxMessagesRead && ReadErrorMessage(environment, connection, statement, message)) {
        messages.push_back(message);
    }
    return messages;
}

bool CollectInformationalMessages(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement,
                                  CVxlMetaCom& repository, CString& added) {
    bool any = false;
    for (const ErrorMessage& message : ReadErrorMessages(environment, connection, statement)) {
        any = AddOutputMessage(message.text, message.length, repository, added) || any;
    }
    return any;
}

CString NextErrorMessage(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement) {
    ErrorMessage message;
    return ReadErrorMessage(environment, connection, statement, message) ? message.text : CString();
}

std::vector<CString> DiagnosticMessagesLastFirst(SQLHSTMT statement, std::vector<SQLSMALLINT>* numbers) {
    std::vector<CString> messages;
    SQLINTEGER count = 0;
    if (SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &count, 0, nullptr) != SQL_SUCCESS) {
        return messages;
    }
    for (SQLINTEGER record = count; record >= 1; --record) {
        char state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER nativeError = 0;
        char message[kDiagnosticMessageBuffer] = {};
        SQLSMALLINT length = 0;
        const auto number = static_cast<SQLSMALLINT>(record);
        const SQLRETURN rc = ReadDiagnosticRecord({.statement = statement}, number,
                                                  {state, &nativeError, message, sizeof message, &length});
        if (!SQL_SUCCEEDED(rc)) {
            continue;
        }
        messages.emplace_back(message);
        if (numbers != nullptr) {
            numbers->push_back(number);
        }
    }
    return messages;
}

void TakeStatusRow(const CString& value, int& resultCode, CString& output) {
    const int comma = value.Find(',');
    if (comma < 0) {
        output += value + "\r\n";
        return;
    }
    resultCode = StatusNumber(value.Left(comma));
    output += value.Mid(comma + 1);
}

bool ReadStatusRows(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, int& resultCode,
                    CString& output, const int* rowStatus) {
    char value[StatusRowBufferSize] = {};
    SQLLEN indicator = 0;
    const SQLRETURN bound = SQLBindCol(statement, 1, SQL_C_CHAR, value, sizeof value, &indicator);
    if (!SQL_SUCCEEDED(bound)) {
        return false;
    }
    for (int row = 1;; ++row) {
        value[0] = '\0';
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            // The rows not read may hold the status that fails the statement: an
            // earlier row's success does not stand for them.
            resultCode = kFailureCode;
            output += NextErrorMessage(environment, connection, statement) + "\r\n";
            break;
        }
        // A cut row may hold the status of success with a message that is not the
        // statement's, or lose the status a later part of it would have set.
        CString what;
        what.Format("Status row %d", row);
        const CString refusal = CatalogTextRefusal(value, sizeof value, indicator, what);
        if (!refusal.IsEmpty()) {
            resultCode = kFailureCode;
            output += refusal + "\r\n";
            break;
        }
        if (rowStatus != nullptr) {
            resultCode = *rowStatus;
        }
        TakeStatusRow(indicator == SQL_NULL_DATA ? CString() : CString(value), resultCode, output);
    }
    SQLFreeStmt(statement, SQL_UNBIND);
    return true;
}

int ResultKind(int resultCode) {
    if (resultCode == 1) {
        return 2;
    }
    return resultCode == -1 ? 4 : 5;
}

}  // namespace Orlevant::TargetAccess
