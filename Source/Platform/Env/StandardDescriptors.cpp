// Closed standard descriptors held on POSIX.
#include "Platform/Env/StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Platform::Env {

void HoldClosedStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
            // open takes the lowest free number, and every lower standard descriptor is
            // open by now, so this is the one that was closed. Inherited by children,
            // as a standard descriptor is.
            ::open("/dev/null", O_RDONLY);
        }
    }
}

}  // namespace Platform::Env
