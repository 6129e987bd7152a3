// Names against the quotes and comments of the statement text they are put into.
#include "_COMMON/NamePlacement.h"

#include <algorithm>

#include "NameCharacters.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierPath.h"

namespace {

using Kind = SqlTextPlace::Kind;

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

CString QuoteText(char quote) {
    switch (quote) {
    case '\'': return "a quote (')";
    case '"': return "a quote (\")";
    case ']': return "a bracket (])";
    case '`': return "a back quote (`)";
    default: return CString("the closing delimiter (") + quote + ")";
    }
}

// Whether a name that stands as the whole of a quoted name at place is one name to
// every reader: not inside a body read again, and not SQL Server's or PDW's double
// quotes, which QUOTED_IDENTIFIER OFF makes a literal.
bool IsQuotedNameInCode(const SqlTextPlace& place, int dbType) {
    return place.kind == Kind::QuotedName && !(place.close == '"' && (dbType == DbSqlServer || dbType == DbPdw));
}

// How much of the set of name characters a place allows.
NameAllowance AllowanceAt(const SqlTextPlace& place, int dbType, bool wholeQuotedName) {
    NameAllowance allowance;
    allowance.wholeQuotedName = wholeQuotedName && IsQuotedNameInCode(place, dbType);
    allowance.dollarAndHash = place.kind == Kind::Outside;
    allowance.quotedParts = place.kind == Kind::Outside;
    return allowance;
}

// The token as the type writes a quoted name in code ("$TABLE$", [$TABLE$]).
CString QuotedToken(const CString& token, int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw: return "[" + token + "]";
    case DbHive: return "`" + token + "`";
    default: return "\"" + token + "\"";
    }
}

// why, with what to write where a whole quoted name in code would take the value:
// that quoted name where the token stands in code; in a literal, comment or body,
// which may be run as code and so take plain names only, the ways that do work.
CString WithQuotingHint(const CString& why, const CString& value, const NameRules& rules, const CString& token,
                        const SqlTextPlace& place) {
    const int dbType = rules.dbType;
    NameAllowance quoted;
    quoted.wholeQuotedName = true;
    if (why.IsEmpty() || !UnsafeCharacterIn(value, quoted, rules).IsEmpty()) {
        return why;
    }
    if (place.kind == Kind::Outside || place.kind == Kind::QuotedName) {
        return why + " (such a name is put in only as a whole quoted name written in code: " +
               QuotedToken(token, dbType) + ")";
    }
    const CString catalog = IsGreenplumOrParAccel(dbType)
                                ? CString(", or the database's own quote_ident() or format('%I') of a catalog value")
                                : CString();
    return why + " (a name that needs quotes never stands in " + PlaceName(place) +
           ", which may be run as code: write it as a whole quoted name in code, " + QuotedToken(token, dbType) +
           catalog + ")";
}

// What keeps value from standing at the place as one reading reads it, the set of
// name characters aside; empty when nothing does.
CString WhyUnfitInReading(const CString& value, const SqlTextPlace& place, int dbType, const CString& token) {
    switch (place.kind) {
    case Kind::DollarQuoted:
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        if (value.Find('$') >= 0) {
            return "a dollar sign ($) that could end the dollar quote around " + token;
        }
        // its content is read again as code, where the value must stand as well
        return place.body.empty() ? CString() : WhyUnfitInReading(value, place.body.front(), dbType, token);
    case Kind::Outside:
        if (value.IsEmpty() || (value.FindOneOf("\r\n") < 0 && IsIdentifierPath(value, dbType))) {
            return "";
        }
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        return "more than a name of " + DatabaseTypeName(dbType) + " where " + token + " stands outside quotes";
    case Kind::Literal:
    case Kind::QuotedName: {
        if (const char* statementBreak = StatementBreakIn(value)) {
            return statementBreak;
        }
        const CString around = place.kind == Kind::Literal ? " that would end the literal around "
                                                           : " that would end the quoted name around ";
        if (value.Find(place.close) >= 0) {
            return QuoteText(place.close) + around + token;
        }
        if (place.kind == Kind::Literal && value.Find('\\') >= 0) {
            return "a backslash that could end the literal around " + token;
        }
        return "";
    }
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

// Whether a value stands alike at two places: a literal read with backslash escapes
// is the same place for a value, which holds no backslash in any literal.
bool SameForAValue(const SqlTextPlace& a, const SqlTextPlace& b) {
    return a.kind == b.kind && a.close == b.close && a.alternative == b.alternative && a.depth == b.depth &&
           a.tag == b.tag && a.body.size() == b.body.size() &&
           std::equal(a.body.begin(), a.body.end(), b.body.begin(), SameForAValue);
}

}  // namespace

CString WhyUnfitAt(const CString& value, SqlTextPlace place, int dbType, const CString& token, bool wholeQuotedName,
                   const NameRules* rules) {
    if (CString why = WhyUnfitInReading(value, place, dbType, token); !why.IsEmpty()) {
        return why;
    }
    const NameRules documented = rules == nullptr ? DocumentedNameRules(dbType) : NameRules{};
    const NameRules& judged = rules == nullptr ? documented : *rules;
    const NameAllowance allowance = AllowanceAt(place, dbType, wholeQuotedName);
    const CString why = UnsafeCharacterIn(value, allowance, judged);
    return allowance.wholeQuotedName ? why : WithQuotingHint(why, value, judged, token, place);
}

CString WhyUnfitAtAny(const CString& value, const std::vector<SqlTextPlace>& places, int dbType,
                      const CString& token, bool wholeQuotedName, const NameRules* rules) {
    const bool certain = std::all_of(places.begin(), places.end(),
                                     [&](const SqlTextPlace& place) { return SameForAValue(place, places.front()); });
    if (places.empty() || certain) {
        return WhyUnfitAt(value, places.empty() ? SqlTextPlace{} : places.front(), dbType, token, wholeQuotedName,
                          rules);
    }
    if (value.IsEmpty()) {
        return "";
    }
    if (const char* statementBreak = StatementBreakIn(value)) {
        return statementBreak;
    }
    const NameRules documented = rules == nullptr ? DocumentedNameRules(dbType) : NameRules{};
    if (UnsafeCharacterIn(value, {}, rules == nullptr ? documented : *rules).IsEmpty() &&
        IsIdentifierPath(value, dbType)) {
        return "";
    }
    return "more than a plain name where " + token + " stands in text that " + DatabaseTypeName(dbType) +
           " may read in more than one way";
}
