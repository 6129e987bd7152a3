// ReadRows and ReadFirstRow: the fetch patterns of a repository reader over its bound columns.
#pragma once

#include "RepositoryAccess/MetaStatement.h"

// Executes sql and calls onRow() after each fetched row; an execution checked with
// findMessage and every fetch with readMessage. False when a check reported a
// failure (lastError set, the slot released); then onRow has seen the rows before it.
template <typename OnRow>
bool ReadRows(MetaStatement& statement, const CString& sql, const CString& findMessage, const CString& readMessage,
              OnRow onRow, const MetaCheck& check = {}) {
    if (!statement.Execute(sql, findMessage, check)) {
        return false;
    }
    for (;;) {
        switch (statement.Fetch(readMessage, check)) {
            case FetchResult::End: return true;
            case FetchResult::Failed: return false;
            case FetchResult::Row: onRow(); break;
        }
    }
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
