// StatementTokens: a statement read into tokens as the server's lexer reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "_COMMON/NamePlacement.h"

// One token of a statement. Comments are tokens too, so that what they hold can be
// read again as code; the grammar's readers skip them (IsCode).
struct StatementToken {
    enum class Kind { Word, QuotedName, Literal, DollarBody, Comment, Number, Parameter, Punctuation, Operator };
    Kind kind = Kind::Punctuation;
    int begin = 0;  // in the text read
    int end = 0;
    // What the server takes from the token: a word as written; a quoted name's or a
    // literal's text with its quotes undone and its escapes read (U&, UESCAPE, E'...',
    // backslashes where the reading takes them, literals continued over a line break
    // joined); a dollar-quoted string's or a comment's content; other tokens as written.
    std::string value;
    // Where in the text each byte of value comes from (an escape's bytes from its
    // first character); -1 for a byte no character of the text gives.
    std::vector<int> from;
    // White space or a comment stands between the token and the one before it.
    bool spaceBefore = false;
};

bool IsCode(const StatementToken& token);

// A literal run as code may itself hold literals run as code; past this depth a
// statement's own server would not go either.
inline constexpr int kMostReadingsInside = 8;

// The tokens of text as lexicon reads it (PostgreSQL's scan.l on the PostgreSQL family:
// "--" and nested "/* */" comments, '...' with or without backslash escapes as the
// lexicon says, E'...', B'...', X'...', N'...', U&'...' and U&"..." with UESCAPE,
// dollar quotes, literals continued after white space that holds a line break; the
// type's name quotes; Oracle's q'[...]'). A quote, comment or dollar quote that the text
// does not close ends with it. Never fails; the cost grows with the text's length.
std::vector<StatementToken> ReadTokens(std::string_view text, const SqlLexicon& lexicon);
