// OptionTextWriter: composes an option text and refuses values its length fields cannot state.
#pragma once

#include "Platform/Mfc/CString.h"

// Appends entries in the forms of OptionStrings.h. A value whose length needs more
// digits than its entry's fixed-width field, or a number wider than its field, is
// never cut or written: the writer keeps the first such failure, ignores every
// entry after it, and Failed() turns true.
class OptionTextWriter {
public:
    void Flag(const CString& key, bool set);
    // "KEY=value;".
    void Int(const CString& key, int value);
    // "KEY=<value zero-padded to width digits>;"; refused when negative or wider.
    void FixedInt(const CString& key, int value, int width);
    // "KEY=len;value;" with the length zero-padded to width digits (width 0: as many
    // digits as it takes); an empty value only when keepEmpty.
    void Text(const CString& key, const CString& value, int width, bool keepEmpty);
    // Anything else, written as it stands.
    void Raw(const CString& entry);

    bool Failed() const { return !failure_.IsEmpty(); }
    const CString& Failure() const { return failure_; }
    const CString& Result() const { return text_; }

private:
    // True (and the failure kept) when the writer failed before or number does not
    // fit width digits.
    bool Refuse(const CString& key, int number, int width, const char* what);

    CString text_;
    CString failure_;
};
