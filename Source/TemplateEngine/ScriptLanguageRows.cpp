// ScriptLanguageRows: the script languages of the repository read over a row source.
#include "TemplateEngine/ScriptLanguageRows.h"

#include <sqlext.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "CommonBaseLib/Utf8Conversion.h"

namespace Orlevant {

namespace {

// Collects the built-in operation types and the user-defined languages that a cursor yields row by
// row. Each column comes as an ODBC value with a length indicator, and the indicator is checked
// before the value is used. A null name becomes an empty text, while a null key or an impossible
// length throws, which abandons the whole read instead of returning a partial set.
constexpr SQLLEN kKeyBytes = sizeof(SQLINTEGER);

bool IsHighSurrogate(SQLWCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(SQLWCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 units to UTF-8; an unpaired surrogate throws std::range_error.
std::string Utf16UnitsToUtf8(const SQLWCHAR* units, size_t count) {
    std::wstring text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (IsHighSurrogate(units[i]) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
            // Joins a pair into one code point, which needs a 32-bit wchar_t: 0xD83D 0xDE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            text.push_back(static_cast<wchar_t>(0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            // A lone surrogate also passes through here and is left for Utf16ToUtf8 to reject.
            text.push_back(static_cast<wchar_t>(units[i]));
        }
    }
    return Utf16ToUtf8(text);
}

CString ReadName(const ScriptLanguageRow& row) {
    if (row.nameIndicator == SQL_NULL_DATA) {
        return CString();
    }
    if (row.nameBuffer.empty()) {
        throw std::logic_error("Cannot get item count if no buffer is allocated");
    }
    const auto bufferBytes = static_cast<SQLLEN>(row.nameBuffer.size() * sizeof(SQLWCHAR));
    const SQLLEN bytes = row.nameIndicator == SQL_NO_TOTAL ? bufferBytes : row.nameIndicator;
    // The indicator counts bytes: in a buffer of 65 units (130 bytes), 20 means ten units. A
    // length of 130 or more leaves no room for the terminator and is accepted only when
    // nameMayBeCut is set; SQL_NO_TOTAL counts as a full buffer and needs the flag too.
    if (bytes < 0 || bytes % static_cast<SQLLEN>(sizeof(SQLWCHAR)) != 0 || (!row.nameMayBeCut && bytes >= bufferBytes)) {
        throw std::logic_error("Data is not valid");
    }
    // The buffer's last unit holds the terminator.
    const size_t units = std::min(static_cast<size_t>(bytes) / sizeof(SQLWCHAR), row.nameBuffer.size() - 1);
    return CString(Utf16UnitsToUtf8(row.nameBuffer.data(), units).c_str());
}

int ReadKey(const ScriptLanguageRow& row) {
    if (row.keyIndicator == SQL_NULL_DATA) {
        throw std::logic_error("Can't access null object");
    }
    if (row.keyIndicator != kKeyBytes) {
        throw std::logic_error("Data is not valid");
    }
    return static_cast<int>(row.key);
}

}  // namespace

ScriptLanguageSet GetAllScriptLanguages(ScriptLanguageRowSource& source) {
    ScriptLanguageSet languages(AllOperationTypes.begin(), AllOperationTypes.end());
    const std::shared_ptr<ScriptLanguageCursor> cursor = source.OpenCursor();
    for (; !cursor->AtEnd(); cursor->Next()) {
        const ScriptLanguageRow& row = cursor->CurrentRow();
        // Read before the key, so a row with both columns bad reports the name's error.
        const CString name = ReadName(row);
        languages.insert(OperationType::UserDefined(ReadKey(row), name));
    }
    return languages;
}

}  // namespace Orlevant
