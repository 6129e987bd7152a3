// StatementOutput: what a user statement or procedure says back, gathered into result texts.
#pragma once

#include <sql.h>

#include <vector>

#include "Platform/Mfc/CString.h"

class CVxlMetaCom;

namespace Orlevant::TargetAccess {

// Messages at or above this length are announced as too large before they are kept.
constexpr int OutputMessageLimit = 512;
// The result column of a statement's status and output rows, with its terminator.
constexpr SQLLEN StatusRowBufferSize = 4001;
// The result code of a statement, procedure or block that failed.
constexpr int kFailureCode = -3;

// Adds one message of the statement's output to added, trimmed on the right and
// ended with CR LF; a message of OutputMessageLimit or more is announced first with
// its length. A message the repository takes as an audit, error or task line is
// written there and not added. Returns whether something was added.
bool AddOutputMessage(CString message, int length, CVxlMetaCom& repository, CString& added);

// One message as SQLError gives it, with the length the driver reports for it.
struct ErrorMessage {
    CString state;
    SQLINTEGER nativeError = 0;
    CString text;
    int length = 0;
};

// The next message SQLError gives for the handles; false when there is none.
bool ReadErrorMessage(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, ErrorMessage& message);

// Every message SQLError gives for the handles, in its order.
std::vector<ErrorMessage> ReadErrorMessages(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement);

// Every informational message SQLError gives for the handles, through
// AddOutputMessage; true when something was added.
bool CollectInformationalMessages(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement,
                                  CVxlMetaCom& repository, CString& added);

// The next SQLError message for the handles; empty when there is none.
CString NextErrorMessage(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement);

// The message of every diagnostic record of the statement, last record first; the
// record number of each in numbers when asked.
std::vector<CString> DiagnosticMessagesLastFirst(SQLHSTMT statement, std::vector<SQLSMALLINT>* numbers = nullptr);

// One status or output row: a value with a comma sets the result code to the number
// before it (a number outside 32 bits counts as failure, kFailureCode) and adds the text after
// it; any other value is added with CR LF.
void TakeStatusRow(const CString& value, int& resultCode, CString& output);

// Fetches every row of the statement's first column through TakeStatusRow, with the
// result code first set to rowStatus for each row when one is given; a fetch error
// sets kFailureCode, adds its message and ends the reading. A row longer than the column's buffer, or
// one a NUL would cut, is never taken in part: the result code becomes kFailureCode,
// "Status row <n> is too long; maximum allowed length is <n>." (or that it holds a
// NUL) is added and the reading ends. False when the column cannot be bound.
bool ReadStatusRows(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, int& resultCode,
                    CString& output, const int* rowStatus = nullptr);

// The kind of ReportActionResult for a result code: 2 success, 4 success to note, 5 failure.
int ResultKind(int resultCode);

}  // namespace Orlevant::TargetAccess
