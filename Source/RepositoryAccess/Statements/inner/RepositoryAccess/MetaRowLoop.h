// ReadRows and ReadFirstRow: the fetch patterns of a repository reader over its bound columns.
#pragma once

#include "RepositoryAccess/MetaStatement.h"

// Executes sql and calls onRow() after each fetched row; the execution checked with
// findMessage under findCheck and every fetch with readMessage under readCheck.
// False when a check reported a failure (lastError set, the slot released); then
// onRow has seen the rows before it.
template <typename OnRow>
bool ReadRows(MetaStatement& statement, const CString& sql, const CString& findMessage, const CString& readMessage,
              OnRow onRow, const MetaCheck& findCheck, const MetaCheck& readCheck) {
    if (!statement.Execute(sql, findMessage, findCheck)) {
        return false;
    }
    for (;;) {
        switch (statement.Fetch(readMessage, readCheck)) {
            case FetchResult::End: return true;
            case FetchResult::Failed: return false;
            case FetchResult::Row: onRow(); break;
        }
    }
}

// ReadRows with the same check for the execution and the fetches.
template <typename OnRow>
bool ReadRows(MetaStatement& statement, const CString& sql, const CString& findMessage, const CString& readMessage,
              OnRow onRow, const MetaCheck& check = {}) {
    return ReadRows(statement, sql, findMessage, readMessage, onRow, check, check);
}

// Executes sql and fetches once: the execution checked with findMessage under
// findCheck, the fetch with readMessage under readCheck. Row when the bound columns
// hold the first row, End when there was none, Failed when a check reported a
// failure (lastError set, the slot released).
FetchResult ReadFirstRow(MetaStatement& statement, const CString& sql, const CString& findMessage,
                         const CString& readMessage, const MetaCheck& findCheck, const MetaCheck& readCheck);

// ReadFirstRow with the same check for the execution and the fetch.
FetchResult ReadFirstRow(MetaStatement& statement, const CString& sql, const CString& findMessage,
                         const CString& readMessage, const MetaCheck& check = {});

// ReadFirstRow where no row is a failure of its own, reported through the check
// with missingMessage as a failed fetch is, so that the caller's lookup leaves its
// error row. True when the bound columns hold the first row, its texts checked as
// every fetch checks them.
bool ReadRequiredRow(MetaStatement& statement, const CString& sql, const CString& findMessage,
                     const CString& readMessage, const CString& missingMessage, const MetaCheck& check = {});
