// NamePlacement: whether a name can stand where a token puts it into a statement, by each database type's quoting.
#pragma once

#include <string>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"

// Where a point of a statement text stands: outside quotes, inside a string literal,
// a quoted name, a comment or a dollar-quoted string. close is the quote that ends a
// literal or quoted name.
struct SqlTextPlace {
    enum class Kind { Outside, Literal, QuotedName, LineComment, BlockComment, DollarQuoted };
    Kind kind = Kind::Outside;
    char close = '\0';
    // A backslash inside the literal takes the character after it into the literal.
    bool escapes = false;
    // Oracle's alternative quoting (q'[...]'): the literal ends at close followed by a quote.
    bool alternative = false;
    // How many block comments are open, where comments open inside each other.
    int depth = 0;
    // The dollar quote that ends a dollar-quoted string ("$$", "$body$").
    std::string tag;
    // Inside a dollar-quoted string, where the same point stands as the string's
    // content is read again as code (a DO block, a function body, EXECUTE): one place;
    // none elsewhere.
    std::vector<SqlTextPlace> body;
    bool operator==(const SqlTextPlace&) const = default;
};

// One way in which a database may read the text of a statement. The PostgreSQL family
// reads dollar quotes and E'...' strings, and a plain literal with backslash escapes
// while the session has standard_conforming_strings off, which the text itself may
// set; Netezza and Hive read backslash escapes in every literal; SQL Server, PDW and
// the PostgreSQL family open comments inside comments; Oracle reads q'[...]'.
struct SqlLexicon {
    int dbType = 0;
    bool postgresQuoting = false;
    bool backslashEscapes = false;
    bool nestedComments = false;
    bool alternativeQuoting = false;
};

// The readings a text of dbType may get: one for a type whose rules are known and
// fixed; for the PostgreSQL family one with and one without backslash escapes in
// plain literals; for DB2, whose platforms differ on it, one with and one without
// comments inside comments; for a type we do not know its own reading beside those
// of the PostgreSQL family, whose drivers it may be reached through. Never fails.
std::vector<SqlLexicon> LexiconsOf(int dbType);

// The place after the characters of text from begin up to end, read from entry by
// lexicon: a single quote opens a literal, the type's name quotes (and on types we do
// not know also "[" and "`") a quoted name, "--" and "/*" outside quotes a comment; a
// doubled closing quote stays inside. The content of a dollar-quoted string is read
// with the same rules as well (SqlTextPlace::body), its own dollar quotes included.
// Never fails; a range outside the text is cut to it.
SqlTextPlace PlaceAfter(const CString& text, int begin, int end, const SqlLexicon& lexicon, SqlTextPlace entry);
// The same by the first reading of dbType.
SqlTextPlace PlaceAfter(const CString& text, int begin, int end, int dbType, SqlTextPlace entry);

// What a place is, for a message ("a dollar-quoted string").
CString PlaceName(const SqlTextPlace& place);

// What keeps value from being put in at place of a statement text of dbType, as the
// end of "<what> holds ..."; empty when the value can stand there. Never fails.
// Wherever it stands, each part of a value is one plain name of the type: Unicode's
// identifier letters and digits (UAX #31), "_", no longer than the type keeps and no
// word it reserves, with points between parts (NameCharacters.h), since any literal,
// comment or body may be read again as code. A place allows more only where every
// reading agrees: single blanks and hyphens, and any word, where the value is the
// whole of a quoted name the text's author wrote in code (wholeQuotedName: the
// quotes stand right around the token); outside quotes a "$" or "#" inside a plain
// name's part (and the "#" that begins a temporary table's name where the type has
// one), and parts in double quotes. Besides:
// - outside quotes: one name or dotted path of the type (IsIdentifierPath);
// - inside a literal, quoted name or comment: nothing that would end it;
// - inside a dollar-quoted string: no "$", and what the place of its content, read
//   as code, allows.
// token is the placeholder the value stands for, named where the value would end
// the quotes or comment around it, and in the quoted form that would take a name
// refused elsewhere. Lengths and words are rules' (the live server's); without them
// the documented ones of dbType.
CString WhyUnfitAt(const CString& value, SqlTextPlace place, int dbType, const CString& token,
                   bool wholeQuotedName = false, const NameRules* rules = nullptr);

// As WhyUnfitAt, for the places that the readings of dbType (LexiconsOf) give one
// point of a text. Where they differ the reading is not certain, and the value must
// be a name of plain parts that stands the same in every place.
CString WhyUnfitAtAny(const CString& value, const std::vector<SqlTextPlace>& places, int dbType,
                      const CString& token, bool wholeQuotedName = false, const NameRules* rules = nullptr);
