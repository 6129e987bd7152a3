// One service of the service operator: its repository parameters, its child, and requests to it.
#pragma once

#include "CommonBaseLib/OdbcArchitecture.h"
#include "CommonBaseLib/Utf8Conversion.h"
#include "Services/BearerTokenAuthMechanism.h"
#include "Services/InvokeRequest.h"
#include "Services/ServiceProcess.h"

#include <cpprest/json.h>

#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orlevant {

// The repository connection a service works on. Credentials travel to the service
// in its environment only, never on its command line.
struct MetadataParameters {
    std::wstring dsn;
    std::wstring user;
    std::wstring password;
    std::wstring schema;
    std::wstring database;
    std::int32_t databaseType = 0;
    std::wstring repositoryUser;
    OdbcArchitecture architecture = OdbcArchitecture::Bits32;

    // Move-constructs a copy at destination and destroys source.
    static void Relocate(MetadataParameters* source, MetadataParameters* destination) noexcept;
};

// The executable name and arguments of a child, and the variables laid over its environment.
using ServiceCommandLine = std::pair<std::vector<std::wstring>, std::map<std::wstring, std::wstring>>;

// "VXENV~" + name + "~"; the empty text for an empty name. Never fails.
std::wstring MakeEnvironmentReference(const std::wstring& name);
// A value without the "VXENV~" prefix as it stands; a reference gives the variable
// it names (the last character is taken for the closing "~"). Throws
// std::range_error for a value that is no valid UTF-8.
std::optional<std::wstring> ResolveEnvironmentReference(const std::wstring& value);
// No value when the variable is unset or holds 1,024 bytes or more. Throws
// std::range_error for a value that is no valid UTF-8.
std::optional<std::wstring> ReadEnvironmentVariable(const std::wstring& name);

// The program's side of one service: started on first use and again whenever its
// child has ended. Used by one thread at a time. Not copyable.
class ServiceConnection {
public:
    ServiceConnection(MetadataParameters&& parameters, std::wstring serviceName, std::int32_t logLevel,
                      OutputSink output);
    ServiceConnection(const MetadataParameters& parameters, const std::wstring& serviceName, std::int32_t logLevel,
                      const OutputSink& output);
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // Starts the service operator beside this program's executable unless its child
    // runs. Throws what StartServiceProcess throws, std::out_of_range "Invalid
    // architecture enum", and std::runtime_error when the child names a base URI
    // that is not http on the loopback interface with a port (the child is then
    // stopped); the connection keeps its previous handle on every failure.
    void EnsureStarted();

    // The request to the service with its bearer token, read by T::FromResponse.
    // Starting throws as EnsureStarted; the rest behaves as HttpClient::InvokeRequest.
    template <typename T>
    std::future<T> InvokeRequest(const HttpClient::ClientFactory& clientFactory, const web::http::method& method,
                                 const web::uri& relativeUri, const web::json::value& body,
                                 const std::string& operation) {
        EnsureStarted();
        const ServiceStartResult started = process.GetStartResult();
        const HttpClient::BearerTokenAuthMechanism auth(Utf16ToUtf8(started.token));
        const web::uri baseUri(Utf16ToUtf8(started.message));
        return HttpClient::InvokeRequest<T>(
            baseUri, auth, clientFactory, method, relativeUri, body, operation,
            [](const std::string&, const HttpClient::ResponseData& response) { return T::FromResponse(response); });
    }

    // The running child, for its process id and state; empty before the first start.
    const ServiceProcessHandle& Process() const noexcept { return process; }
    // ServiceProcessHandle::DeliverWrittenOutput of the running child.
    void DeliverWrittenOutput() { process.DeliverWrittenOutput(); }

    // executable, the metadata options, then the trailing arguments, each its own
    // argument. Throws as BuildMetadataOptions.
    static ServiceCommandLine BuildServiceCommandLine(const std::wstring& executable,
                                                      const MetadataParameters& parameters, std::int32_t logLevel,
                                                      const std::vector<std::wstring>& trailingArguments);
    // The options (each option and each value its own argument; credentials only
    // as environment references) and all seven ZARN_META_* variables. Throws
    // std::out_of_range "Invalid architecture enum" for an architecture other than 0 or 1.
    static ServiceCommandLine BuildMetadataOptions(const MetadataParameters& parameters, std::int32_t logLevel);

private:
    MetadataParameters parameters;
    std::wstring serviceName;
    std::int32_t logLevel;
    OutputSink output;
    ServiceProcessHandle process;
};

// True for http://127.0.0.1, http://[::1] or http://localhost with a port: the only
// places a service's bearer token may be sent to. Never fails.
bool IsLoopbackServiceUri(const web::uri& uri);

}  // namespace Orlevant
