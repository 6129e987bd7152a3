// Measuring and cutting UTF-8 byte strings on character boundaries.
#include "CommonNonMfcLib/Utf8Text.h"

namespace Orlevant {
namespace {

// The length of the well-formed sequence that starts at text[at], or 1 when none
// does (a stray continuation byte, a bad lead byte, or a sequence cut short).
size_t SequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                          : (lead & 0xF8) == 0xF0 ? 4 : 1;
    // A length of 1 covers ASCII and bad lead bytes alike; the second test keeps the loop below
    // inside the text.
    if (length == 1 || text.size() - at < length) {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

}  // namespace

// The step is at least one byte, so the loop ends on malformed text too; "A" followed by a cut
// 0xE2 0x82 counts as three.
size_t Utf8CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += SequenceLength(text, at)) {
        ++count;
    }
    return count;
}

// Takes a limit in characters and returns bytes: for "a" followed by U+00E9, a limit of 1 gives 1
// and a limit of 2 gives 3.
size_t Utf8PrefixBytes(std::string_view text, size_t maxCharacters) {
    size_t at = 0;
    for (size_t count = 0; count < maxCharacters && at < text.size(); ++count) {
        at += SequenceLength(text, at);
    }
    return at;
}

size_t Utf8WithoutCutTail(std::string_view text) {
    // A sequence has at most four bytes, so a cut one leaves at most three.
    const size_t lookBack = text.size() < 3 ? text.size() : 3;
    for (size_t back = 1; back <= lookBack; ++back) {
        const size_t at = text.size() - back;
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const size_t wanted = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
        // For "a" 0xE2 0x82 the lead is found two bytes back but wants three, so the result is 1,
        // just before it.
        return wanted > back ? at : text.size();
    }
    return text.size();
}

void Utf8EndCutBufferOnBoundary(char* buffer, long long reportedLength, size_t bufferSize) {
    // A reported length equal to the buffer size already means a cut, as the terminator needs a
    // byte. The signed comparison lets a negative length pass without touching the buffer, which
    // otherwise must be null-terminated.
    if (bufferSize > 0 && reportedLength >= static_cast<long long>(bufferSize)) {
        buffer[Utf8WithoutCutTail(buffer)] = '\0';
    }
}

size_t Utf8BoundaryBefore(std::string_view text, size_t maxBytes) {
    return text.size() <= maxBytes ? text.size() : Utf8WithoutCutTail(text.substr(0, maxBytes));
}

}  // namespace Orlevant
