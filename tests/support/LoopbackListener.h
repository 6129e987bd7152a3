// An HTTP listener of the test services on 127.0.0.1 at a port the system chooses.
#pragma once

#include <cpprest/http_listener.h>

#include <cstdint>
#include <functional>

namespace Orlevant::Testing {

// Opens listener on a free loopback port with handler for every request and
// returns the port. The system picks a free port for a moment and the listener
// then takes it; another program may grab it in between, so a failed open is
// retried with a new port a few times before its exception leaves.
std::int32_t OpenOnLoopback(web::http::experimental::listener::http_listener& listener,
                            const std::function<void(web::http::http_request)>& handler);

}  // namespace Orlevant::Testing
