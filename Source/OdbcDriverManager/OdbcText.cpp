// Conversions between std::wstring (UTF-32 on Linux) and SQLWCHAR (UTF-16) text.
#include "OdbcDriverManager/OdbcText.h"

#include <algorithm>
#include <stdexcept>

#include "CommonBaseLib/Contract.h"
#include "CommonBaseLib/Utf8Conversion.h"

namespace Orlevant {

namespace {

// High surrogates run from 0xD800 to 0xDBFF and low ones from 0xDC00 to 0xDFFF, so
// LowSurrogateFirst is also the end of the high range.
constexpr char32_t HighSurrogateFirst = 0xD800;
constexpr char32_t LowSurrogateFirst = 0xDC00;
constexpr char32_t SurrogateLast = 0xDFFF;

// The exception type matters: NarrowArgument catches std::range_error and turns it into a failed
// conversion.
[[noreturn]] void BadConversion() { throw std::range_error("bad conversion"); }

// Counts UTF-16 units, not characters, and needs a non-null text with a terminator.
std::size_t SqlWLength(const SQLWCHAR* text) {
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

}  // namespace

SqlWString ToSqlWString(std::wstring_view text) {
    SqlWString result;
    result.reserve(text.size());
    for (const wchar_t character : text) {
        const auto codePoint = static_cast<char32_t>(character);
        // The cast to an unsigned type turns a negative wchar_t into a value above 0x10FFFF, so it
        // is refused here too.
        if (codePoint > 0x10FFFF || (codePoint >= HighSurrogateFirst && codePoint <= SurrogateLast)) {
            BadConversion();
        }
        if (codePoint < 0x10000) {
            result.push_back(static_cast<SQLWCHAR>(codePoint));
        } else {
            // U+1F600 gives offset 0xF600: the upper ten bits, 0x3D, make 0xD83D and the lower
            // ten, 0x200, make 0xDE00.
            const char32_t offset = codePoint - 0x10000;
            result.push_back(static_cast<SQLWCHAR>(HighSurrogateFirst + (offset >> 10)));
            result.push_back(static_cast<SQLWCHAR>(LowSurrogateFirst + (offset & 0x3FF)));
        }
    }
    return result;
}

std::wstring FromSqlWString(const SQLWCHAR* text, std::size_t length) {
    std::wstring result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        if (unit < HighSurrogateFirst || unit > SurrogateLast) {
            result.push_back(static_cast<wchar_t>(unit));
            continue;
        }
        // Refuses a low surrogate without a high one before it, and a high one in the last place.
        // The second test also keeps the read of the next unit within length.
        if (unit >= LowSurrogateFirst || i + 1 == length) {
            BadConversion();
        }
        const char32_t low = text[++i];
        if (low < LowSurrogateFirst || low > SurrogateLast) {
            BadConversion();
        }
        result.push_back(
            static_cast<wchar_t>(0x10000 + ((unit - HighSurrogateFirst) << 10) + (low - LowSurrogateFirst)));
    }
    return result;
}

std::wstring FromSqlWString(const SQLWCHAR* text) { return FromSqlWString(text, SqlWLength(text)); }

std::size_t CheckedCastToSize(std::int64_t value) {
    if (value < 0) {
        throw std::runtime_error(std::to_string(value) + " is out of range: < 0");
    }
    return static_cast<std::size_t>(value);
}

std::wstring AnsiTextArgumentToWString(const SQLCHAR* text, SQLSMALLINT length) {
    // A null text passes only with length 0; null with SQL_NTS fails, since the terminator search
    // would read through it.
    ExpectPrecondition(text != nullptr || length == 0);
    const char* bytes = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) {
        return Utf8ToUtf16(bytes);
    }
    // Zero and the negative lengths other than SQL_NTS read as empty text, so the checked cast
    // below only sees positive values.
    if (length < 1) {
        return {};
    }
    return Utf8ToUtf16(std::string(bytes, CheckedCastToSize(length)));
}

std::wstring WideTextArgumentToWString(const SQLWCHAR* text, SQLSMALLINT length) {
    ExpectPrecondition(text != nullptr || length == 0);
    if (length == SQL_NTS) {
        return FromSqlWString(text);
    }
    if (length < 1) {
        return {};
    }
    return FromSqlWString(text, CheckedCastToSize(length));
}

namespace {

// Returns whether text was lost. The buffer size includes the terminator: five characters into a
// buffer of four store three and a zero, and return true. Without a usable buffer nothing is
// written, and any non-empty text counts as lost.
template <typename Character>
bool WriteCut(const Character* text, std::size_t length, Character* buffer, std::int64_t bufferCharacters) {
    if (buffer == nullptr || bufferCharacters < 1) {
        return length > 0;
    }
    const std::size_t room = static_cast<std::size_t>(bufferCharacters) - 1;
    const std::size_t copied = std::min(length, room);
    std::copy(text, text + copied, buffer);
    buffer[copied] = 0;
    return copied < length;
}

}  // namespace

bool WriteOutputText(std::string_view text, SQLCHAR* buffer, std::int64_t bufferCharacters) {
    return WriteCut(reinterpret_cast<const SQLCHAR*>(text.data()), text.size(), buffer, bufferCharacters);
}

bool WriteOutputText(const SqlWString& text, SQLWCHAR* buffer, std::int64_t bufferCharacters) {
    return WriteCut(text.data(), text.size(), buffer, bufferCharacters);
}

namespace {

constexpr std::size_t LongestUtf8Continuation = 3;

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Where a text cut to room bytes ends: before the lead byte of a character that the
// cut would split.
std::size_t Utf8CutLength(std::string_view text, std::size_t room) {
    // Also keeps text[cut] below within the text, as room equal to the size would index its end.
    if (room >= text.size()) {
        return text.size();
    }
    std::size_t cut = room;
    // For the bytes 61 E2 82 AC and room 3, cut steps from AC over 82 to the lead byte E2, so only
    // the first byte is kept.
    while (cut > 0 && room - cut < LongestUtf8Continuation && IsUtf8Continuation(text[cut])) {
        --cut;
    }
    // Still on a continuation byte after three steps means that this is not valid UTF-8, so the
    // text is cut at room as it stands.
    return IsUtf8Continuation(text[cut]) ? room : cut;
}

}  // namespace

bool WriteOutputUtf8Text(std::string_view text, SQLCHAR* buffer, std::int64_t bufferBytes) {
    if (buffer == nullptr || bufferBytes < 1) {
        return !text.empty();
    }
    const std::size_t kept = Utf8CutLength(text, static_cast<std::size_t>(bufferBytes) - 1);
    // The result is ignored because kept always fits; the loss is judged against the full text
    // instead.
    WriteCut(reinterpret_cast<const SQLCHAR*>(text.data()), kept, buffer, bufferBytes);
    return kept < text.size();
}

bool WriteOutputUtf16Text(const SqlWString& text, SQLWCHAR* buffer, std::int64_t bufferCharacters) {
    if (buffer == nullptr || bufferCharacters < 1) {
        return !text.empty();
    }
    std::size_t kept = std::min(text.size(), static_cast<std::size_t>(bufferCharacters) - 1);
    // Drops a high surrogate whose partner no longer fits: 0041 D83D DE00 into a buffer of three
    // keeps 0041 alone.
    if (kept < text.size() && kept > 0 && text[kept - 1] >= HighSurrogateFirst && text[kept - 1] < LowSurrogateFirst) {
        --kept;
    }
    WriteCut(text.data(), kept, buffer, bufferCharacters);
    return kept < text.size();
}

NarrowArgument::NarrowArgument(const SQLWCHAR* text, std::int64_t length, std::int64_t maxBytes)
    : isNull_(text == nullptr), nullLength_(length) {
    if (isNull_) {
        return;
    }
    if (length < 0 && length != SQL_NTS) {
        converted_ = false;
        return;
    }
    try {
        bytes_ = Utf16ToUtf8(length == SQL_NTS ? FromSqlWString(text)
                                               : FromSqlWString(text, static_cast<std::size_t>(length)));
    } catch (const std::range_error&) {
        converted_ = false;
        return;
    }
    // The limit applies to the converted bytes, not the units passed in: U+20AC is one unit but
    // three bytes.
    converted_ = static_cast<std::int64_t>(bytes_.size()) <= maxBytes;
}

}  // namespace Orlevant
