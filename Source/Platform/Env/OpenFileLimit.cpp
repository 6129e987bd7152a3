// The open-file limit over getrlimit, and errno's EMFILE in failure texts.
#include "Platform/Env/OpenFileLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace Platform::Env {

// Reads the soft limit on open descriptors and recognises, from a message's wording, a failure
// caused by reaching it.
std::optional<long> OpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<long>(limit.rlim_cur);
}

bool TellsOfOpenFileLimit(const std::string& text) {
    std::string line = text;
    // The bare number counts only at the very end, so line breaks go first: "open: 24\n" then
    // matches, while "open: 245" does not.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    const std::string number = std::to_string(EMFILE);
    return line.find(std::strerror(EMFILE)) != std::string::npos ||
           line.find("Error number " + number) != std::string::npos || line.ends_with(": " + number);
}

}  // namespace Platform::Env
