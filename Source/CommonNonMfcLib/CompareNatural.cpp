// Natural-order comparison and the CamelCase to snake_case converter.
#include "CommonNonMfcLib/WideString.h"

#include <cwctype>

namespace Orlevant {
namespace {

// Compares strings so that a longer run of digits ranks higher, and puts underscores at the word
// breaks of a CamelCase name. The comparison skips the common prefix without regard to case and
// decides at the first difference. The converter only inserts underscores and keeps the case of
// the letters.
bool IsDigit(wchar_t ch) { return std::iswdigit(static_cast<wint_t>(ch)) != 0; }
bool IsUpper(wchar_t ch) { return std::iswupper(static_cast<wint_t>(ch)) != 0; }
bool IsLower(wchar_t ch) { return std::iswlower(static_cast<wint_t>(ch)) != 0; }
int Upper(wchar_t ch) { return static_cast<int>(std::towupper(static_cast<wint_t>(ch))); }

}  // namespace

int CompareNatural(const wchar_t* a, const wchar_t* b, bool ignoreCase) {
    int rawDifference = 0;
    bool lastWasDigit = false;
    while (*a != L'\0' && *b != L'\0' && Upper(*a) == Upper(*b)) {
        // Keeps the first difference in case, which decides only when the strings are otherwise
        // equal.
        if (rawDifference == 0) {
            rawDifference = static_cast<int>(*a) - static_cast<int>(*b);
        }
        lastWasDigit = IsDigit(*a);
        ++a;
        ++b;
    }
    if (*a == L'\0' && *b == L'\0') {
        return ignoreCase ? 0 : rawDifference;
    }
    if (IsDigit(*a) && IsDigit(*b)) {
        const int difference = static_cast<int>(*a) - static_cast<int>(*b);
        // The longer run wins, otherwise the first differing digit: "file10" against "file9"
        // starts with difference -8 but returns 1.
        while (IsDigit(*a) && IsDigit(*b)) {
            ++a;
            ++b;
        }
        if (IsDigit(*a)) {
            return 1;
        }
        if (IsDigit(*b)) {
            return -1;
        }
        return difference;
    }
    // The differing position may lie inside a number: "a12" against "a1b" shares "a1", and the run
    // that goes on ranks higher.
    if (lastWasDigit && IsDigit(*a)) {
        return 1;
    }
    if (lastWasDigit && IsDigit(*b)) {
        return -1;
    }
    return Upper(*a) - Upper(*b);
}

std::wstring CamelCaseToSnakeCase(const std::wstring& text) {
    std::wstring result;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (i > 0) {
            const wchar_t previous = text[i - 1];
            const bool hasNext = i + 1 < text.size();
            // An upper-case run breaks before its last letter when a lower-case one follows, so
            // "HTMLPage" gives "HTML_Page"; "Top10" gives "Top_10".
            const bool breakBefore =
                (IsUpper(ch) && !IsUpper(previous) && previous != L'_') ||
                (IsUpper(ch) && IsUpper(previous) && hasNext && IsLower(text[i + 1])) ||
                (IsUpper(previous) && !IsUpper(ch) && !IsLower(ch)) ||
                (IsLower(previous) && !IsLower(ch) && ch != L'_');
            if (breakBefore) {
                result += L'_';
            }
        }
        result += ch;
    }
    return result;
}

}  // namespace Orlevant
