// Strict conversion between UTF-8 and wide text.
#pragma once

#include <string>

namespace Orlevant {

// Invalid input (a surrogate, a code point above U+10FFFF, a malformed or
// overlong sequence) throws std::range_error "bad conversion".
std::string Utf16ToUtf8(const std::wstring& text);
std::wstring Utf8ToUtf16(const std::string& text);

}  // namespace Orlevant
