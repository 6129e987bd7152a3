// The template-engine client: one service connection, its requests and the child's log text.
#include "TemplateEngine/Client.h"

#include "Services/HttpExceptions.h"

namespace Orlevant::TemplateEngine {

EvaluateResult EvaluateResult::FromResponse(const HttpClient::ResponseData& response) {
    return {response.body};
}

ReferencedVariablesResult ReferencedVariablesResult::FromResponse(const HttpClient::ResponseData& response) {
    ReferencedVariablesResult result;
    const web::json::value reply = web::json::value::parse(response.body);
    for (const web::json::value& element : reply.as_array()) {
        result.variables.push_back(element.as_string());
    }
    return result;
}

Client::Client() : clientFactory(HttpClient::CreateDefaultHttpClient) {}

Client::~Client() {
    connection.reset();
}

void Client::Connect(const MetadataParameters& parameters, std::int32_t logLevel, LogChannelAction action) {
    OutputSink sink;
    if (action == LogChannelAction::ToStandardError) {
        sink = WriteToStandardError;
    } else if (action == LogChannelAction::ToLog) {
        sink = [this](const char* data, std::size_t count) { AppendLog(data, count); };
    }
    auto replacement = std::make_unique<ServiceConnection>(parameters, L"TemplateEngine", logLevel, sink);
    // The old connection, and with it its child, ends once the new one is in place.
    std::swap(connection, replacement);
    outputToLog = action == LogChannelAction::ToLog;
}

std::string Client::TakeLog() {
    // The child logs a request before it answers, but its reader thread may not
    // have read the lines yet: they are in the pipe, and are taken from there now.
    // Only for the log: another sink (this program's standard error) may block.
    if (connection && outputToLog) {
        connection->DeliverWrittenOutput();
    }
    std::lock_guard lock(logMutex);
    return std::exchange(log, std::string());
}

void Client::AppendLog(const char* data, std::size_t count) {
    std::lock_guard lock(logMutex);
    log.append(data, count);
}

template <typename T>
std::future<T> Client::BuildTemplateRequest(const std::string& operation, const std::string& templateName,
                                            const TemplateRequest& request) {
    if (!connection) {
        throw HttpClient::LocalException(operation, "Not connected to service", {});
    }
    const web::json::value body = BuildTemplateRequestBody(templateName, request);
    return connection->InvokeRequest<T>(clientFactory, web::http::methods::POST, web::uri(operation), body,
                                        operation);
}

std::future<EvaluateResult> Client::Evaluate(const std::string& templateName, const TemplateRequest& request) {
    return BuildTemplateRequest<EvaluateResult>("evaluate", templateName, request);
}

std::future<ReferencedVariablesResult> Client::GetReferencedVariables(const std::string& templateName,
                                                                      const TemplateRequest& request) {
    return BuildTemplateRequest<ReferencedVariablesResult>("referencedVariables", templateName, request);
}

}  // namespace Orlevant::TemplateEngine
