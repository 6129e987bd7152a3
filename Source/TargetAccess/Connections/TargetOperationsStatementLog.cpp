// Statement log read-out and the driver's keyword list of a target connection.
#include <sqlext.h>

#include <vector>

#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/TargetOperations.h"

namespace Orlevant::TargetAccess {
namespace {

// The driver's keyword list is read into a buffer of this size, terminator included.
constexpr SQLSMALLINT kKeywordListBufferSize = 32767;

}  // namespace

bool TargetOperations::GetNextLogStatement(bool& more, CString& statement) {
    more = true;
    statement.Empty();
    const int separator = statementLog.Find(statementSeparator);
    if (separator >= 0) {
        statement = statementLog.Left(separator);
        statementLog = statementLog.Mid(separator + statementSeparator.GetLength());
    } else {
        statement = statementLog;
        more = false;
    }
    if (statementLog.IsEmpty()) {
        more = false;
    }
    return statementLog.IsEmpty();
}

bool TargetOperations::GetTargetKeywordList(int connectKey, CString& keywordList) {
    TargetStatement target(*this, connectKey);
    if (!target.Acquired()) {
        return false;
    }
    std::vector<char> buffer(kKeywordListBufferSize);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(target.Connection(), SQL_KEYWORDS, buffer.data(), kKeywordListBufferSize, &length);
    if (!SQL_SUCCEEDED(rc) || length < 1) {
        return false;
    }
    CString list(buffer.data());
    list.MakeUpper();
    list.Replace("'", "''");
    list.Replace(",", "','");
    keywordList = "'" + list + "'";
    return true;
}

}  // namespace Orlevant::TargetAccess
