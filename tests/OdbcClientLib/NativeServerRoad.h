// NativeServerRoad: "64" through the native x86-64 server instead of the in-process back end,
// and either server over channels of a size the test sets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "OdbcClientLib/BridgeChannelSetting.h"
#include "OdbcClientLib/VxOdbcShmBackEnd.h"
#include "ScopedDispatcher.h"
#include "ScopedVariable.h"
#include "SmallChannel.h"

namespace VxlTest {

// While it lives, connects of architecture "64" go through a bridge of that
// architecture (the native x86-64 server), so that a suite over both
// architectures runs on both servers; "32" keeps the i386 server as the program
// uses it. With a channel size, the bridge of either architecture is a new one
// that uses channels of that size, set as a user sets it. Made before the
// connect, as a member of the fixture.
class NativeServerRoad {
public:
    explicit NativeServerRoad(Orlevant::OdbcArchitecture architecture,
                              std::optional<std::uint32_t> channelSize = std::nullopt) {
        if (channelSize) {
            setting_.emplace(Orlevant::BridgeChannelVariable, std::to_string(*channelSize));
        }
        if (architecture == Orlevant::OdbcArchitecture::Bits64 || channelSize) {
            dispatcher_.emplace(BackEndList(std::make_unique<Orlevant::VxOdbcShmBackEnd>(architecture, nullptr)));
        }
    }

private:
    // The bridge reads the setting at its first call, while the setting lasts.
    std::optional<ScopedVariable> setting_;
    std::optional<ScopedDispatcher> dispatcher_;
};

}  // namespace VxlTest
