// ReadRows: the fetch loop of a repository reader over its bound columns.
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
