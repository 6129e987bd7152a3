// KeyRange: a suite's keys written into its statements and messages.
#include "KeyRange.h"

#include <cctype>
#include <stdexcept>

namespace VxlTest {

std::string KeyRange::KeyText(int offset) const { return std::to_string(Key(offset)); }

std::string KeyRange::Fill(std::string_view text) const {
    std::string filled;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        while (text[at] == '@' && end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        if (end == at + 1) {
            filled += text[at++];
            continue;
        }
        filled += KeyText(std::stoi(std::string(text.substr(at + 1, end - at - 1))));
        at = end;
    }
    return filled;
}

std::string KeyRange::Between() const { return "BETWEEN " + std::to_string(first) + " AND " + std::to_string(last); }

void KeyRange::NoSuchKey(int offset) const {
    throw std::out_of_range(std::string(owner) + " has no key @" + std::to_string(offset) + ": its keys are " +
                            std::to_string(first) + " to " + std::to_string(last));
}

}  // namespace VxlTest
