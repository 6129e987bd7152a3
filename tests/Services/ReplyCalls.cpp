// The service calls that read a reply, each driven to its answer against a loopback peer.
#include "ReplyCalls.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "Services/BearerTokenAuthMechanism.h"
#include "Services/HttpExceptions.h"
#include "Services/InvokeRequest.h"
#include "Services/QraClient.h"

namespace Orlevant::Testing {

namespace {

// The time-out is captured by value because the factory is called after this function has
// returned.
HttpClient::ClientFactory WithTimeout(std::chrono::milliseconds timeout) {
    return [timeout](const web::uri& baseUri) {
        web::http::client::http_client_config configuration;
        configuration.set_timeout(timeout);
        return HttpClient::CreateRealHttpClient(baseUri, configuration);
    };
}

QRA::Client QraClient(std::int32_t port, std::chrono::milliseconds timeout) {
    QRA::Client client({"127.0.0.1", port, "qra"});
    // Secret and factory are set before the client is handed out, so every call made through it
    // carries both.
    client.SetSharedSecret(HttpClient::SharedSecret(std::string("peer-secret"), 3));
    client.SetHttpClientFactory(WithTimeout(timeout));
    return client;
}

// Runs read inside the try, so a failure while starting the call becomes text just like one from
// get(). Handlers are tried in order, and the general one must stay last to catch only what the
// first two do not.
template <typename Read>
std::string AnswerOf(Read read) {
    try {
        return read();
    } catch (const HttpClient::RemoteException& error) {
        return std::string("remote ") + error.what();
    } catch (const HttpClient::LocalException& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("not ours: ") + error.what();
    }
}

}  // namespace

// Returns without waiting for the reply. A host that forms no URI throws here, at the caller, and
// not from the future.
std::future<std::string> EvaluationOf(std::int32_t port, std::chrono::milliseconds timeout, const std::string& host) {
    return HttpClient::InvokeRequest<std::string>(
        web::uri("http://" + host + ":" + std::to_string(port)), HttpClient::BearerTokenAuthMechanism("the-token"),
        WithTimeout(timeout), web::http::methods::POST, web::uri("evaluate"), web::json::value::object(), "evaluate",
        [](const std::string&, const HttpClient::ResponseData& response) { return response.body; });
}

std::string AnswerOfEvaluation(std::future<std::string>& evaluation) {
    // get() uses the future up, so each evaluation can be asked for its answer once.
    return AnswerOf([&] { return evaluation.get(); });
}

std::string EvaluatedText(std::int32_t port, std::chrono::milliseconds timeout, const std::string& host) {
    // The call is started inside AnswerOf, so a bad host also ends up as text.
    return AnswerOf([&] { return EvaluationOf(port, timeout, host).get(); });
}

std::size_t ThreadCount() {
    // Linux lists one directory per thread there, and the iterator leaves out the dot entries; a
    // default-constructed iterator is the end.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator()));
}

const std::vector<ServiceCall>& ServiceCalls() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid.
    static const std::vector<ServiceCall> calls = {
        {"version", "get version", R"({"version":"9","build":"1"})", "version 9 build 1",
         [](std::int32_t port, std::chrono::milliseconds timeout) {
             return AnswerOf([&] {
                 const QRA::VersionResponse version = QraClient(port, timeout).GetVersion().get();
                 return "version " + version.version + " build " + version.build;
             });
         }},
        {"drop DDL", "get drop DDL", R"(["DROP TABLE hdb.t"])", "DROP TABLE hdb.t",
         [](std::int32_t port, std::chrono::milliseconds timeout) {
             return AnswerOf([&] {
                 std::string statements;
                 // The range is a data member of the temporary response, which keeps that response
                 // alive for the whole loop.
                 for (const std::string& statement : QraClient(port, timeout).GetDropDdl(7).get().statements) {
                     statements += statement;
                 }
                 return statements;
             });
         }},
        {"halt", "halt job", "", "halted",
         [](std::int32_t port, std::chrono::milliseconds timeout) {
             return AnswerOf([&] {
                 QraClient(port, timeout).HaltJob(1).get();
                 // There is nothing to read from this reply; the word shows only that get()
                 // returned without throwing.
                 return std::string("halted");
             });
         }},
        {"evaluate", "evaluate", "SELECT 1 FROM the_template", "SELECT 1 FROM the_template",
         [](std::int32_t port, std::chrono::milliseconds timeout) { return EvaluatedText(port, timeout); }},
    };
    return calls;
}

std::string Hex(std::size_t value) {
    std::ostringstream text;
    // No prefix and no padding: 255 gives ff and 0 gives 0.
    text << std::hex << value;
    return text.str();
}

std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // Skips the six characters of the label; stoull passes over the blanks and stops
            // before the unit. The kernel counts in units of 1024 bytes, so 2048 kB gives 2097152.
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    // Without such a line the peak reads as 0, and a difference of two readings is then 0 as well.
    return 0;
}

}  // namespace Orlevant::Testing
