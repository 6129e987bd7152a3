// WholeTextAnswer: a narrow answer of the driver manager read whole, then written for
// a caller's narrow or wide buffer.
#pragma once

#include <sql.h>

#include <limits>
#include <string>

namespace Orlevant {

// Larger than any text whose length a SQLSMALLINT can give, so the driver never cuts.
constexpr SQLSMALLINT WholeTextBytes = std::numeric_limits<SQLSMALLINT>::max();

// A buffer of our own for a whole narrow answer, and the text the driver wrote there.
class WholeTextBuffer {
public:
    WholeTextBuffer() : bytes_(static_cast<std::size_t>(WholeTextBytes), '\0') {}
    SQLCHAR* Data() { return reinterpret_cast<SQLCHAR*>(bytes_.data()); }
    std::string Text() const { return std::string(bytes_.c_str()); }

private:
    std::string bytes_;
};

struct WholeTextAnswer {
    SQLRETURN result = SQL_ERROR;
    std::string text;  // UTF-8, or the driver's bytes as they came
};

// Calls read(buffer, WholeTextBytes, length) with a buffer of our own.
template <typename Read>
WholeTextAnswer ReadWholeText(Read read) {
    WholeTextBuffer whole;
    SQLSMALLINT length = 0;
    const SQLRETURN result = read(whole.Data(), WholeTextBytes, &length);
    return {result, SQL_SUCCEEDED(result) ? whole.Text() : std::string()};
}

// Write a successful answer into the caller's buffer (a null buffer receives nothing)
// cut on a character boundary, with the whole length in bytes, resp. in UTF-16 units,
// and turn SQL_SUCCESS into SQL_SUCCESS_WITH_INFO when they cut, as ODBC says. Any
// other result comes back unchanged and writes nothing. Narrow text that is not
// UTF-8 reaches a wide buffer one byte per unit, as the driver manager widens it.
SQLRETURN WriteAnswer(const WholeTextAnswer& answer, SQLCHAR* buffer, SQLSMALLINT bufferBytes,
                            SQLSMALLINT* textBytes);
SQLRETURN WriteAnswer(const WholeTextAnswer& answer, SQLWCHAR* buffer, SQLSMALLINT bufferCharacters,
                          SQLSMALLINT* textCharacters);

}  // namespace Orlevant
