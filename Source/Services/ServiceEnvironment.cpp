// The environment of service children, their default output sink and system error texts.
#include "Services/ServiceProcess.h"

#include "CommonBaseLib/Utf8Conversion.h"
#include "Platform/Process/ChildProcess.h"
#include "Platform/Process/PipedChild.h"
#include "ReaderStop.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace Orlevant {

std::string FormatSystemError(const std::string& apiName, int code) {
    std::string text = apiName + " failed with error " + std::to_string(static_cast<unsigned>(code));
    const std::string systemText = std::system_category().message(code);
    if (!systemText.empty()) {
        text += ": " + systemText;
    }
    return text;
}

std::string FormatLastError(const std::string& apiName) {
    return FormatSystemError(apiName, errno);
}

void WriteToStandardError(const char* data, std::size_t count) {
    constexpr int standardError = 2;
    if (!Platform::Process::IsOpenDescriptor(standardError)) {
        return;
    }
    int error = 0;
    bool stopped = false;
    // A standard error that nobody empties holds the child's reader here; once the
    // child is being stopped, what it cannot take is dropped.
    if (!Platform::Process::WriteAllUnlessStopped(standardError, detail::ReaderStopOfThisThread(), data, count, error,
                                                  stopped) &&
        !stopped) {
        throw std::runtime_error(FormatSystemError("WriteFile", error));
    }
}

EnvironmentMap GetCurrentEnvironment() {
    EnvironmentMap map;
    for (const std::string& entry : Platform::Process::CurrentEnvironment()) {
        // A name never starts with its "=", so the search begins after the first character.
        const auto separator = entry.find('=', 1);
        if (separator == std::string::npos) {
            continue;
        }
        map.emplace(entry.substr(0, separator), entry.substr(separator + 1));
    }
    return map;
}

void MergeEnvironment(EnvironmentMap& map, const std::map<std::wstring, std::wstring>& callerMap) {
    for (const auto& [name, value] : callerMap) {
        map[Utf16ToUtf8(name)] = Utf16ToUtf8(value);
    }
}

std::vector<std::string> BuildEnvironmentBlock(const EnvironmentMap& map) {
    std::vector<std::string> block;
    block.reserve(map.size());
    for (const auto& [name, value] : map) {
        block.push_back(name + "=" + value);
    }
    return block;
}

}  // namespace Orlevant
