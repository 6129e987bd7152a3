// ResultColumns: the result columns both statement holders bind, and what a fetch gives.
#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"

namespace Orlevant {

// How the database itself stores a text value, where a driver hands it on in
// another form (the SQLite driver ends a text at its first NUL and reports that
// shorter length, and hands a BLOB on as its hexadecimal literal).
enum class StoredTextForm {
    Whole,    // a text without NUL
    WithNul,  // a text holding a NUL
    Bytes,    // a BLOB, not a text
};

// A character column bound for fetching; NULL reads as the empty text. Its
// capacity is in characters, as the repository's columns count them, so the
// buffer holds that many characters of the longest UTF-8 form: a value that fits
// its column is never cut by the byte length of its characters.
class TextColumn {
public:
    // bufferSize: the column's capacity in characters plus one.
    explicit TextColumn(int bufferSize);
    // The value, cut to the capacity on a character boundary when it is longer.
    CString Value() const;
    bool IsNull() const { return indicator_ == SQL_NULL_DATA; }
    // The stored value holds more characters than the capacity (Value() is cut).
    bool TooLong() const;
    // The stored value holds a NUL character: a CString cannot carry it, so Value()
    // ends there and drops the rest. Where the database told it (TellStored), its
    // word counts; a NUL the driver handed on within the value counts too.
    bool HoldsNul() const;
    // The value is stored as bytes, not as text (TellStored said so).
    bool StoredAsBytes() const { return !IsNull() && stored_ == StoredTextForm::Bytes; }
    // How the database itself stores the value just fetched, nothing when it holds
    // no text there: told by a holder whose driver hands a text on in another form
    // than stored, so that the value is judged by what is stored. Forgotten at the
    // next BindTo.
    void TellStored(std::optional<StoredTextForm> stored) { stored_ = stored; }
    int Capacity() const { return capacity_; }
    // The result column bound last, 0 before the first binding.
    int Column() const { return column_; }
    // Binds the emptied buffer to a result column of statement.
    void BindTo(SQLHSTMT statement, int column);

private:
    bool CutByDriver() const;

    int capacity_;
    int column_ = 0;
    std::vector<char> buffer_;
    SQLLEN indicator_ = SQL_NULL_DATA;
    std::optional<StoredTextForm> stored_;
};

// A 32-bit integer column bound for fetching; NULL reads as 0. The driver hands it
// over as a 64-bit number, so that a stored value beyond the 32-bit range is seen
// instead of wrapped or clamped into another value (another key); the repository
// readers refuse such a row (MetaStatement::Fetch, the executor's RepositoryQuery::Fetch).
class IntColumn {
public:
    int Value() const { return IsNull() ? 0 : static_cast<int>(value_); }
    // The value as an unsigned 32-bit number (NULL reads as 0), for catalog object
    // identifiers such as PostgreSQL's oid, which run above the signed range.
    std::uint32_t UnsignedValue() const { return IsNull() ? 0 : static_cast<std::uint32_t>(value_); }
    bool IsNull() const { return indicator_ == SQL_NULL_DATA; }
    // The fetched value is NULL or fits a 32-bit integer.
    bool InRange() const;
    // Why an out-of-range value is refused, naming its column as the driver names it.
    CString RangeRefusal(SQLHSTMT statement) const;
    // Binds the emptied column to result column `column` of statement.
    void BindTo(SQLHSTMT statement, int column);
    int Column() const { return column_; }

private:
    SQLBIGINT value_ = 0;
    SQLLEN indicator_ = SQL_NULL_DATA;
    int column_ = 0;
};

// What a fetch gave: a row, the end of the rows, or a failure that has been reported.
enum class FetchResult { Row, End, Failed };

}  // namespace Orlevant
