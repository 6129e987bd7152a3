// ScopedDispatcher: puts a dispatcher over test back ends behind the ODBC functions.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "OdbcClientLib/VxOdbcDispatcher.h"

namespace VxlTest {

// While it lives, the program's ODBC functions reach the given back ends (searched
// in order, so a scripted back end of architecture "64" placed first receives every
// "64" connect); the dispatcher it replaced comes back afterwards. Handles made
// meanwhile belong to this dispatcher only.
class ScopedDispatcher {
public:
    explicit ScopedDispatcher(std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> backEnds)
        : previous_(Orlevant::VxOdbcDispatcher::ExchangeInstanceForTesting(
              std::make_unique<Orlevant::VxOdbcDispatcher>(std::move(backEnds)))) {}
    ScopedDispatcher(const ScopedDispatcher&) = delete;
    ScopedDispatcher& operator=(const ScopedDispatcher&) = delete;
    ~ScopedDispatcher() { Orlevant::VxOdbcDispatcher::ExchangeInstanceForTesting(std::move(previous_)); }

    Orlevant::VxOdbcDispatcher& Dispatcher() { return Orlevant::VxOdbcDispatcher::Instance(); }

private:
    std::unique_ptr<Orlevant::VxOdbcDispatcher> previous_;
};

// Builds a back-end list from owners of any back-end type.
template <typename... BackEnds>
std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> BackEndList(std::unique_ptr<BackEnds>... backEnds) {
    std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> list;
    (list.push_back(std::move(backEnds)), ...);
    return list;
}

}  // namespace VxlTest
