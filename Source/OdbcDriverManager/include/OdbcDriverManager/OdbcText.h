// Text conversions between the program's wide strings and ODBC text arguments.
#pragma once

#include <sql.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orlevant {

// The UTF-16 text that SQLWCHAR buffers hold, NUL-terminated by its c_str().
using SqlWString = std::basic_string<SQLWCHAR>;

// UTF-16 for the driver manager. Throws std::range_error "bad conversion" for a
// value that is not a Unicode scalar value.
SqlWString ToSqlWString(std::wstring_view text);
// Throws std::range_error "bad conversion" for an unpaired surrogate.
std::wstring FromSqlWString(const SQLWCHAR* text, std::size_t length);
// The text up to its first NUL.
std::wstring FromSqlWString(const SQLWCHAR* text);

// Throws std::runtime_error "<value> is out of range: < 0" for a negative value.
std::size_t CheckedCastToSize(std::int64_t value);

// An ODBC text argument with its length: SQL_NTS reads up to the NUL, other lengths
// below 1 give the empty text, n reads n characters. A null text with a length
// other than 0 fails the precondition (std::logic_error). ANSI text is UTF-8 and
// throws std::range_error "bad conversion" when it is not.
std::wstring AnsiTextArgumentToWString(const SQLCHAR* text, SQLSMALLINT length);
std::wstring WideTextArgumentToWString(const SQLWCHAR* text, SQLSMALLINT length);

// Copies a text into an ODBC output buffer of bufferCharacters characters, the NUL
// included, cut to fit; a null buffer or a size below 1 receives nothing. True when
// the text was cut (the ODBC function then answers SQL_SUCCESS_WITH_INFO).
bool WriteOutputText(std::string_view text, SQLCHAR* buffer, std::int64_t bufferCharacters);
bool WriteOutputText(const SqlWString& text, SQLWCHAR* buffer, std::int64_t bufferCharacters);
// The same for UTF-8 text in a buffer of bufferBytes bytes, except that a cut text
// ends before the character that would not fit whole, never inside it. Bytes that
// are not UTF-8 are cut like any others.
bool WriteOutputUtf8Text(std::string_view text, SQLCHAR* buffer, std::int64_t bufferBytes);
// The same for UTF-16 text in a buffer of bufferCharacters units: a cut never ends
// between the two halves of a surrogate pair.
bool WriteOutputUtf16Text(const SqlWString& text, SQLWCHAR* buffer, std::int64_t bufferCharacters);

// A text for a caller's buffer of units units by ODBC's rules, as the driver
// manager's own texts are cut: what fits with its terminator (without it), never
// part of a character, and whether the text was cut to fit.
inline std::pair<std::vector<SQLCHAR>, bool> CutForCaller(const std::vector<SQLCHAR>& whole, std::int64_t units) {
    std::vector<SQLCHAR> buffer(static_cast<std::size_t>(std::max<std::int64_t>(units, 0)), 0);
    const bool cut = WriteOutputUtf8Text(std::string_view(reinterpret_cast<const char*>(whole.data()), whole.size()),
                                         buffer.data(), units);
    buffer.resize(static_cast<std::size_t>(std::find(buffer.begin(), buffer.end(), 0) - buffer.begin()));
    return {std::move(buffer), cut};
}

inline std::pair<std::vector<SQLWCHAR>, bool> CutForCaller(const std::vector<SQLWCHAR>& whole, std::int64_t units) {
    std::vector<SQLWCHAR> buffer(static_cast<std::size_t>(std::max<std::int64_t>(units, 0)), 0);
    const bool cut = WriteOutputUtf16Text(SqlWString(whole.begin(), whole.end()), buffer.data(), units);
    buffer.resize(static_cast<std::size_t>(std::find(buffer.begin(), buffer.end(), 0) - buffer.begin()));
    return {std::move(buffer), cut};
}

// A wide text argument for the driver manager's narrow entry point. A null text
// stays null with its length as given; any other text goes as UTF-8 with
// its length in bytes. A text that is no valid UTF-16, has a negative length other
// than SQL_NTS, or grows beyond maxBytes is not converted: the caller then hands the
// wide call over as it stands, for the driver manager to judge.
class NarrowArgument {
public:
    NarrowArgument(const SQLWCHAR* text, std::int64_t length, std::int64_t maxBytes);

    bool Converted() const { return converted_; }
    SQLCHAR* Pointer() { return isNull_ ? nullptr : reinterpret_cast<SQLCHAR*>(bytes_.data()); }
    std::int64_t Length() const { return isNull_ ? nullLength_ : static_cast<std::int64_t>(bytes_.size()); }

private:
    bool isNull_;
    std::int64_t nullLength_;
    bool converted_ = true;
    std::string bytes_;
};

}  // namespace Orlevant
