// LoadOptionText: a load table's option text read entry-aware, so values never pass for keys.
#pragma once

#include "Platform/Mfc/CString.h"

// Keys and flags are found at their first occurrence, as everywhere in option
// strings, but only outside the values of the load options' text entries: a charset
// "UTF8" is not the flag "UTF8;", a modifier holding "ROUTINE=0001;x;" is not the
// routine. Never fails; entries read as OptionStrings.h reads them.
class LoadOptionText {
public:
    explicit LoadOptionText(const CString& options);

    bool HasFlag(const char* key) const;
    bool HasKey(const char* key) const;
    // Whether part (a key with the start of its value) occurs outside text values.
    bool Contains(const char* part) const;
    int Int(const char* key, int defaultValue) const;
    CString Text(const char* key, const CString& defaultValue) const;

private:
    CString original_;
    CString keysOnly_;  // original_ with every text value blanked
};
