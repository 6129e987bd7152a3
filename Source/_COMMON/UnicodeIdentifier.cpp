// Unicode identifier classes from the table written at build time from ICU's character data.
#include "UnicodeIdentifier.h"

#include <algorithm>

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

namespace unicode_identifier_table {
#include "UnicodeIdentifierTable.inc"
}  // namespace unicode_identifier_table

template <std::size_t N>
bool InRanges(const CodePointRange (&ranges)[N], char32_t c) {
    const auto* after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                         [](char32_t code, const CodePointRange& range) { return code < range.first; });
    return after != std::begin(ranges) && c <= (after - 1)->last;
}

constexpr char32_t kNonJoiner = 0x200C;
constexpr char32_t kJoiner = 0x200D;

}  // namespace

bool IsIdentifierStart(char32_t c) { return InRanges(unicode_identifier_table::kXidStart, c); }

bool IsIdentifierContinue(char32_t c) { return InRanges(unicode_identifier_table::kXidContinue, c); }

bool IsScriptPunctuation(char32_t c) { return InRanges(unicode_identifier_table::kScriptPunctuation, c); }

bool IsAllowedJoinerAt(const std::u32string& part, std::size_t at) {
    using namespace unicode_identifier_table;
    if (at >= part.size() || (part[at] != kJoiner && part[at] != kNonJoiner)) {
        return false;
    }
    if (at == 0 || at + 1 == part.size()) {
        return false;  // a joiner joins two characters of the name
    }
    if (InRanges(kVirama, part[at - 1])) {
        return true;  // A2 (joiner) and B (non-joiner) after a virama
    }
    if (part[at] != kNonJoiner) {
        return false;
    }
    // A1: /$LJ $T* ZWNJ $T* $RJ/
    std::size_t before = at;
    while (before > 0 && InRanges(kJoinTransparent, part[before - 1])) {
        --before;
    }
    std::size_t after = at + 1;
    while (after < part.size() && InRanges(kJoinTransparent, part[after])) {
        ++after;
    }
    return before > 0 && after < part.size() && InRanges(kJoinsLeft, part[before - 1]) &&
           InRanges(kJoinsRight, part[after]);
}
