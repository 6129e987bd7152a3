// NamePlacement: whether a name can stand where a token puts it into a statement, by each database type's quoting.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"

// Where a point of a statement text stands: outside quotes, inside a string literal,
// a quoted name or a comment. close is the quote that ends a literal or quoted name.
struct SqlTextPlace {
    enum class Kind { Outside, Literal, QuotedName, LineComment, BlockComment };
    Kind kind = Kind::Outside;
    char close = '\0';
    bool operator==(const SqlTextPlace&) const = default;
};

// How a caller reads a statement text once its tokens are replaced: the texts at
// which it cuts the text whatever the quotes around them, each with what it is ("a
// statement separator (<EOS>)"), and the place where the text begins. A caller that
// gives the lines of one text in turn keeps one reading, which the replacement
// leaves at the place where each line ends.
struct StatementReading {
    std::vector<std::pair<CString, CString>> cuts;
    SqlTextPlace place;
};

// The place after the characters of text from begin up to end, read from entry as
// dbType reads a statement: a single quote opens a literal, the type's name quotes
// (and on types we do not know also "[" and "`") a quoted name, "--" and "/*"
// outside quotes a comment; a doubled closing quote stays inside. Never fails; a
// range outside the text is cut to it.
SqlTextPlace PlaceAfter(const CString& text, int begin, int end, int dbType, SqlTextPlace entry);

// What keeps value from being put in at place of a statement text of dbType, as the
// end of "<what> holds ..."; empty when the value can stand there. Never fails.
// - everywhere: a line break;
// - outside quotes: anything but an empty text or an identifier path of the type
//   (IsIdentifierPath), whose quoted parts may hold ";", "--" and "/*";
// - inside a literal: ";", "--", "/*" (a literal may become a statement of its own),
//   the literal's quote and a backslash, which some settings read as an escape;
// - inside a quoted name: its closing quote, and ";" unless the quotes are double quotes;
// - inside a comment: ";", "--", "/*" and, inside a block comment, "*/".
// token is the placeholder the value stands for, named where the value would end
// the quotes or comment around it.
CString WhyUnfitAt(const CString& value, SqlTextPlace place, int dbType, const CString& token);
