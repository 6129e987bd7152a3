// Option strings: settings kept in one text as "KEY;", "KEY=n;" and "KEY=len;value;" entries.
#include "_COMMON/OptionStrings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "CommonNonMfcLib/Utf8Text.h"

namespace {

// Leading blanks, a sign and decimal digits, read as atol reads them; no digits give 0.
long long LeadingNumber(const CString& text) {
    return std::strtoll(text.GetString(), nullptr, 10);
}

// An overflow gives the nearest int, as atol does with the stored texts' 32-bit long.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The position of "KEY=" and of the ";" that closes the text after it; -1 when absent.
struct KeyedEntry {
    int keyStart = -1;
    int fieldStart = -1;
    int fieldEnd = -1;
};

KeyedEntry FindKeyedEntry(const CString& options, const CString& key) {
    KeyedEntry entry;
    entry.keyStart = options.Find(key + "=");
    if (entry.keyStart < 0) {
        return entry;
    }
    entry.fieldStart = entry.keyStart + key.GetLength() + 1;
    entry.fieldEnd = options.Find(';', entry.fieldStart);
    return entry;
}

}  // namespace

void AppendOptionFlag(CString& options, const CString& key, bool set) {
    if (set) {
        options += key + ";";
    }
}

void AppendOptionInt(CString& options, const CString& key, int value) {
    options.AppendFormat("%s=%d;", key.GetString(), value);
}

void AppendOptionText(CString& options, const CString& key, const CString& value, int width, int maxLength,
                      bool keepEmpty) {
    if (value.IsEmpty() && !keepEmpty) {
        return;
    }
    // A cut ends on a character boundary, so the stored value stays UTF-8.
    const int length = maxLength > 0
                           ? static_cast<int>(Orlevant::Utf8BoundaryBefore(value.str(), static_cast<size_t>(maxLength)))
                           : value.GetLength();
    const CString written = value.Left(length);
    if (width > 0) {
        options.AppendFormat("%s=%0*d;%s;", key.GetString(), width, length, written.GetString());
    } else {
        options.AppendFormat("%s=%d;%s;", key.GetString(), length, written.GetString());
    }
}

bool HasOptionFlag(const CString& options, const CString& key) { return options.Find(key + ";") >= 0; }

bool HasOptionKey(const CString& options, const CString& key) { return options.Find(key + "=") >= 0; }

int GetOptionInt(const CString& options, const CString& key, int defaultValue) {
    const KeyedEntry entry = FindKeyedEntry(options, key);
    if (entry.fieldEnd < 0) {
        return defaultValue;
    }
    return ClampToInt(LeadingNumber(options.Mid(entry.fieldStart, entry.fieldEnd - entry.fieldStart)));
}

OptionPosition FindOptionText(const CString& options, const CString& key) {
    const KeyedEntry entry = FindKeyedEntry(options, key);
    if (entry.fieldEnd < 0) {
        return {};
    }
    const long long length = LeadingNumber(options.Mid(entry.fieldStart, entry.fieldEnd - entry.fieldStart));
    const int valueStart = entry.fieldEnd + 1;
    // A length beyond the text would make every caller cut or read outside it.
    if (length <= 0 || length > options.GetLength() - valueStart) {
        return {};
    }
    OptionPosition position;
    position.keyStart = entry.keyStart;
    position.valueStart = valueStart;
    position.valueLength = static_cast<int>(length);
    position.end = valueStart + position.valueLength + 1;
    return position;
}

CString GetOptionText(const CString& options, const CString& key, const CString& defaultValue) {
    const OptionPosition position = FindOptionText(options, key);
    return position.keyStart < 0 ? defaultValue : options.Mid(position.valueStart, position.valueLength);
}

void SetOptionFlag(CString& options, const CString& key, bool set) {
    if (set) {
        if (!HasOptionFlag(options, key)) {
            options += key + ";";
        }
    } else {
        options.Replace(key + ";", "");
    }
}

void SetOptionInt(CString& options, const CString& key, int value) {
    const KeyedEntry entry = FindKeyedEntry(options, key);
    if (entry.keyStart < 0) {
        AppendOptionInt(options, key, value);
        return;
    }
    if (entry.fieldEnd < 0) {
        return;
    }
    CString rewritten = options.Left(entry.keyStart) + options.Mid(entry.fieldEnd + 1);
    AppendOptionInt(rewritten, key, value);
    options = rewritten;
}

void SetOptionText(CString& options, const CString& key, const CString& value, int width, int maxLength,
                   bool keepEmpty) {
    const OptionPosition position = FindOptionText(options, key);
    int replacedStart = position.keyStart;
    int replacedEnd = position.end;
    if (position.keyStart < 0) {
        const KeyedEntry entry = FindKeyedEntry(options, key);
        if (entry.keyStart < 0) {
            AppendOptionText(options, key, value, width, maxLength, keepEmpty);
            return;
        }
        // A malformed entry (a length of 0, no number, one past the end, or no ";")
        // is found first by every reader: an entry appended behind it would never
        // read back. The new entry takes the place of its key and length field (and
        // of the closing ";" of an empty value); bytes of unknown extent after that
        // stay as they are.
        replacedStart = entry.keyStart;
        replacedEnd = entry.fieldEnd < 0 ? options.GetLength() : entry.fieldEnd + 1;
        if (entry.fieldEnd >= 0 && LeadingNumber(options.Mid(entry.fieldStart, entry.fieldEnd - entry.fieldStart)) == 0 &&
            options.Mid(replacedEnd, 1) == ";") {
            ++replacedEnd;
        }
    }
    CString rewritten = options.Left(replacedStart);
    AppendOptionText(rewritten, key, value, width, maxLength, keepEmpty);
    options = rewritten + options.Mid(replacedEnd);
}

void RemoveOptionInt(CString& options, const CString& key) {
    const KeyedEntry entry = FindKeyedEntry(options, key);
    if (entry.fieldEnd >= 0) {
        options.Delete(entry.keyStart, entry.fieldEnd + 1 - entry.keyStart);
    }
}

void RemoveOptionText(CString& options, const CString& key) {
    const OptionPosition position = FindOptionText(options, key);
    if (position.keyStart >= 0) {
        options.Delete(position.keyStart, position.end - position.keyStart);
    }
}
