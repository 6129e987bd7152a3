// The scripted target on each road a target call takes: in process ("64") and through the bridge ("32").
#pragma once

#include <cstdint>
#include <memory>

#include "OdbcClientLib/VxOdbcShmBackEnd.h"
#include "OdbcShmServer/ServerCalls.h"
#include "ShmTestServers.h"
#include "TargetTestFixture.h"

namespace VxlTest {

// A dispatcher whose 64-bit data sources are answered by the scripted back end in process.
inline std::unique_ptr<ScopedDispatcher> InProcessScriptedTargets(ScriptedBackEnd*& scripted) {
    return std::make_unique<ScopedDispatcher>(BackEndList(ScriptedTarget(Orlevant::OdbcArchitecture::Bits64, scripted)));
}

// A dispatcher whose 32-bit data sources are reached as the program reaches them, through
// the bridge's client, and answered by the server's call handling over the scripted back
// end, on threads of the test in place of the server program.
inline std::unique_ptr<ScopedDispatcher> BridgedScriptedTargets(ScriptedBackEnd*& scripted) {
    auto owned = std::make_shared<std::unique_ptr<Orlevant::IVxOdbcBackEnd>>(
        ScriptedTarget(Orlevant::OdbcArchitecture::Bits32, scripted));
    auto calls = std::make_shared<Orlevant::ServerCalls>(
        [owned]() -> std::unique_ptr<Orlevant::IVxOdbcBackEnd> { return std::move(*owned); });
    auto bridge = std::make_unique<Orlevant::VxOdbcShmBackEnd>(
        Orlevant::OdbcArchitecture::Bits32,
        std::make_unique<ShmTest::InProcessFactory>(
            [calls](std::uint32_t code, Orlevant::BufferView& arguments) { return calls->Answer(code, arguments); }));
    return std::make_unique<ScopedDispatcher>(BackEndList(std::move(bridge)));
}

}  // namespace VxlTest
