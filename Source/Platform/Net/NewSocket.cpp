// Finding the stream socket a library call opened, among the descriptors of this process.
#include "Platform/Net/NewSocket.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace Platform::Net {

namespace {

bool IsConnectedStream(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    int type = 0;
    socklen_t typeLength = sizeof type;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM &&
           getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

}  // namespace

std::set<int> ConnectedStreamSockets() {
    std::set<int> sockets;
    const std::unique_ptr<DIR, int (*)(DIR*)> descriptors(opendir("/proc/self/fd"), closedir);
    if (!descriptors) {
        return sockets;
    }
    while (const dirent* entry = readdir(descriptors.get())) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && descriptor != dirfd(descriptors.get()) &&
            IsConnectedStream(static_cast<int>(descriptor))) {
            sockets.insert(static_cast<int>(descriptor));
        }
    }
    return sockets;
}

int TheNewSocket(const std::set<int>& before, const std::set<int>& now) {
    int found = -1;
    for (const int socket : now) {
        if (!before.contains(socket)) {
            if (found >= 0) {
                return -1;
            }
            found = socket;
        }
    }
    return found;
}

}  // namespace Platform::Net
