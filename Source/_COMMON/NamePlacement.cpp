// Names against the quotes and comments of the statement text they are put into.
#include "_COMMON/NamePlacement.h"

#include <optional>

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

// The place a quote opens in the type's statements; none when c opens nothing.
std::optional<SqlTextPlace> OpenedBy(char c, int dbType) {
    if (c == '\'' || (c == '"' && dbType == DbHive)) {
        return SqlTextPlace{Kind::Literal, c};
    }
    if (const char close = NameCloserOf(c, dbType)) {
        return SqlTextPlace{Kind::QuotedName, close};
    }
    if (!KnowsItsNameQuotes(dbType) && (c == '[' || c == '`')) {
        return SqlTextPlace{Kind::QuotedName, c == '[' ? ']' : '`'};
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

SqlTextPlace PlaceAfter(const CString& text, int begin, int end, int dbType, SqlTextPlace entry) {
    end = end < text.GetLength() ? end : text.GetLength();
    SqlTextPlace place = entry;
    for (int i = begin < 0 ? 0 : begin; i < end; ++i) {
        const char c = text.GetAt(i);
        const char next = i + 1 < end ? text.GetAt(i + 1) : '\0';
        switch (place.kind) {
        case Kind::Outside:
            if (c == '-' && next == '-') {
                place = {Kind::LineComment, '\0'};
                ++i;
            } else if (c == '/' && next == '*') {
                place = {Kind::BlockComment, '\0'};
                ++i;
            } else if (const std::optional<SqlTextPlace> opened = OpenedBy(c, dbType)) {
                place = *opened;
            }
            break;
        case Kind::Literal:
        case Kind::QuotedName:
            if (c == place.close) {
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
                place = {};
                ++i;
            }
            break;
        }
    }
    return place;
}

CString WhyUnfitAt(const CString& value, SqlTextPlace place, int dbType, const CString& token) {
    switch (place.kind) {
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
