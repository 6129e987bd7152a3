// Finding a TCP socket by its ports among the descriptors of this process, and shutting it down.
#include "Platform/Net/TcpSockets.h"

#include "Platform/Net/NewSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Platform::Net {

namespace {

// The port of a TCP address, -1 for any other kind of address.
int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

bool HasPorts(int descriptor, int localPort, int peerPort) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    return getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
           getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
           PortOf(local) == localPort && PortOf(peer) == peerPort;
}

}  // namespace

int FindTcpSocket(int localPort, int peerPort) {
    if (localPort <= 0 || peerPort <= 0) {
        return -1;
    }
    for (const int socket : ConnectedStreamSockets()) {
        if (HasPorts(socket, localPort, peerPort)) {
            return socket;
        }
    }
    return -1;
}

void ShutDownSocket(int descriptor) { shutdown(descriptor, SHUT_RDWR); }

}  // namespace Platform::Net
