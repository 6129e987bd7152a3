// The names that may be put into a statement: one identifier of the type in each part.
#include "NameCharacters.h"

#include <algorithm>
#include <optional>
#include <string>

#include "CommonBaseLib/Utf8Conversion.h"
#include "UnicodeIdentifier.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool IsJoiner(char32_t c) { return c == kZeroWidthNonJoiner || c == kZeroWidthJoiner; }

// The modifier letters that look like quotes and accents (U+02B9 to U+02FF: "ʼ",
// "ˮ") are left out: a best-fit conversion to a code page makes quotes of them.
bool LooksLikeAQuote(char32_t c) { return c >= 0x02B9 && c <= 0x02FF; }

// Unicode's identifier letters and digits and "_"; the joiners where UAX #31 allows
// them are judged by where they stand.
bool IsNameLetter(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
    }
    return !LooksLikeAQuote(c) && (IsIdentifierContinue(c) || IsJoiner(c));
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

bool IsSqlServerFamily(int dbType) { return dbType == DbSqlServer || dbType == DbPdw; }

// Whether the place lets a name hold c at all, wherever in the name.
bool AllowedAnywhere(char32_t c, NameAllowance allowance) {
    return IsNameLetter(c) || c == U'.' ||
           ((c == U' ' || c == U'-' || IsScriptPunctuation(c)) && allowance.wholeQuotedName) ||
           ((c == U'$' || c == U'#') && allowance.dollarAndHash);
}

// The "#" or "##" that begins a temporary table's name (SQL Server, PDW) or a part
// (Teradata), followed by a letter.
bool IsLeadingHash(const std::u32string& name, std::size_t at, int dbType) {
    std::size_t first = at;
    while (first > 0 && name[first - 1] == U'#') {
        --first;
    }
    std::size_t end = at;
    while (end < name.size() && name[end] == U'#') {
        ++end;
    }
    const bool letterAfter = end < name.size() && IsNameLetter(name[end]) && name[end] != U'_';
    if (IsSqlServerFamily(dbType)) {
        return first == 0 && end <= 2 && letterAfter;
    }
    return dbType == DbTeradata && (first == 0 || name[first - 1] == U'.') && end == first + 1 && letterAfter;
}

// What keeps the character at at of a name, one the place allows, from standing
// where it stands; empty when nothing does.
CString WhyMisplacedAt(const std::u32string& name, std::size_t at, NameAllowance allowance, int dbType) {
    const char32_t c = name[at];
    const bool first = at == 0;
    const bool last = at + 1 == name.size();
    if (IsJoiner(c)) {
        const CString joiner = c == kZeroWidthNonJoiner ? "a zero-width non-joiner (" : "a zero-width joiner (";
        return IsAllowedJoinerAt(name, at) ? CString()
                                           : joiner + CodePointText(c) + ") where Unicode's identifiers take none";
    }
    // only the closing quote ends a whole quoted name: a script's punctuation stands anywhere in it
    if (IsNameLetter(c) || (allowance.wholeQuotedName && IsScriptPunctuation(c))) {
        return "";
    }
    if (c == U'.') {
        return first || last ? CString("a point at its start or end") : CString();
    }
    if (c == U'#' && allowance.dollarAndHash && IsLeadingHash(name, at, dbType)) {
        return "";
    }
    // a single one between two letters: never "--" nor "$$", nor one that the text
    // beside the name joins
    const bool betweenLetters = !first && !last && IsNameLetter(name[at - 1]) && IsNameLetter(name[at + 1]);
    if (!betweenLetters) {
        return Named(c) + " that is not between two letters";
    }
    if (c == U'$' && std::count(name.begin(), name.end(), U'$') > 1) {
        return "a second dollar sign ($), which could make a dollar quote";
    }
    return "";
}

// What keeps part from being one name of its server by its length; empty when nothing does.
CString WhyTooLong(const std::u32string& part, const NameRules& rules) {
    const std::wstring wide(part.begin(), part.end());
    return WhyTooLongFor(rules, CString(Orlevant::Utf16ToUtf8(wide).c_str()));
}

// Whether word, in any letter case, is one the rules reserve: every reserved word is ASCII.
CString WhyReserved(const std::u32string& part, const NameRules& rules) {
    std::string word;
    for (const char32_t c : part) {
        if (c >= 0x80) {
            return "";
        }
        word += static_cast<char>(c);
    }
    if (!word.empty() && IsReservedBy(rules, word)) {
        return "the word " + CString(word.c_str()) + ", which " + DatabaseTypeName(rules.dbType) + " reserves";
    }
    return "";
}

// Hive's lexer reads a plain name of ASCII letters, digits and "_" that begins with a
// letter or a digit ("2024_sales"); anything else only in back quotes.
CString WhyNotAHivePlainName(const std::u32string& part, const NameRules& rules) {
    for (const char32_t c : part) {
        if (c >= 0x80) {
            return "a character that Hive takes in a quoted name only (" + CodePointText(c) + ")";
        }
    }
    if (!part.empty() && part.front() == U'_') {
        return "a name that begins with _, which Hive takes in a quoted name only";
    }
    return WhyReserved(part, rules);
}

// What keeps part, a plain part, from being one plain name of dbType by its first
// letter and its word; empty when nothing does.
CString WhyNotAPlainName(const std::u32string& part, const NameRules& rules) {
    if (rules.dbType == DbHive) {
        return WhyNotAHivePlainName(part, rules);
    }
    std::size_t first = 0;
    while (first < part.size() && part[first] == U'#') {
        ++first;  // a temporary table's "#", judged where it stands
    }
    if (first < part.size() && part[first] != U'_' && !IsIdentifierStart(part[first])) {
        return part[first] < 0x80 ? CString("a name that begins with a digit")
                                  : "a name that begins with a character that begins no name (" +
                                        CodePointText(part[first]) + ")";
    }
    return WhyReserved(part, rules);
}

// What in name lies outside the set that allowance gives, quoted parts aside.
CString UnsafeCharacterInText(const std::u32string& name, NameAllowance allowance, const NameRules& rules) {
    const int dbType = rules.dbType;
    // What no reader may be given is named before what only a whole quoted name may
    // hold, and that before what only stands in the wrong spot.
    NameAllowance widest = allowance;
    widest.wholeQuotedName = true;
    for (const NameAllowance& each : {widest, allowance}) {
        for (const char32_t c : name) {
            if (!AllowedAnywhere(c, each)) {
                return Named(c);
            }
        }
    }
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (CString why = WhyMisplacedAt(name, at, allowance, dbType); !why.IsEmpty()) {
            return why;
        }
    }
    if (allowance.wholeQuotedName) {
        return WhyTooLong(name, rules);
    }
    for (std::size_t begin = 0; begin <= name.size();) {
        const std::size_t end = std::min(name.find(U'.', begin), name.size());
        const std::u32string part = name.substr(begin, end - begin);
        if (CString why = WhyTooLong(part, rules); !why.IsEmpty()) {
            return why;
        }
        if (CString why = WhyNotAPlainName(part, rules); !why.IsEmpty()) {
            return why;
        }
        begin = end + 1;
    }
    return "";
}

// As UnsafeCharacterInText, for a name whose parts may stand in double quotes: the
// inside of each such part as a whole quoted name, the rest as the place allows.
CString UnsafeCharacterInParts(const std::u32string& name, NameAllowance allowance, const NameRules& rules) {
    const int dbType = rules.dbType;
    NameAllowance quotedName;
    quotedName.wholeQuotedName = !IsSqlServerFamily(dbType);
    std::u32string plain;  // the name with each quoted part made one letter
    for (std::size_t at = 0; at < name.size();) {
        const bool partStart = at == 0 || name[at - 1] == U'.';
        const std::size_t close = partStart && name[at] == U'"' ? name.find(U'"', at + 1) : std::u32string::npos;
        if (close == std::u32string::npos || (close + 1 < name.size() && name[close + 1] != U'.')) {
            plain += name[at++];
            continue;
        }
        const std::u32string inside = name.substr(at + 1, close - at - 1);
        if (CString why = UnsafeCharacterInText(inside, quotedName, rules); !why.IsEmpty()) {
            return why;
        }
        if (CString why = WhyTooLong(inside, rules); !why.IsEmpty()) {
            return why;
        }
        plain += U'q';
        at = close + 1;
    }
    return UnsafeCharacterInText(plain, allowance, rules);
}

}  // namespace

CString UnsafeCharacterIn(const CString& value, NameAllowance allowance, const NameRules& rules) {
    const std::optional<std::wstring> wide = Orlevant::TryUtf8ToUtf16(std::string(value.GetString(), value.GetLength()));
    if (!wide) {
        return "bytes that are no UTF-8 text";
    }
    std::u32string name;
    for (const wchar_t c : *wide) {
        name += static_cast<char32_t>(c);
    }
    return allowance.quotedParts ? UnsafeCharacterInParts(name, allowance, rules)
                                 : UnsafeCharacterInText(name, allowance, rules);
}
