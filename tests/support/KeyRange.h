// KeyRange: the repository keys one test suite may give the rows it writes.
#pragma once

#include <string>
#include <string_view>

namespace VxlTest {

// Keys first to last, in whatever table: object, connection, target, column, index,
// script-language and other row keys alike. A suite names its keys by their offset
// from first, so that moving the range moves every key with it. The owner is a
// character array rather than a pointer so that a range can be a template argument,
// which lets a failed compile-time check print both ranges in full.
struct KeyRange {
    char owner[48];
    int first;
    int last;

    // Key number offset of the range. Throws std::out_of_range naming the owner when
    // the range has no such key; in a constant expression that is a compile error.
    constexpr int Key(int offset) const {
        if (offset < 0 || offset > last - first) {
            NoSuchKey(offset);
        }
        return first + offset;
    }
    // Key(offset) as text.
    std::string KeyText(int offset) const;
    // The text with every "@<n>" replaced by Key(n): statements and messages name a
    // suite's keys so. Throws std::out_of_range naming the owner for a key outside.
    std::string Fill(std::string_view text) const;
    // "BETWEEN <first> AND <last>", for removing every row of the suite.
    std::string Between() const;

private:
    [[noreturn]] void NoSuchKey(int offset) const;
};

// No keys at all, for a suite that writes none.
inline constexpr KeyRange kNoKeys{"a suite without keys", 0, -1};

constexpr bool Overlap(const KeyRange& left, const KeyRange& right) {
    return left.first <= right.last && right.first <= left.last;
}

}  // namespace VxlTest
