// Process environment on POSIX.
#include "Platform/Env/Environment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <filesystem>
#include <system_error>

namespace Platform::Env {

// Reads and changes the process environment, settles the locale's character set and finds the
// executable's folder, with the environment as the only state the functions share.
std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    // Copied at once, since a later setenv or unsetenv may invalidate the pointer.
    return std::string(value);
}

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool RemoveEnvironmentVariable(const std::string& name) { return ::unsetenv(name.c_str()) == 0; }

void EnsureUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        // setenv alone leaves the current locale as it was; this second call applies the new
        // LC_ALL, which outranks LANG and the other LC_ variables.
        std::setlocale(LC_ALL, "");
    }
}

std::string ExecutableDirectory() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.parent_path().string();
}

}  // namespace Platform::Env
