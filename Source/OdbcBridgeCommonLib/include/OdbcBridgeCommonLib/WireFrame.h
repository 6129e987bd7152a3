// The framing numbers of every bridge message: response types and the sizes of frame fields.
#pragma once

#include <cstdint>

namespace Orlevant {

// The i32 after a reply's length: what the payload behind it is. Any other
// value is a protocol error.
enum class ResponseType : std::int32_t {
    Result = 0,           // the call's result
    ServerException = 1,  // a byte string: why the server refused the request
};

constexpr std::int32_t ToWire(ResponseType type) noexcept { return static_cast<std::int32_t>(type); }

// The u32 that opens every request and reply: the bytes after it.
constexpr std::uint32_t FrameLengthSize = 4;
constexpr std::uint32_t ResponseTypeSize = 4;
// The u32 count before the units of a byte or UTF-16 string.
constexpr std::uint32_t StringCountSize = 4;
// The i16 ODBC return code that opens a result (and each row of a fetch batch).
constexpr std::uint32_t ReturnCodeSize = 2;
// What a reply holds before its payload.
constexpr std::uint32_t ReplyHeaderSize = FrameLengthSize + ResponseTypeSize;
// A server exception without its message's bytes; a channel smaller than this
// cannot carry one.
constexpr std::uint32_t ServerExceptionHeaderSize = ReplyHeaderSize + StringCountSize;

}  // namespace Orlevant
