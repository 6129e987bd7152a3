// Strict conversion between UTF-8 and wide text.
#pragma once

#include <optional>
#include <string>

namespace Orlevant {

// Invalid input (a surrogate, a code point above U+10FFFF, a malformed or
// overlong sequence) throws std::range_error "bad conversion".
std::string Utf16ToUtf8(const std::wstring& text);
std::wstring Utf8ToUtf16(const std::string& text);
// The wide form of text, or nothing when text is not UTF-8: for texts that come
// from outside, which the caller refuses with its own words.
std::optional<std::wstring> TryUtf8ToUtf16(const std::string& text);

}  // namespace Orlevant
