// Strict UTF-8 <-> wide text conversion; a wide character is one code point.
#include "CommonBaseLib/Utf8Conversion.h"

#include <stdexcept>

namespace Orlevant {
namespace {

// Converts text strictly in both directions, one wide character per code point, and refuses bad
// input with a single kind of error instead of substituting characters. Both directions share one
// code point check, so neither lets a surrogate or a value above U+10FFFF through. TryUtf8ToUtf16
// wraps the decoder and turns that error into an empty optional.
[[noreturn]] void BadConversion() { throw std::range_error("bad conversion"); }

bool IsValidCodePoint(char32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

}  // namespace

std::string Utf16ToUtf8(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    for (const wchar_t wide : text) {
        const auto code = static_cast<char32_t>(wide);
        if (!IsValidCodePoint(code)) {
            BadConversion();
        }
        // Each range takes the shortest form, with six payload bits per trailing byte: U+00E9
        // falls in the second range and gives 0xC3 0xA9.
        if (code < 0x80) {
            result += static_cast<char>(code);
        } else if (code < 0x800) {
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (code >> 18));
            result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

std::wstring Utf8ToUtf16(const std::string& text) {
    std::wstring result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        int trailing = 0;
        char32_t code = 0;
        // The lowest code point that needs this many bytes; 0xC0 0x80 decodes to 0, which is below
        // 0x80, and is refused as overlong.
        char32_t smallest = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            trailing = 1, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            trailing = 2, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            trailing = 3, code = lead & 0x07, smallest = 0x10000;
        } else {
            BadConversion();
        }
        // Keeps the reads below inside the text: a three-byte lead with only two bytes left gives
        // 2 <= 2 and is refused.
        if (text.size() - at <= static_cast<size_t>(trailing)) {
            BadConversion();
        }
        for (int i = 1; i <= trailing; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
            if ((next & 0xC0) != 0x80) {
                BadConversion();
            }
            // Each trailing byte shifts in six bits: 0xE2 0x82 0xAC goes from 0x2 through 0x82 to
            // 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8.
        if (code < smallest || !IsValidCodePoint(code)) {
            BadConversion();
        }
        result += static_cast<wchar_t>(code);
        at += static_cast<size_t>(trailing) + 1;
    }
    return result;
}

std::optional<std::wstring> TryUtf8ToUtf16(const std::string& text) {
    try {
        return Utf8ToUtf16(text);
    } catch (const std::range_error&) {
        // Other exceptions, such as a failed allocation, still reach the caller.
        return std::nullopt;
    }
}

}  // namespace Orlevant
