// OptionTextWriter: composes an option text and refuses values its length fields cannot state.
#include "_COMMON/OptionTextWriter.h"

#include "_COMMON/OptionStrings.h"

namespace {

// The largest number that width decimal digits hold.
long long LargestInWidth(int width) {
    // A width of 3 multiplies up to 1000 and gives 999. The type is long long because a width of
    // 10 already passes the range of int.
    long long largest = 1;
    for (int digit = 0; digit < width; ++digit) {
        largest *= 10;
    }
    return largest - 1;
}

}  // namespace

// True means the caller must write nothing. An earlier failure is kept, so the first message
// survives and later entries are skipped. A width of 0 or less sets no limit; with width 3, 999
// passes and 1000 or -1 is refused.
bool OptionTextWriter::Refuse(const CString& key, int number, int width, const char* what) {
    if (Failed()) {
        return true;
    }
    if (width <= 0 || (number >= 0 && number <= LargestInWidth(width))) {
        return false;
    }
    failure_.Format("Option \"%s=\" cannot be written: its %s %d does not fit the %d-digit field (0 to %lld).",
                    key.GetString(), what, number, width, LargestInWidth(width));
    return true;
}

void OptionTextWriter::Flag(const CString& key, bool set) {
    if (!Failed()) {
        AppendOptionFlag(text_, key, set);
    }
}

void OptionTextWriter::Int(const CString& key, int value) {
    if (!Failed()) {
        AppendOptionInt(text_, key, value);
    }
}

void OptionTextWriter::FixedInt(const CString& key, int value, int width) {
    if (!Refuse(key, value, width, "number")) {
        text_.AppendFormat("%s=%0*d;", key.GetString(), width, value);
    }
}

// The 0 for maxLength turns cutting off, so a value is written whole or refused.
void OptionTextWriter::Text(const CString& key, const CString& value, int width, bool keepEmpty) {
    if (!Refuse(key, value.GetLength(), width, "value length")) {
        AppendOptionText(text_, key, value, width, 0, keepEmpty);
    }
}

void OptionTextWriter::Raw(const CString& entry) {
    if (!Failed()) {
        text_ += entry;
    }
}
