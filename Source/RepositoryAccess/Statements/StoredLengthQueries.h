// StoredLengthQueries: each repository query's form that reads its stored lengths beside it, made once for the process.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "Platform/Mfc/CString.h"

// A query in the form that reads its columns followed, in the same rows, by how
// SQLite stores each (WithStoredLengths).
struct StoredLengthQuery {
    int columns = 0;  // the query's own columns
    CString sql;
};

// Making that form takes the query's columns, read from its text (or, where the text
// does not name them, learned with a statement of their own); a reader runs the
// same text again and again (its values bound as parameters, or the same key read
// anew), so the form is kept by the text, for every connection of the process.
// Safe to use from any thread.
class StoredLengthQueries {
public:
    static StoredLengthQueries& Instance();

    // The form made for sql, none when none was.
    std::optional<StoredLengthQuery> Find(const CString& sql);
    // Keeps query as the form of sql. The texts kept are bounded: when full, the
    // process makes its forms anew.
    void Remember(const CString& sql, const StoredLengthQuery& query);
    // sql's columns are no longer those its form was made from (its table was made anew).
    void Forget(const CString& sql);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, StoredLengthQuery> queries_;
};
