// SemicolonOptionValue: a "KEY=value;" entry of a target attribute or storage option text.
#pragma once

#include "Platform/Mfc/CString.h"

// The value after the first occurrence of key up to the next ";"; false when the
// key or that ";" is missing or the value is empty.
inline bool SemicolonOptionValue(const CString& text, const char* key, CString& value) {
    const int start = text.Find(key);
    if (start < 0) {
        return false;
    }
    const int valueStart = start + CString(key).GetLength();
    const int end = text.Find(';', valueStart);
    if (end <= valueStart) {
        return false;
    }
    value = text.Mid(valueStart, end - valueStart);
    return true;
}
