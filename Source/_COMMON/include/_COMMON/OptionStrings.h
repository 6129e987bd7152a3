// Option strings: settings kept in one text as "KEY;", "KEY=n;" and "KEY=len;value;" entries.
#pragma once

#include "Platform/Mfc/CString.h"

// Keys are case-sensitive and found at their first occurrence anywhere in the text,
// so a key that ends a longer key is found inside it. None of these functions
// fails: an absent or malformed entry gives the default, or leaves the text as it is.

// Where FindOptionText found a text entry; when not found keyStart, valueStart and
// end are -1 and valueLength 0.
struct OptionPosition {
    int keyStart = -1;
    int valueStart = -1;
    int valueLength = 0;
    int end = -1;  // just after the value's closing ";"
};

// Appends "KEY;" when set.
void AppendOptionFlag(CString& options, const CString& key, bool set);
// Appends "KEY=value;".
void AppendOptionInt(CString& options, const CString& key, int value);
// Appends "KEY=len;value;", the length zero-padded to width digits when width > 0,
// the value cut to at most maxLength bytes (never inside a character) when
// maxLength > 0; an empty value is
// written only when keepEmpty is set.
void AppendOptionText(CString& options, const CString& key, const CString& value, int width, int maxLength,
                      bool keepEmpty);

bool HasOptionFlag(const CString& options, const CString& key);
bool HasOptionKey(const CString& options, const CString& key);
// The leading decimal number after "KEY="; text without digits gives 0. Without the
// entry or its closing ";" gives defaultValue.
int GetOptionInt(const CString& options, const CString& key, int defaultValue);
// A text entry counts as absent when its length field has no closing ";", is zero
// or negative, or runs past the end of the text.
OptionPosition FindOptionText(const CString& options, const CString& key);
CString GetOptionText(const CString& options, const CString& key, const CString& defaultValue);

// Adds the flag when set and absent; when cleared removes every "KEY;".
void SetOptionFlag(CString& options, const CString& key, bool set);
// Appends the entry when absent; otherwise moves it, with the new value, to the end.
// An entry without its closing ";" is left alone.
void SetOptionInt(CString& options, const CString& key, int value);
// Rewrites the entry in place (removing it for an empty value without keepEmpty);
// appends it when the key is absent. A malformed entry of the key (length 0, not a
// number, past the end, no ";") has its key and length field (and, for length 0, the
// empty value's ";") replaced in place, so the new value is the one that reads back.
void SetOptionText(CString& options, const CString& key, const CString& value, int width, int maxLength,
                   bool keepEmpty);
void RemoveOptionInt(CString& options, const CString& key);
void RemoveOptionText(CString& options, const CString& key);
