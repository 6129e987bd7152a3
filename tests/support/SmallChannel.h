// SmallChannel: the bridge's channel size for tests that move values past a channel.
#pragma once

#include <cstdint>

namespace VxlTest {

// A quarter MiB: values of a few channels travel in many pieces, and a test
// that moves them stays quick under the memory checkers and the emulator.
constexpr std::uint32_t SmallChannelSize = 256 * 1024;

}  // namespace VxlTest
