// TcpSockets: finding a TCP socket this process holds through a library, and cutting it off.
#pragma once

namespace Platform::Net {

// The descriptor of this process's TCP socket whose own port is localPort and
// whose peer's port is peerPort; -1 when there is none (or when the ports are
// not those of a TCP socket at all).
int FindTcpSocket(int localPort, int peerPort);

// Ends both directions of the socket, so that a call blocked on it in another
// thread returns at once with the connection lost. The descriptor stays open:
// it belongs to the library that opened it, which closes it in its own time.
void ShutDownSocket(int descriptor);

}  // namespace Platform::Net
