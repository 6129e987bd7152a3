// Entries of stored strings whose number or length field has a fixed width.
#pragma once

#include <optional>

#include "Platform/Mfc/CString.h"

// Each key is found at its first occurrence anywhere in text and ends with its "=".

// The decimal number in the width characters after key (leading blanks skipped;
// no digits give 0); no value when key does not occur.
std::optional<int> ReadFixedWidthNumber(const CString& text, const CString& key, int width);

// The value of an entry key, a length field of width characters, ";", the value:
// the value exactly as stored, or the empty text when the length is 0 or less or
// the value would run past the end of text; no value when key does not occur.
std::optional<CString> ReadFixedWidthText(const CString& text, const CString& key, int width);
