// Entries of stored strings whose number or length field has a fixed width.
#include "FixedWidthEntry.h"

#include <cstdlib>

namespace {

// Where the field after key starts; -1 when key does not occur.
int FieldStart(const CString& text, const CString& key) {
    const int keyStart = text.Find(key);
    return keyStart < 0 ? -1 : keyStart + key.GetLength();
}

int FieldNumber(const CString& text, int fieldStart, int width) {
    return std::atoi(text.Mid(fieldStart, width).GetString());
}

}  // namespace

std::optional<int> ReadFixedWidthNumber(const CString& text, const CString& key, int width) {
    const int fieldStart = FieldStart(text, key);
    if (fieldStart < 0) {
        return std::nullopt;
    }
    return FieldNumber(text, fieldStart, width);
}

std::optional<CString> ReadFixedWidthText(const CString& text, const CString& key, int width) {
    const int fieldStart = FieldStart(text, key);
    if (fieldStart < 0) {
        return std::nullopt;
    }
    const int length = FieldNumber(text, fieldStart, width);
    // The field's ";" is taken as read; the value starts right after it.
    const int valueStart = fieldStart + width + 1;
    if (length <= 0 || length > text.GetLength() - valueStart) {
        return CString();
    }
    return text.Mid(valueStart, length);
}
