// Copying a reply's texts and numbers into the caller's buffers, exactly as received.
#pragma once

#include "CommonNonMfcLib/Contract.h"

#include <sql.h>

#include <cstdint>
#include <cstring>
#include <source_location>
#include <vector>

namespace Orlevant {

template <class T, class V>
void StoreIfWanted(T* destination, V value) {
    if (destination != nullptr) {
        *destination = static_cast<T>(value);
    }
}

// Copies exactly the units received, without adding a terminator (the server
// sends it inside the text). With a buffer, the buffer length in units must hold
// them all, else the precondition fails and nothing is copied; a null buffer
// receives nothing and is not checked, nor does any buffer receive no text (the
// driver's answer to a negative length, which the server gives it as 0).
template <class Unit, class Received>
void CopyText(Unit* buffer, std::int64_t bufferUnits, const std::vector<Received>& text,
              const std::source_location& where = std::source_location::current()) {
    static_assert(sizeof(Unit) == sizeof(Received));
    if (buffer == nullptr || text.empty()) {
        return;
    }
    ExpectPrecondition(bufferUnits >= 0 && static_cast<std::uint64_t>(bufferUnits) >= text.size(), where);
    if (!text.empty()) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(Unit));
    }
}

inline void CopyWideText(SQLWCHAR* buffer, std::int64_t bufferCharacters, const std::vector<std::uint16_t>& text,
                         const std::source_location& where = std::source_location::current()) {
    CopyText(buffer, bufferCharacters, text, where);
}

}  // namespace Orlevant
