// NewSocket: the one stream socket a library call opened in this process, whatever its kind.
#pragma once

#include <set>

namespace Platform::Net {

// The descriptors of this process's connected stream sockets (TCP or Unix).
std::set<int> ConnectedStreamSockets();

// The one connected stream socket among now that was not among before: the
// socket a library opened in between. -1 when there is none or more than one
// (another thread opened one meanwhile), for no socket must be taken for another.
int TheNewSocket(const std::set<int>& before, const std::set<int>& now);

}  // namespace Platform::Net
