// The process environment and the program's own location.
#pragma once

#include <optional>
#include <string>

namespace Platform::Env {

// The variable's value, or no value when it is not set.
std::optional<std::string> GetEnvironmentVariable(const std::string& name);
// Returns false when the name is invalid (empty or holding "=") or the system refuses.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);
bool RemoveEnvironmentVariable(const std::string& name);
// Makes the process's character set UTF-8: the ODBC driver manager converts between
// narrow and wide text by the locale, and drivers re-read the locale from the
// environment, so an environment without a UTF-8 locale gets LC_ALL=C.UTF-8.
void EnsureUtf8Locale();
// The folder of the running executable, without a trailing "/"; empty if unknown.
std::string ExecutableDirectory();

}  // namespace Platform::Env
