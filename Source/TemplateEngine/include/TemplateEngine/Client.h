// The client of the template-engine service: evaluate a template, list its variables, collect its log.
#pragma once

#include "Services/HttpTransport.h"
#include "Services/ServiceConnection.h"
#include "TemplateEngine/TemplateRequest.h"

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Orlevant::TemplateEngine {

// The generated text: the reply body as it came (UTF-8).
struct EvaluateResult {
    std::string text;

    // A template may render to nothing: an empty body (also that of a 204) is the
    // empty text, not a missing answer.
    static constexpr bool takesAnyBody = true;

    // Never fails: any body is accepted.
    static EvaluateResult FromResponse(const HttpClient::ResponseData& response);
};

// The variables a template uses, in the reply's order (UTF-8).
struct ReferencedVariablesResult {
    std::vector<std::string> variables;

    // Throws web::json::json_exception for a body that is no JSON array of strings.
    static ReferencedVariablesResult FromResponse(const HttpClient::ResponseData& response);
};

class Client {
public:
    // Where the service child's error output goes.
    enum class LogChannelAction : std::int32_t {
        ToStandardError = 0,  // this program's standard error
        ToLog = 1,            // the client's log text (TakeLog)
    };

    Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // The connection goes first, so that no output of its child reaches a destroyed log.
    ~Client();

    // Makes a new connection to the service "TemplateEngine"; the previous one, if
    // any, is destroyed afterwards, which stops its child. Starts nothing.
    // An action value outside the enumeration drops the child's output.
    void Connect(const MetadataParameters& parameters, std::int32_t logLevel, LogChannelAction action);

    // The requests "evaluate" and "referencedVariables". The call throws
    // HttpClient::LocalException "<operation>: Not connected to service" before
    // Connect, std::range_error for a name that is no valid UTF-8,
    // std::bad_variant_access for an empty request, and what starting the service
    // throws (ServiceConnection::EnsureStarted). The future carries RemoteException
    // for an error status, LocalException for a transport failure and the reader's errors.
    std::future<EvaluateResult> Evaluate(const std::string& templateName, const TemplateRequest& request);
    std::future<ReferencedVariablesResult> GetReferencedVariables(const std::string& templateName,
                                                                  const TemplateRequest& request);

    // The child's error output collected since the last call, with all it wrote
    // before it answered the last request; leaves the log empty.
    std::string TakeLog();
    // Appends bytes to the log; the body of the ToLog output sink.
    void AppendLog(const char* data, std::size_t count);

private:
    template <typename T>
    std::future<T> BuildTemplateRequest(const std::string& operation, const std::string& templateName,
                                        const TemplateRequest& request);

    HttpClient::ClientFactory clientFactory;
    std::unique_ptr<ServiceConnection> connection;
    bool outputToLog = false;  // the connection's child writes into log
    std::string log;
    std::mutex logMutex;
};

}  // namespace Orlevant::TemplateEngine
