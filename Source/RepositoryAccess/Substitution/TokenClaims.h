// TokenClaims: the tokens of a text as it came in, each claimed once with its value.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"

// Replacing one token after another over the whole text would search the values
// already put in for the later tokens: an object named "vict$SCHEMA$" would become
// "victpublic" in "DELETE FROM $TABLE$". Here every token is found in the text as
// it came in, and a value is only ever put in, never searched.
class TokenClaims {
public:
    explicit TokenClaims(const CString& text) : text_(text) {}

    const CString& Text() const { return text_; }
    // The first occurrence of part at or after from that no claim covers; -1 when none.
    int FindUnclaimed(const char* part, int from) const;
    // Whether no claim covers any of the characters from start up to end.
    bool Unclaimed(int start, int end) const;
    // Claims every occurrence of token that no claim covers, from left to right, for
    // value; where each occurrence claimed starts.
    std::vector<int> ClaimAll(const CString& token, const CString& value);
    // The text with every claimed token replaced by its value.
    CString Result() const;
    // Where each claimed token stands in the text and its value in Result(), in text order.
    struct Placement {
        int start;
        int end;
        int resultStart;
        int resultEnd;
    };
    std::vector<Placement> Placements() const;

private:
    struct Claim {
        int start;
        int end;
        CString value;
    };

    CString text_;
    std::vector<Claim> claims_;
};
