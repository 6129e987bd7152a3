// UnicodeIdentifier: Unicode's own identifier classes (UAX #31), as ICU's character data gives them.
#pragma once

#include <string>

// XID_Start: a character that may begin an identifier.
bool IsIdentifierStart(char32_t c);
// XID_Continue: a character that may follow the first of an identifier.
bool IsIdentifierContinue(char32_t c);
// Punctuation inside the words of a script (the Tibetan tsheg U+0F0B, the katakana
// middle dot U+30FB): of a script of its own, no syntax, no quote, and nothing that
// becomes or looks like ASCII (so not U+05F3 HEBREW PUNCTUATION GERESH, an apostrophe
// to the eye and to a best-fit conversion).
bool IsScriptPunctuation(char32_t c);
// Whether the zero-width joiner or non-joiner at at of part stands where UAX #31
// allows it (A1: a non-joiner between letters that join on either side; A2 and B:
// either after a virama); false for any other character.
bool IsAllowedJoinerAt(const std::u32string& part, std::size_t at);
