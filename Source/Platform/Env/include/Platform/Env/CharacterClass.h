// CharacterClass: what a Unicode character is, by the C library's UTF-8 character tables.
#pragma once

namespace Platform::Env {

// True when code is a letter or digit of any script, by the tables of the "C.UTF-8"
// locale, whatever locale the process runs in; false for everything else (marks,
// punctuation, symbols, blanks, controls) and when those tables cannot be had.
bool IsUnicodeLetterOrDigit(char32_t code);

}  // namespace Platform::Env
