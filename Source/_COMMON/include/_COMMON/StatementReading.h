// StatementReading: a text read as its caller cuts it into statements and as the database reads each of them.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierAround.h"
#include "_COMMON/NamePlacement.h"

// How a caller cuts a text into the statements it sends. The separator cuts where the
// caller's count of single quotes is even; the other cuts are made whatever the quotes.
struct StatementSplit {
    CString separator;
    // Texts cut at whatever the quotes, each with what it is ("a comment opener (--)").
    std::vector<std::pair<CString, CString>> cuts;
    // A quote that a line leaves open ends with the line.
    bool quoteEndsWithLine = false;
};

// One cut of a text: where it starts, its length and what it is: the separator, or
// the cut of that index in StatementSplit::cuts.
struct StatementCut {
    static constexpr int kSeparator = -1;
    int position = 0;
    int length = 0;
    int cut = kSeparator;
    bool operator==(const StatementCut&) const = default;
};

// The cuts of one text in the order of their positions, from the caller's quote count
// at its start. Never fails.
struct SplitOutline {
    std::vector<StatementCut> cuts;
    bool quoteOpenAfter = false;
};
SplitOutline OutlineSplit(const CString& text, const StatementSplit& split, bool quoteOpen);

// A caller that gives the lines of one text in turn keeps one reading, which each
// replacement of tokens leaves where its text ends.
struct StatementReading {
    StatementSplit split;
    // The text given next is the caller's last (its last statement ends with it).
    bool lastText = true;
    // Where the text begins for each reading of its database type (LexiconsOf); empty
    // outside quotes for all of them.
    std::vector<SqlTextPlace> places;
    // The caller's quote count as the texts came in and as they are put together (a
    // name holds no quote, but the caller's own token values may).
    bool textQuoteOpen = false;
    bool quoteOpen = false;
    // Where a statement of the texts ends inside quotes or a comment, as one of the
    // readings sees it; empty while none does.
    CString misread;
    // What the first name put into the texts is ("Name of object 5"); empty while none is.
    CString firstName;
    // The statement that the texts so far leave open, as the values leave it, and the
    // names put into it: they are judged together on one reading of the statement
    // where it ends (IdentifierAround.h), its words before a name and its text after
    // one on other lines included.
    CString openStatement;
    std::vector<NameInStatement> openNames;
    // The rules for names of the server the texts are sent to; null where no server
    // can be asked (the documented rules of the type then stand in).
    const NameRules* names = nullptr;
};

// The places of each reading of dbType at position at of text, which begins where
// reading says: the caller's cuts before it start a statement, read from outside
// quotes. Never fails.
std::vector<SqlTextPlace> PlacesAt(const CString& text, int at, int dbType, const StatementReading& reading);
// The same at each of points, which ascend, in one reading of text.
std::vector<std::vector<SqlTextPlace>> PlacesAtEach(const CString& text, const std::vector<int>& points, int dbType,
                                                    const StatementReading& reading);

// What the readings of dbType find where each statement of text ends (at each
// separator cut and, for the caller's last text, at its end), and the places where
// text ends.
struct TextReading {
    std::vector<std::vector<SqlTextPlace>> statementEnds;
    std::vector<SqlTextPlace> places;
};
TextReading ReadText(const CString& text, int dbType, const StatementReading& reading, const SplitOutline& outline);

// How a statement of read was misread ("a statement cut at <EOS> ends inside a
// dollar-quoted string as Greenplum reads it"): no reading sees it end outside quotes
// and comments; empty when none was. Never fails.
CString MisreadIn(const TextReading& read, const SplitOutline& outline, const StatementReading& reading, int dbType);
