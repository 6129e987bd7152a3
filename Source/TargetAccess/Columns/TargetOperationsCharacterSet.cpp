// Column data types widened for the character set their texts are stored in.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DataTypeTexts.h"

namespace Orlevant::TargetAccess {
namespace {

// Added to a length when the caller asks for room beyond the declared length.
constexpr long kLengthAdjustment = 3;

// The positive length written between the parentheses; nothing for anything else
// or for a length that would not fit once widened.
bool ReadLength(const CString& text, long& length) {
    if (text.IsEmpty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    length = std::strtol(text.GetString(), &end, 10);
    return errno == 0 && *end == '\0' && length >= 0 && length <= INT_MAX / 3 - kLengthAdjustment;
}

}  // namespace

CString TargetOperations::AdjustDataTypeForCharacterSet(CString dataType, bool lengthAdjustment,
                                                        CString characterSet, bool makeVarying) {
    CString result = NormalizeIdentityDataType(dataType);
    if (dataType.CompareNoCase("DATE") == 0) {
        result = "ANSIDATE";
    }
    dataType.Trim();
    dataType.MakeUpper();
    characterSet.MakeUpper();
    const bool utf16 = characterSet.Find("UTF16") >= 0;
    const bool utf8 = characterSet.Find("UTF8") >= 0;
    if (!utf16 && !utf8 && !lengthAdjustment) {
        return result;
    }
    const int open = dataType.Find('(');
    if (open < 0) {
        return result;
    }
    CString base = dataType.Left(open);
    if (makeVarying && base == "CHAR") {
        base = "VARCHAR";
    }
    const int close = dataType.Find(')', open);
    long length = 0;
    if ((base != "VARCHAR" && base != "CHAR") || close < 0 ||
        !ReadLength(dataType.Mid(open + 1, close - open - 1), length)) {
        return result;
    }
    if (lengthAdjustment) {
        length += kLengthAdjustment;
    }
    if (utf16) {
        length *= 2;
    } else if (utf8) {
        length *= 3;
    }
    result.Format("%s(%ld)", base.GetString(), length);
    return result;
}

}  // namespace Orlevant::TargetAccess
