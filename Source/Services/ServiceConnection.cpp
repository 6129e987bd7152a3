// Starting the service operator for one service and keeping its child running.
#include "Services/ServiceConnection.h"

#include "Platform/Env/Environment.h"

#include <stdexcept>

namespace Orlevant {

namespace {

// How long the handle's destructor waits for the child to end after closing its input, here ten
// seconds, before it kills it.
constexpr std::chrono::milliseconds ServiceExitWait{10'000};

// The service operator is taken from this program's own folder, never from PATH.
std::wstring ServiceOperatorPath() {
    // With an empty folder the path would become "/VxlServiceOperator" at the root of the file
    // system, so the start fails instead.
    const std::string folder = Platform::Env::ExecutableDirectory();
    if (folder.empty()) {
        throw std::runtime_error("The folder of the running program is unknown: cannot start VxlServiceOperator");
    }
    return Utf8ToUtf16(folder + "/VxlServiceOperator");
}

}  // namespace

bool IsLoopbackServiceUri(const web::uri& uri) {
    const std::string& host = uri.host();
    return uri.scheme() == "http" && uri.user_info().empty() && uri.port() > 0 &&
           (host == "127.0.0.1" || host == "[::1]" || host == "::1" || host == "localhost");
}

ServiceConnection::ServiceConnection(MetadataParameters&& connectionParameters, std::wstring service,
                                     std::int32_t level, OutputSink sink)
    : parameters(std::move(connectionParameters)),
      serviceName(std::move(service)),
      logLevel(level),
      output(std::move(sink)) {}

ServiceConnection::ServiceConnection(const MetadataParameters& connectionParameters, const std::wstring& service,
                                     std::int32_t level, const OutputSink& sink)
    : ServiceConnection(MetadataParameters(connectionParameters), std::wstring(service), level, OutputSink(sink)) {}

void ServiceConnection::EnsureStarted() {
    // A handle that holds no child also reports false, so the first call and a call after the
    // child has ended both start a new one.
    if (process.IsRunning()) {
        return;
    }
    const auto [commandLine, environment] =
        BuildServiceCommandLine(ServiceOperatorPath(), parameters, logLevel, {L"--service", serviceName});
    // The new child stays in a local until its address has passed the check: if that throws, the
    // local's destructor ends the child and process is unchanged.
    ServiceProcessHandle started = StartServiceProcess(commandLine, environment, ServiceExitWait, output);
    const std::string baseUri = Utf16ToUtf8(started.GetStartResult().message);
    // The bearer token must never leave this machine, whatever the child says.
    if (!web::uri::validate(baseUri) || !IsLoopbackServiceUri(web::uri(baseUri))) {
        throw std::runtime_error("Service " + Utf16ToUtf8(serviceName) + " named a base URI '" + baseUri +
                                 "' that is not http on the loopback interface");
    }
    // Replaces only a handle whose child is not running.
    process = std::move(started);
}

}  // namespace Orlevant
