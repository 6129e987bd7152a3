// Tokens claimed in the text as it came in, and the text they make.
#include "TokenClaims.h"

#include <algorithm>
#include <cstring>

bool TokenClaims::Unclaimed(int start, int end) const {
    return std::none_of(claims_.begin(), claims_.end(),
                        [&](const Claim& claim) { return claim.start < end && start < claim.end; });
}

int TokenClaims::FindUnclaimed(const char* part, int from) const {
    const int length = static_cast<int>(std::strlen(part));
    for (int found = text_.Find(part, from); found >= 0; found = text_.Find(part, found + 1)) {
        if (Unclaimed(found, found + length)) {
            return found;
        }
    }
    return -1;
}

std::vector<int> TokenClaims::ClaimAll(const CString& token, const CString& value) {
    std::vector<int> claimed;
    for (int found = FindUnclaimed(token, 0); found >= 0; found = FindUnclaimed(token, found + token.GetLength())) {
        claims_.push_back({found, found + token.GetLength(), value});
        claimed.push_back(found);
    }
    return claimed;
}

CString TokenClaims::Result() const {
    std::vector<Claim> inOrder = claims_;
    std::sort(inOrder.begin(), inOrder.end(), [](const Claim& a, const Claim& b) { return a.start < b.start; });
    CString result;
    int copied = 0;
    for (const Claim& claim : inOrder) {
        result += text_.Mid(copied, claim.start - copied);
        result += claim.value;
        copied = claim.end;
    }
    return result + text_.Mid(copied);
}

std::vector<TokenClaims::Placement> TokenClaims::Placements() const {
    std::vector<Claim> inOrder = claims_;
    std::sort(inOrder.begin(), inOrder.end(), [](const Claim& a, const Claim& b) { return a.start < b.start; });
    std::vector<Placement> placements;
    int shift = 0;
    for (const Claim& claim : inOrder) {
        const int resultStart = claim.start + shift;
        placements.push_back({claim.start, claim.end, resultStart, resultStart + claim.value.GetLength()});
        shift += claim.value.GetLength() - (claim.end - claim.start);
    }
    return placements;
}
