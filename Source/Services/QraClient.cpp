// Routes and requests of the QRA service's REST interface.
#include "Services/QraClient.h"

#include "Services/InvokeRequest.h"

#include <utility>

namespace Orlevant::QRA {

namespace {

const std::string DropDdlOperation = "get drop DDL";

utility::string_t BoolText(bool value) {
    return value ? "true" : "false";
}

// Each result type with its reader; a void reply needs none.
template <typename T>
HttpClient::ResponseReader<T> ReaderOf() {
    // The branch must be chosen at compile time, since void has no FromJson to name. Any other
    // result type needs a static FromJson that takes the operation and the response data.
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return &T::FromJson;
    }
}

}  // namespace

// Until the setters are called, requests use the default transport and a default-constructed
// secret.
Client::Client(const ClientSettings& settings)
    : host(settings.host),
      port(settings.port),
      basePath(settings.basePath),
      clientFactory(HttpClient::CreateDefaultHttpClient),
      authentication(HttpClient::SharedSecret()) {}

// Send reads the member at each call, so a new secret applies to requests begun afterwards.
// Neither setter takes a lock: call them before other threads use the client.
void Client::SetSharedSecret(const HttpClient::SharedSecret& secret) {
    authentication = HttpClient::SharedSecretAuthMechanism(secret);
}

void Client::SetHttpClientFactory(HttpClient::ClientFactory factory) {
    clientFactory = std::move(factory);
}

// Holds scheme, host and port only; the base path belongs to GetRelativeUri. A port of 0 or below
// is left out, which leaves the default port of http.
web::uri Client::GetBaseUri() const {
    web::uri_builder builder;
    builder.set_scheme("http");
    // The false here and in the path and query calls below turns encoding off, so the text must
    // already be valid in a URI.
    builder.set_host(utility::conversions::to_string_t(host), false);
    if (port > 0) {
        builder.set_port(port);
    }
    return builder.to_uri();
}

// With the base path "qra" and sub "task" the path is /qra/rest/v1/task. A builder is returned,
// not a finished URI, so that the callers can append further segments.
web::uri_builder Client::GetRelativeUri(const utility::string_t& sub) const {
    web::uri_builder builder;
    builder.append_path(utility::conversions::to_string_t(basePath), false);
    builder.append_path("rest/v1", false);
    builder.append_path(sub, false);
    return builder;
}

web::uri_builder Client::GetObjectUri(std::int32_t objectId) const {
    return GetRelativeUri("object").append_path(std::to_string(objectId), false);
}

// Object 42 and the kind "DROP" give .../object/42/ddl/DROP.
web::uri_builder Client::GetObjectDdlUri(std::int32_t objectId, const utility::string_t& kind) const {
    return GetObjectUri(objectId).append_path("ddl", false).append_path(kind, false);
}

// Adds the flags as a query, for example ?tokens=true&columnsOnly=false.
web::uri_builder Client::GetCreateDdlUri(std::int32_t objectId, bool tokens, bool columnsOnly) const {
    return GetObjectDdlUri(objectId, "CREATE")
        .append_query("tokens", BoolText(tokens), false)
        .append_query("columnsOnly", BoolText(columnsOnly), false);
}

web::uri_builder Client::GetTaskUri(std::int64_t runId) const {
    return GetRelativeUri("task").append_path(std::to_string(runId), false);
}

// Every request of this class goes through here. The result type alone selects the reader, and a
// body given as {} is a null JSON value, which InvokeRequestTask sends as no body at all.
template <typename T>
std::future<T> Client::Send(const web::http::method& method, const web::uri_builder& relativeUri,
                            const web::json::value& body, const std::string& operation) const {
    return HttpClient::InvokeRequest<T>(GetBaseUri(), authentication, clientFactory, method, relativeUri.to_uri(), body,
                                        operation, ReaderOf<T>());
}

std::future<DDLResponse> Client::GetCommentDdl(std::int32_t objectId) const {
    return Send<DDLResponse>(web::http::methods::GET, GetObjectDdlUri(objectId, "COMMENT"), {}, "get comment DDL");
}

std::future<DDLResponse> Client::GetCreateDdl(std::int32_t objectId, bool tokens, bool columnsOnly) const {
    return Send<DDLResponse>(web::http::methods::GET, GetCreateDdlUri(objectId, tokens, columnsOnly), {},
                             "get create DDL");
}

std::future<DDLResponse> Client::GetDropDdl(std::int32_t objectId) const {
    return Send<DDLResponse>(web::http::methods::GET, GetObjectDdlUri(objectId, "DROP"), {}, DropDdlOperation);
}

// The service's callers have always seen the drop request's name for a truncate.
std::future<DDLResponse> Client::GetTruncateDdl(std::int32_t objectId) const {
    return Send<DDLResponse>(web::http::methods::GET, GetObjectDdlUri(objectId, "TRUNCATE"), {}, DropDdlOperation);
}

// Posts to the task collection itself, as no run exists yet. The reply's runId is what
// GetJobStatus, HaltJob and AbortJob take to address the run.
std::future<Response> Client::InvokeJob(std::int32_t objectId, std::int32_t actionType, std::int32_t sequenceId,
                                        std::int32_t taskId) const {
    web::json::value job = web::json::value::object();
    // The service finds these values by name, so the keys are part of the interface. This is the
    // only request here that carries a body.
    job["objectId"] = web::json::value::number(objectId);
    job["actionType"] = web::json::value::number(actionType);
    job["sequenceId"] = web::json::value::number(sequenceId);
    job["taskId"] = web::json::value::number(taskId);
    return Send<Response>(web::http::methods::POST, GetRelativeUri("task"), job, "invoke job");
}

std::future<Response> Client::GetJobStatus(std::int64_t runId) const {
    return Send<Response>(web::http::methods::GET, GetTaskUri(runId), {}, "get job status");
}

// The action serves twice: for run 7, "halt" makes the path .../task/7/halt and the operation name
// "halt job" that errors show. It goes into the path unencoded, so it must be a plain segment.
std::future<void> Client::PutJobAction(std::int64_t runId, const std::string& action) const {
    return Send<void>(web::http::methods::PUT, GetTaskUri(runId).append_path(action, false), {}, action + " job");
}

std::future<void> Client::HaltJob(std::int64_t runId) const {
    return PutJobAction(runId, "halt");
}

std::future<void> Client::AbortJob(std::int64_t runId) const {
    return PutJobAction(runId, "abort");
}

// The argument holds two path segments; with encoding off, the slash between them stays a
// separator.
std::future<VersionResponse> Client::GetVersion() const {
    return Send<VersionResponse>(web::http::methods::GET, GetRelativeUri("admin/version"), {}, "get version");
}

}  // namespace Orlevant::QRA
