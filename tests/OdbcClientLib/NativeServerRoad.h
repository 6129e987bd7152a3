// NativeServerRoad: "64" through the native x86-64 server instead of the in-process back end.
#pragma once

#include <memory>
#include <optional>

#include "OdbcClientLib/VxOdbcShmBackEnd.h"
#include "ScopedDispatcher.h"

namespace VxlTest {

// While it lives, connects of architecture "64" go through a bridge of that
// architecture (the native x86-64 server), so that a suite over both
// architectures runs on both servers; "32" keeps the i386 server as the program
// uses it. Made before the connect, as a member of the fixture.
class NativeServerRoad {
public:
    explicit NativeServerRoad(Orlevant::OdbcArchitecture architecture) {
        if (architecture == Orlevant::OdbcArchitecture::Bits64) {
            dispatcher_.emplace(BackEndList(
                std::make_unique<Orlevant::VxOdbcShmBackEnd>(Orlevant::OdbcArchitecture::Bits64, nullptr)));
        }
    }

private:
    std::optional<ScopedDispatcher> dispatcher_;
};

}  // namespace VxlTest
