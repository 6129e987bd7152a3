// WholeTextAnswer: writing a whole narrow answer for the caller's buffer.
#include "WholeTextAnswer.h"

#include <stdexcept>

#include "CommonBaseLib/Utf8Conversion.h"
#include "OdbcDriverManager/OdbcText.h"

namespace Orlevant {

namespace {

// Delivers an answer already read whole: a failed result returns at once, otherwise the text is
// cut to the buffer, its full length reported and the cut merged into the result code. The wide
// overload converts first, so its lengths count UTF-16 units.
SqlWString Widened(const std::string& text) {
    try {
        return ToSqlWString(Utf8ToUtf16(text));
    } catch (const std::range_error&) {
        // Malformed UTF-8 must not turn a successful call into an exception.
        return SqlWString(text.begin(), text.end());
    }
}

SQLRETURN WithCut(SQLRETURN result, bool cut) { return cut && result == SQL_SUCCESS ? SQL_SUCCESS_WITH_INFO : result; }

}  // namespace

SQLRETURN WriteAnswer(const WholeTextAnswer& answer, SQLCHAR* buffer, SQLSMALLINT bufferBytes,
                            SQLSMALLINT* textBytes) {
    if (!SQL_SUCCEEDED(answer.result)) {
        return answer.result;
    }
    // A null buffer asks only for the length, so it never counts as cut.
    const bool cut = buffer != nullptr && WriteOutputUtf8Text(answer.text, buffer, bufferBytes);
    if (textBytes != nullptr) {
        *textBytes = static_cast<SQLSMALLINT>(answer.text.size());
    }
    return WithCut(answer.result, cut);
}

SQLRETURN WriteAnswer(const WholeTextAnswer& answer, SQLWCHAR* buffer, SQLSMALLINT bufferCharacters,
                          SQLSMALLINT* textCharacters) {
    if (!SQL_SUCCEEDED(answer.result)) {
        return answer.result;
    }
    const SqlWString wide = Widened(answer.text);
    const bool cut = buffer != nullptr && WriteOutputUtf16Text(wide, buffer, bufferCharacters);
    // Units, not bytes: "é" is 2 bytes but 1 here.
    if (textCharacters != nullptr) {
        *textCharacters = static_cast<SQLSMALLINT>(wide.size());
    }
    return WithCut(answer.result, cut);
}

}  // namespace Orlevant
