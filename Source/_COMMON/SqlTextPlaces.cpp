// Where a point of a statement text stands, by each reading of its database type.
#include "_COMMON/NamePlacement.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "IdentifierQuotes.h"
#include "_COMMON/DatabaseTypes.h"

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

SqlTextPlace PlaceOf(Kind kind, char close = '\0', int depth = 0) {
    SqlTextPlace place;
    place.kind = kind;
    place.close = close;
    place.depth = depth;
    return place;
}

// A character that continues a name: a "$", "E" or "q" after one is part of the
// name, not the start of a dollar quote or a prefixed literal.
bool IsNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           byte >= 0x80;
}

bool FollowsName(const CString& text, int at) { return at > 0 && IsNameCharacter(text.GetAt(at - 1)); }

std::string_view TextFrom(const CString& text, int at, int end) {
    return {text.GetString() + at, static_cast<std::size_t>(end - at)};
}

// The dollar quote ("$$", "$tag$") that starts at at, within end; empty when none
// does (a "$1" parameter, a lone "$").
std::string DollarTagAt(const CString& text, int at, int end) {
    for (int i = at + 1; i < end; ++i) {
        const char c = text.GetAt(i);
        if (c == '$') {
            return std::string(TextFrom(text, at, i + 1));
        }
        const bool digit = c >= '0' && c <= '9';
        if (!IsNameCharacter(c) || (digit && i == at + 1)) {
            return "";
        }
    }
    return "";
}

// The length of Oracle's prefix of an alternative literal ("q'", "nq'") at at, its
// delimiter within end; 0 where none starts.
int AlternativeQuotePrefixAt(const CString& text, int at, int end) {
    if (FollowsName(text, at)) {
        return 0;
    }
    const bool national = (text.GetAt(at) == 'n' || text.GetAt(at) == 'N') && at + 1 < end;
    const int q = national ? at + 1 : at;
    const bool quoted = (text.GetAt(q) == 'q' || text.GetAt(q) == 'Q') && q + 2 < end && text.GetAt(q + 1) == '\'';
    // A blank, tab or line break is no delimiter: the database refuses the literal.
    const char delimiter = quoted ? text.GetAt(q + 2) : ' ';
    return delimiter != ' ' && delimiter != '\t' && delimiter != '\r' && delimiter != '\n' ? q + 2 - at : 0;
}

char AlternativeCloserOf(char delimiter) {
    switch (delimiter) {
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    case '(': return ')';
    default: return delimiter;
    }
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

// Reads the character at i (and any it takes with it) outside quotes.
void ReadOutside(const CString& text, int& i, int end, const SqlLexicon& lexicon, SqlTextPlace& place) {
    const char c = text.GetAt(i);
    const char next = i + 1 < end ? text.GetAt(i + 1) : '\0';
    if (c == '-' && next == '-') {
        place = PlaceOf(Kind::LineComment);
        ++i;
    } else if (c == '/' && next == '*') {
        place = PlaceOf(Kind::BlockComment, '\0', 1);
        ++i;
    } else if (lexicon.postgresQuoting && (c == 'E' || c == 'e') && next == '\'' && !FollowsName(text, i)) {
        place = PlaceOf(Kind::Literal, '\'');
        place.escapes = true;
        ++i;
    } else if (std::string tag; lexicon.postgresQuoting && c == '$' && !FollowsName(text, i) &&
                                !(tag = DollarTagAt(text, i, end)).empty()) {
        i += static_cast<int>(tag.size()) - 1;
        place = PlaceOf(Kind::DollarQuoted);
        place.tag = std::move(tag);
        place.body.emplace_back();
    } else if (const int prefix = lexicon.alternativeQuoting ? AlternativeQuotePrefixAt(text, i, end) : 0) {
        i += prefix;
        place = PlaceOf(Kind::Literal, AlternativeCloserOf(text.GetAt(i)));
        place.alternative = true;
    } else if (std::optional<SqlTextPlace> opened = OpenedBy(c, lexicon.dbType)) {
        place = std::move(*opened);
        place.escapes = place.kind == Kind::Literal && lexicon.backslashEscapes;
    }
}

// Reads the character at i (and any it takes with it) in place, which is not a
// dollar-quoted string.
void ReadCharacter(const CString& text, int& i, int end, const SqlLexicon& lexicon, SqlTextPlace& place) {
    const char c = text.GetAt(i);
    const char next = i + 1 < end ? text.GetAt(i + 1) : '\0';
    switch (place.kind) {
    case Kind::Outside: ReadOutside(text, i, end, lexicon, place); break;
    case Kind::Literal:
    case Kind::QuotedName:
        if (place.alternative) {
            if (c == place.close && next == '\'') {
                ++i;
                place = {};
            }
        } else if (place.escapes && c == '\\') {
            ++i;  // the character after it belongs to the text inside
        } else if (c == place.close) {
            if (next == place.close) {
                ++i;  // a doubled quote belongs to the text inside
            } else {
                place = {};
            }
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
        } else if (lexicon.nestedComments && c == '/' && next == '*') {
            ++i;
            ++place.depth;
        }
        break;
    case Kind::DollarQuoted: break;
    }
}

}  // namespace

std::vector<SqlLexicon> LexiconsOf(int dbType) {
    switch (dbType) {
    case DbGreenplum:
    case DbParAccel: return {{dbType, true, false, true, false}, {dbType, true, true, true, false}};
    case DbSqlServer:
    case DbPdw: return {{dbType, false, false, true, false}};
    case DbDb2: return {{dbType, false, false, false, false}, {dbType, false, false, true, false}};
    case DbOracle: return {{dbType, false, false, false, true}};
    case DbNetezza:
    case DbHive: return {{dbType, false, true, false, false}};
    default: break;
    }
    if (!KnowsItsNameQuotes(dbType)) {
        return {{dbType, false, false, false, false}, {dbType, true, false, true, false}, {dbType, true, true, true, false}};
    }
    return {{dbType, false, false, false, false}};
}

SqlTextPlace PlaceAfter(const CString& text, int begin, int end, const SqlLexicon& lexicon, SqlTextPlace entry) {
    end = end < text.GetLength() ? end : text.GetLength();
    SqlTextPlace place = std::move(entry);
    for (int i = begin < 0 ? 0 : begin; i < end; ++i) {
        // The outermost dollar quote ends first: its reader knows nothing of the
        // code inside it, and each reading of that code nothing of what is inside
        // its own literals.
        SqlTextPlace* reading = &place;
        bool ended = false;
        while (reading->kind == Kind::DollarQuoted && !ended) {
            const std::size_t length = reading->tag.size();
            if (static_cast<std::size_t>(end - i) >= length && TextFrom(text, i, i + static_cast<int>(length)) == reading->tag) {
                i += static_cast<int>(length) - 1;
                *reading = {};
                ended = true;
            } else {
                if (reading->body.empty()) {
                    reading->body.emplace_back();
                }
                reading = &reading->body.front();
            }
        }
        if (!ended) {
            ReadCharacter(text, i, end, lexicon, *reading);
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
