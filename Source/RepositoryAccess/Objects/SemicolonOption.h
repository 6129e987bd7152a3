// SemicolonOptionValue: a "KEY=value;" entry of a target attribute or storage option text.
#pragma once

#include "Platform/Mfc/CString.h"

// The value after the first occurrence of key up to the next ";", which may be
// empty; false when the key or that ";" is missing.
inline bool SemicolonOptionText(const CString& text, const char* key, CString& value) {
    const int start = text.Find(key);
    if (start < 0) {
        return false;
    }
    const int valueStart = start + CString(key).GetLength();
    const int end = text.Find(';', valueStart);
    if (end < 0) {
        return false;
    }
    value = text.Mid(valueStart, end - valueStart);
    return true;
}

// The value after the first occurrence of key up to the next ";"; false when the
// key or that ";" is missing or the value is empty.
inline bool SemicolonOptionValue(const CString& text, const char* key, CString& value) {
    CString found;
    if (!SemicolonOptionText(text, key, found) || found.IsEmpty()) {
        return false;
    }
    value = found;
    return true;
}
