// Measuring and cutting UTF-8 byte strings on character boundaries.
#pragma once

#include <cstddef>
#include <string_view>

namespace Orlevant {

// A byte that does not start a complete, well-formed sequence counts as one
// character of its own, so these never fail, whatever the bytes.

// The number of characters in text.
size_t Utf8CharacterCount(std::string_view text);
// The number of bytes of text's first maxCharacters characters (all of text when it
// has no more).
size_t Utf8PrefixBytes(std::string_view text, size_t maxCharacters);
// The longest prefix of text of at most maxBytes bytes that does not end inside a
// character: where a byte capacity cuts a text, it cuts it there.
size_t Utf8BoundaryBefore(std::string_view text, size_t maxBytes);
// The length of text without a character that its end cuts short (a driver's
// buffer that was too small): the whole text when it ends on a boundary.
size_t Utf8WithoutCutTail(std::string_view text);
// For a NUL-terminated buffer of bufferSize bytes that a driver filled with a text of
// reportedLength bytes: when the text did not fit, ends the buffer before a
// character that the cut left incomplete.
void Utf8EndCutBufferOnBoundary(char* buffer, long long reportedLength, size_t bufferSize);

}  // namespace Orlevant
