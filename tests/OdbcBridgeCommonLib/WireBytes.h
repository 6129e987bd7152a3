// Helpers of the wire tests: byte vectors written through a view and failure texts.
#pragma once

#include "OdbcBridgeCommonLib/BufferView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace WireTest {

using Bytes = std::vector<std::uint8_t>;

// The bytes that the writer puts into a roomy view.
inline Bytes Written(const std::function<void(Orlevant::BufferView&)>& write) {
    Bytes room(256, 0xEE);
    Orlevant::BufferView view(room.data(), room.size());
    write(view);
    room.resize(room.size() - view.Remaining());
    return room;
}

// The message of the exception that the action throws, of the expected type.
template <class Exception>
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& failure) {
        return failure.what();
    }
    return "no exception";
}

// The precondition text of a short read and of a limit past the end, as this build words them.
inline std::string ShortReadFailure() {
    return MessageOf<std::logic_error>([] {
        Orlevant::BufferView empty;
        empty.Read<std::uint8_t>();
    });
}

inline std::string LimitFailure() {
    return MessageOf<std::logic_error>([] {
        Orlevant::BufferView empty;
        empty.Limit(1);
    });
}

inline std::string Overflow(std::uint64_t wanted, std::uint64_t room) {
    return "attempted to write " + std::to_string(wanted) + " bytes to a buffer with room for only " +
           std::to_string(room);
}

}  // namespace WireTest
