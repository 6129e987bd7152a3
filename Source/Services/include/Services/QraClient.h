// The REST client of the QRA service: DDL of repository objects and the tasks that run on them.
#pragma once

#include "Services/HttpTransport.h"
#include "Services/QraResponses.h"
#include "Services/SharedSecretAuthMechanism.h"

#include <cpprest/uri_builder.h>

#include <cstdint>
#include <future>
#include <string>

namespace Orlevant::QRA {

struct ClientSettings {
    std::string host;
    std::int32_t port = 0;
    std::string basePath;
};

// Every request leaves at once and its result is taken from the future; taking it
// rethrows the failure as an HttpClient::Exception: RemoteException for an error
// status, LocalException for a transport failure or a reply the readers cannot use,
// and for a request that cannot be prepared (no shared secret set). A host or base
// path that forms no URI throws web::uri_exception before anything is sent.
class Client {
public:
    explicit Client(const ClientSettings& settings);

    void SetSharedSecret(const HttpClient::SharedSecret& secret);
    void SetHttpClientFactory(HttpClient::ClientFactory factory);

    // "http://<host>:<port>", without the port when it is 0 or below.
    web::uri GetBaseUri() const;
    // /<basePath>/rest/v1/<sub>
    web::uri_builder GetRelativeUri(const utility::string_t& sub) const;
    web::uri_builder GetObjectUri(std::int32_t objectId) const;
    web::uri_builder GetObjectDdlUri(std::int32_t objectId, const utility::string_t& kind) const;
    web::uri_builder GetCreateDdlUri(std::int32_t objectId, bool tokens, bool columnsOnly) const;
    web::uri_builder GetTaskUri(std::int64_t runId) const;

    std::future<DDLResponse> GetCommentDdl(std::int32_t objectId) const;
    std::future<DDLResponse> GetCreateDdl(std::int32_t objectId, bool tokens, bool columnsOnly) const;
    std::future<DDLResponse> GetDropDdl(std::int32_t objectId) const;
    std::future<DDLResponse> GetTruncateDdl(std::int32_t objectId) const;
    std::future<Response> InvokeJob(std::int32_t objectId, std::int32_t actionType, std::int32_t sequenceId,
                                    std::int32_t taskId) const;
    std::future<Response> GetJobStatus(std::int64_t runId) const;
    std::future<void> PutJobAction(std::int64_t runId, const std::string& action) const;
    std::future<void> HaltJob(std::int64_t runId) const;
    std::future<void> AbortJob(std::int64_t runId) const;
    std::future<VersionResponse> GetVersion() const;

private:
    template <typename T>
    std::future<T> Send(const web::http::method& method, const web::uri_builder& relativeUri,
                        const web::json::value& body, const std::string& operation) const;

    std::string host;
    std::int32_t port;
    std::string basePath;
    HttpClient::ClientFactory clientFactory;
    HttpClient::SharedSecretAuthMechanism authentication;
};

}  // namespace Orlevant::QRA
