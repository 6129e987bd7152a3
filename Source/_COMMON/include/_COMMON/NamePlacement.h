// NamePlacement: whether a name can stand where a token puts it into a statement, by each database type's quoting.
#pragma once

#include <string>
#include <vector>

#include "Platform/Mfc/CString.h"

// Where a point of a statement text stands: outside quotes, inside a string literal,
// a quoted name, a comment or a dollar-quoted string. close is the quote that ends a
// literal or quoted name.
struct SqlTextPlace {
    enum class Kind { Outside, Literal, QuotedName, LineComment, BlockComment, DollarQuoted };
    Kind kind = Kind::Outside;
    char close = '\0';
    // A backslash inside the literal takes the character after it into the literal.
    bool escapes = false;
    // How many block comments are open, where comments open inside each other.
    int depth = 0;
    // The dollar quote that ends a dollar-quoted string ("$$", "$body$").
    std::string tag;
    bool operator==(const SqlTextPlace&) const = default;
};

// One way in which a database may read the text of a statement. The PostgreSQL family
// reads dollar quotes, E'...' strings with backslash escapes and comments inside
// comments, and a plain literal with backslash escapes while the session has
// standard_conforming_strings off, which the text itself may set.
struct SqlLexicon {
    int dbType = 0;
    bool postgresQuoting = false;
    bool backslashEscapes = false;
};

// The readings a text of dbType may get: one for a type whose rules are known and
// fixed; for the PostgreSQL family one with and one without backslash escapes in
// plain literals; for a type we do not know its own reading beside those of the
// PostgreSQL family, whose drivers it may be reached through. Never fails.
std::vector<SqlLexicon> LexiconsOf(int dbType);

// The place after the characters of text from begin up to end, read from entry by
// lexicon: a single quote opens a literal, the type's name quotes (and on types we do
// not know also "[" and "`") a quoted name, "--" and "/*" outside quotes a comment; a
// doubled closing quote stays inside. Never fails; a range outside the text is cut to it.
SqlTextPlace PlaceAfter(const CString& text, int begin, int end, const SqlLexicon& lexicon, SqlTextPlace entry);
// The same by the first reading of dbType.
SqlTextPlace PlaceAfter(const CString& text, int begin, int end, int dbType, SqlTextPlace entry);

// What a place is, for a message ("a dollar-quoted string").
CString PlaceName(const SqlTextPlace& place);

// What keeps value from being put in at place of a statement text of dbType, as the
// end of "<what> holds ..."; empty when the value can stand there. Never fails.
// - everywhere: a line break;
// - outside quotes: anything but an empty text or an identifier path of the type
//   (IsIdentifierPath), whose quoted parts may hold ";", "--" and "/*";
// - inside a literal: ";", "--", "/*" (a literal may become a statement of its own),
//   the literal's quote and a backslash, which some settings read as an escape;
// - inside a dollar-quoted string: the same breaks, and "$", which could end it;
// - inside a quoted name: its closing quote, and ";" unless the quotes are double quotes;
// - inside a comment: ";", "--", "/*" and, inside a block comment, "*/".
// token is the placeholder the value stands for, named where the value would end
// the quotes or comment around it.
CString WhyUnfitAt(const CString& value, SqlTextPlace place, int dbType, const CString& token);

// As WhyUnfitAt, for the places that the readings of dbType (LexiconsOf) give one
// point of a text. Where they differ the reading is not certain, and the value must
// be a name of plain parts that stands the same in every place: no quote of any
// kind, no "$", no backslash, no blank, no comment mark.
CString WhyUnfitAtAny(const CString& value, const std::vector<SqlTextPlace>& places, int dbType,
                      const CString& token);
