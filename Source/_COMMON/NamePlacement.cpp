// Names against the quotes and comments of the statement text they are put into.
#include "_COMMON/NamePlacement.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "IdentifierQuotes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"

namespace {

using Kind = SqlTextPlace::Kind;

// The types whose quoting we know; a text for any other may be read by a driver
// that also takes brackets and back quotes for name quotes (SQLite, Access, MySQL).
bool KnowsItsNameQuotes(int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbDb2:
    case DbTeradata:
    case DbOracle:
    case DbNetezza:
    case DbGreenplum:
    case DbHive:
    case DbParAccel:
    case DbPdw: return true;
    default: return false;
    }
}

SqlTextPlace PlaceOf(Kind kind, char close = '\0', bool escapes = false, int depth = 0, std::string tag = {}) {
    SqlTextPlace place;
    place.kind = kind;
    place.close = close;
    place.escapes = escapes;
    place.depth = depth;
    place.tag = std::move(tag);
    return place;
}

bool IsPostgresFamily(int dbType) { return dbType == DbGreenplum || dbType == DbParAccel; }

// A character that continues a name: a "$" or "E" after one is part of the name,
// not the start of a dollar quote or an escape string.
bool IsNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           byte >= 0x80;
}

// The dollar quote ("$$", "$tag$") that starts at at, within end; empty when none
// does (a "$1" parameter, a lone "$").
std::string DollarTagAt(const CString& text, int at, int end) {
    for (int i = at + 1; i < end; ++i) {
        const char c = text.GetAt(i);
        if (c == '$') {
            return std::string(text.GetString() + at, static_cast<std::size_t>(i + 1 - at));
        }
        const bool digit = c >= '0' && c <= '9';
        if (!IsNameCharacter(c) || (digit && i == at + 1)) {
            return "";
        }
    }
    return "";
}

// The place a quote opens in the type's statements; none when c opens nothing.
std::optional<SqlTextPlace> OpenedBy(char c, int dbType) {
    if (c == '\'' || (c == '"' && dbType == DbHive)) {
        return PlaceOf(Kind::Literal, c);
    }
    if (const char close = NameCloserOf(c, dbType)) {
        return PlaceOf(Kind::QuotedName, close);
    }
    if (!KnowsItsNameQuotes(dbType) && (c == '[' || c == '`')) {
        return PlaceOf(Kind::QuotedName, c == '[' ? ']' : '`');
    }
    return std::nullopt;
}

// What in value ends a statement or line or opens a comment, in the order the
// refusals have always named them; null when nothing does.
const char* StatementBreakIn(const CString& value) {
    if (value.Find(';') >= 0) {
        return "a statement separator (;)";
    }
    if (value.FindOneOf("\r\n") >= 0) {
        return "a line break";
    }
    if (value.Find("--") >= 0) {
        return "a comment opener (--)";
    }
    if (value.Find("/*") >= 0) {
        return "a comment opener (/*)";
    }
    return nullptr;
}

bool HoldsLineBreak(const CString& value) { return value.FindOneOf("\r\n") >= 0; }

CString QuoteText(char quote) {
    switch (quote) {
    case '\'': return "a quote (')";
    case '"': return "a quote (\")";
    case ']': return "a bracket (])";
    default: return "a back quote (`)";
    }
}

}  // namespace

std::vector<SqlLexicon> LexiconsOf(int dbType) {
    if (IsPostgresFamily(dbType)) {
        return {{dbType, true, false}, {dbType, true, true}};
    }
    if (!KnowsItsNameQuotes(dbType)) {
        return {{dbType, false, false}, {dbType, true, false}, {dbType, true, true}};
    }
    return {{dbType, false, false}};
}

SqlTextPlace PlaceAfter(const CString& text, int begin, int end, const SqlLexicon& lexicon, SqlTextPlace entry) {
    end = end < text.GetLength() ? end : text.GetLength();
    SqlTextPlace place = std::move(entry);
    for (int i = begin < 0 ? 0 : begin; i < end; ++i) {
        const char c = text.GetAt(i);
        const char next = i + 1 < end ? text.GetAt(i + 1) : '\0';
        switch (place.kind) {
        case Kind::Outside:
            if (c == '-' && next == '-') {
                place = PlaceOf(Kind::LineComment);
                ++i;
            } else if (c == '/' && next == '*') {
                place = PlaceOf(Kind::BlockComment, '\0', false, 1);
                ++i;
            } else if (lexicon.postgresQuoting && (c == 'E' || c == 'e') && next == '\'' &&
                       !(i > 0 && IsNameCharacter(text.GetAt(i - 1)))) {
                place = PlaceOf(Kind::Literal, '\'', true);
                ++i;
            } else if (std::string tag; lexicon.postgresQuoting && c == '$' &&
                                        !(i > 0 && IsNameCharacter(text.GetAt(i - 1))) &&
                                        !(tag = DollarTagAt(text, i, end)).empty()) {
                place = PlaceOf(Kind::DollarQuoted, '\0', false, 0, tag);
                i += static_cast<int>(tag.size()) - 1;
            } else if (std::optional<SqlTextPlace> opened = OpenedBy(c, lexicon.dbType)) {
                place = std::move(*opened);
                place.escapes = place.kind == Kind::Literal && lexicon.backslashEscapes;
            }
            break;
        case Kind::Literal:
        case Kind::QuotedName:
            if (place.escapes && c == '\\') {
                ++i;  // the character after it belongs to the text inside
            } else if (c == place.close) {
                if (next == place.close) {
                    ++i;  // a doubled quote belongs to the text inside
                } else {
                    place = {};
                }
            }
            break;
        case Kind::DollarQuoted:
            if (text.Mid(i, static_cast<int>(place.tag.size())) == place.tag.c_str() &&
                i + static_cast<int>(place.tag.size()) <= end) {
                i += static_cast<int>(place.tag.size()) - 1;
                place = {};
            }
            break;
        case Kind::LineComment:
            if (c == '\n') {
                place = {};
            }
            break;
        case Kind::BlockComment:
            if (c == '*' && next == '/') {
                ++i;
                if (--place.depth == 0) {
                    place = {};
                }
            } else if (lexicon.postgresQuoting && c == '/' && next == '*') {
                ++i;
                ++place.depth;
            }
            break;
        }
    }
    return place;
}

SqlTextPlace PlaceAfter(const CString& text, int begin, int end, int dbType, SqlTextPlace entry) {
    return PlaceAfter(text, begin, end, LexiconsOf(dbType).front(), std::move(entry));
}

CString PlaceName(const SqlTextPlace& place) {
    switch (place.kind) {
    case Kind::Outside: return "no quotes";
    case Kind::Literal: return "a string literal";
    case Kind::QuotedName: return "a quoted name";
    case Kind::LineComment:
    case Kind::BlockComment: return "a comment";
    case Kind::DollarQuoted: return "a dollar-quoted string";
    }
    return "";
}

CString WhyUnfitAt(const CString& value, SqlTextPlace place, int dbType, const CString& token) {
    switch (place.kind) {
    case Kind::DollarQuoted:
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        if (value.Find('$') >= 0) {
            return "a dollar sign ($) that could end the dollar quote around " + token;
        }
        return "";
    case Kind::Outside:
        if (value.IsEmpty() || (!HoldsLineBreak(value) && IsIdentifierPath(value, dbType))) {
            return "";
        }
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        return "more than a name of " + DatabaseTypeName(dbType) + " where " + token + " stands outside quotes";
    case Kind::Literal:
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        if (value.Find(place.close) >= 0) {
            return QuoteText(place.close) + " that would end the literal around " + token;
        }
        if (value.Find('\\') >= 0) {
            return "a backslash that could end the literal around " + token;
        }
        return "";
    case Kind::QuotedName:
        if (HoldsLineBreak(value)) {
            return "a line break";
        }
        // A driver that cuts a text into statements at ";" may know the standard's
        // double quotes alone (SQLite ODBC 0.9998 refuses "DELETE FROM [a;b]").
        if (place.close != '"' && value.Find(';') >= 0) {
            return "a statement separator (;)";
        }
        if (value.Find(place.close) >= 0) {
            return QuoteText(place.close) + " that would end the quoted name around " + token;
        }
        return "";
    case Kind::LineComment:
    case Kind::BlockComment:
        // A driver that cuts a text into statements may not know comments.
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        if (place.kind == Kind::BlockComment && value.Find("*/") >= 0) {
            return "a comment end (*/) that would end the comment around " + token;
        }
        return "";
    }
    return "";
}

CString WhyUnfitAtAny(const CString& value, const std::vector<SqlTextPlace>& places, int dbType,
                      const CString& token) {
    // A literal read with backslash escapes is the same place for a value, which
    // holds no backslash in any literal.
    const bool certain = std::all_of(places.begin(), places.end(), [&](const SqlTextPlace& place) {
        return place.kind == places.front().kind && place.close == places.front().close &&
               place.depth == places.front().depth && place.tag == places.front().tag;
    });
    if (places.empty() || certain) {
        return WhyUnfitAt(value, places.empty() ? SqlTextPlace{} : places.front(), dbType, token);
    }
    if (value.IsEmpty()) {
        return "";
    }
    if (const char* statementBreak = StatementBreakIn(value)) {
        return statementBreak;
    }
    const std::string_view text(value.GetString(), static_cast<std::size_t>(value.GetLength()));
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (IsNameCharacter(c) && c != '$'); });
    if (plain && IsIdentifierPath(value, dbType)) {
        return "";
    }
    return "more than a plain name where " + token + " stands in text that " + DatabaseTypeName(dbType) +
           " may read in more than one way";
}
