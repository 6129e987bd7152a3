// WholeTextAnswer: a narrow answer of the driver manager read whole, then written for
// a caller's narrow or wide buffer.
#pragma once

#include <sql.h>

#include <limits>
#include <string>
#include <utility>

namespace Orlevant {

// Larger than any text whose length a SQLSMALLINT can give, so the driver never cuts.
constexpr SQLSMALLINT WholeTextBytes = std::numeric_limits<SQLSMALLINT>::max();
// Room for most answers, which a first read takes: a buffer made for every
// read costs its bytes' clearing (a diagnostic record's texts are read for
// every warned row a server fetches ahead).
constexpr SQLSMALLINT ShortTextBytes = 512;

// A buffer of our own for a narrow answer, and the text the driver wrote there.
template <SQLSMALLINT Bytes>
class TextBuffer {
public:
    TextBuffer() : bytes_(static_cast<std::size_t>(Bytes), '\0') {}
    SQLCHAR* Data() { return reinterpret_cast<SQLCHAR*>(bytes_.data()); }
    std::string Text() const { return std::string(bytes_.c_str()); }

private:
    std::string bytes_;
};

struct WholeTextAnswer {
    SQLRETURN result = SQL_ERROR;
    std::string text;  // UTF-8, or the driver's bytes as they came
};

// Calls read(buffer, WholeTextBytes, length) with a buffer of our own, for an
// answer that reading takes away (SQLError).
template <typename Read>
WholeTextAnswer ReadWholeTextOnce(Read read) {
    TextBuffer<WholeTextBytes> whole;
    SQLSMALLINT length = 0;
    const SQLRETURN result = read(whole.Data(), WholeTextBytes, &length);
    return {result, SQL_SUCCEEDED(result) ? whole.Text() : std::string()};
}

// Calls read(buffer, length of buffer, length) with a buffer of our own, first
// a short one, and again with one of WholeTextBytes where the text may not
// have fit: it fills the short one, or the length the driver tells would.
// For answers that reading again changes nothing of.
template <typename Read>
WholeTextAnswer ReadWholeText(Read read) {
    {
        TextBuffer<ShortTextBytes> first;
        SQLSMALLINT length = 0;
        const SQLRETURN result = read(first.Data(), ShortTextBytes, &length);
        if (!SQL_SUCCEEDED(result)) {
            return {result, std::string()};
        }
        std::string text = first.Text();
        if (text.size() + 1 < static_cast<std::size_t>(ShortTextBytes) && length < ShortTextBytes - 1) {
            return {result, std::move(text)};
        }
    }
    return ReadWholeTextOnce(read);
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
