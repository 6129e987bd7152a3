// The characters a name put into a statement may hold.
#include "NameCharacters.h"

#include <algorithm>
#include <optional>
#include <string>

#include "CommonBaseLib/Utf8Conversion.h"
#include "Platform/Env/CharacterClass.h"

namespace {

bool IsAsciiLetterOrDigit(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// Letters of any script, and the combining accents of a name written decomposed
// ("e" and U+0301). The modifier letters that look like quotes and accents
// (U+02B9 to U+02FF: "ʼ", "ˮ") are left out: a best-fit conversion to a code page
// makes quotes of them.
bool IsNameLetter(char32_t c) {
    if (c < 0x80) {
        return IsAsciiLetterOrDigit(c) || c == U'_';
    }
    if (c >= 0x0300 && c <= 0x036F) {
        return true;
    }
    if (c >= 0x02B9 && c <= 0x02FF) {
        return false;
    }
    return Platform::Env::IsUnicodeLetterOrDigit(c);
}

CString CodePointText(char32_t c) {
    CString text;
    text.Format("U+%04X", static_cast<unsigned>(c));
    return text;
}

// What c is, for a refusal.
CString Named(char32_t c) {
    switch (c) {
    case U'\'': return "a quote (')";
    case U'"': return "a quote (\")";
    case U'`': return "a back quote (`)";
    case U'$': return "a dollar sign ($)";
    case U'\\': return "a backslash";
    case U';': return "a statement separator (;)";
    case U' ': return "a blank";
    case U'-': return "a hyphen";
    case U'#': return "a number sign (#)";
    default: break;
    }
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    if (control) {
        return "a control character (" + CodePointText(c) + ")";
    }
    if (c < 0x80) {
        return CString("a character that a reader may take for code (") + static_cast<char>(c) + ")";
    }
    return "a character that is neither a letter nor a digit (" + CodePointText(c) + ")";
}

// Whether the place lets a name hold c at all, wherever in the name.
bool AllowedAnywhere(char32_t c, NameAllowance allowance) {
    return IsNameLetter(c) || c == U'.' || ((c == U' ' || c == U'-') && allowance.blanksAndHyphens) ||
           ((c == U'$' || c == U'#') && allowance.dollarAndHash);
}

// What keeps the character at at of a name, one the place allows, from standing
// where it stands; empty when nothing does.
CString WhyMisplacedAt(const std::wstring& name, std::size_t at) {
    const auto c = static_cast<char32_t>(name[at]);
    if (IsNameLetter(c)) {
        return "";
    }
    const bool first = at == 0;
    const bool last = at + 1 == name.size();
    if (c == U'.') {
        return first || last ? CString("a point at its start or end") : CString();
    }
    // a single one between two letters: never "--" nor "$$", nor one that the text
    // beside the name joins
    const bool betweenLetters = !first && !last && IsNameLetter(static_cast<char32_t>(name[at - 1])) &&
                                IsNameLetter(static_cast<char32_t>(name[at + 1]));
    if (!betweenLetters) {
        return Named(c) + " that is not between two letters";
    }
    if (c == U'$' && std::count(name.begin(), name.end(), L'$') > 1) {
        return "a second dollar sign ($), which could make a dollar quote";
    }
    return "";
}

}  // namespace

namespace {

// What in name lies outside the set that allowance gives, quoted parts aside.
CString UnsafeCharacterInText(const std::wstring& name, NameAllowance allowance) {
    // What no reader may be given is named before what only stands in the wrong spot.
    for (const wchar_t c : name) {
        if (!AllowedAnywhere(static_cast<char32_t>(c), allowance)) {
            return Named(static_cast<char32_t>(c));
        }
    }
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (CString why = WhyMisplacedAt(name, at); !why.IsEmpty()) {
            return why;
        }
    }
    return "";
}

// As UnsafeCharacterInText, for a name whose parts may stand in double quotes: the
// inside of each such part as a quoted name, the rest as the place allows.
CString UnsafeCharacterInParts(const std::wstring& name, NameAllowance allowance) {
    NameAllowance quotedName;
    quotedName.blanksAndHyphens = true;
    std::wstring plain;  // the name with each quoted part made one letter
    for (std::size_t at = 0; at < name.size();) {
        const bool partStart = at == 0 || name[at - 1] == L'.';
        const std::size_t close = partStart && name[at] == L'"' ? name.find(L'"', at + 1) : std::wstring::npos;
        if (close == std::wstring::npos || (close + 1 < name.size() && name[close + 1] != L'.')) {
            plain += name[at++];
            continue;
        }
        if (CString why = UnsafeCharacterInText(name.substr(at + 1, close - at - 1), quotedName); !why.IsEmpty()) {
            return why;
        }
        plain += L'q';
        at = close + 1;
    }
    return UnsafeCharacterInText(plain, allowance);
}

}  // namespace

CString UnsafeCharacterIn(const CString& value, NameAllowance allowance) {
    const std::optional<std::wstring> name = Orlevant::TryUtf8ToUtf16(std::string(value.GetString(), value.GetLength()));
    if (!name) {
        return "bytes that are no UTF-8 text";
    }
    return allowance.quotedParts ? UnsafeCharacterInParts(*name, allowance) : UnsafeCharacterInText(*name, allowance);
}
