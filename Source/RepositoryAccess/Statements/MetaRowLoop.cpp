// The single-row fetch of a repository reader.
#include "RepositoryAccess/MetaRowLoop.h"

// Runs a query and fetches its first row into the columns the caller bound beforehand, telling a
// row, an empty result and a failure apart. ReadRequiredRow builds on that and counts an empty
// result as a failure too.
FetchResult ReadFirstRow(MetaStatement& statement, const CString& sql, const CString& findMessage,
                         const CString& readMessage, const MetaCheck& findCheck, const MetaCheck& readCheck) {
    if (!statement.Execute(sql, findMessage, findCheck)) {
        return FetchResult::Failed;
    }
    return statement.Fetch(readMessage, readCheck);
}

FetchResult ReadFirstRow(MetaStatement& statement, const CString& sql, const CString& findMessage,
                         const CString& readMessage, const MetaCheck& check) {
    return ReadFirstRow(statement, sql, findMessage, readMessage, check, check);
}

bool ReadRequiredRow(MetaStatement& statement, const CString& sql, const CString& findMessage,
                     const CString& readMessage, const CString& missingMessage, const MetaCheck& check) {
    const FetchResult fetched = ReadFirstRow(statement, sql, findMessage, readMessage, check);
    if (fetched == FetchResult::End) {
        // An empty result raises no driver error, so SQL_NO_DATA goes through the central check by
        // hand to report missingMessage. The value returned there is not used: End gives false
        // below in either case.
        statement.Failed(SQL_NO_DATA, missingMessage, check);
    }
    return fetched == FetchResult::Row;
}
