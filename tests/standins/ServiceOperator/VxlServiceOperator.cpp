// A stand-in for the suite's service operator: hosts a template engine on loopback for the tests.
#include "LoopbackListener.h"
#include "OperatorOptions.h"
#include "SessionHelper.h"

#include "CommonBaseLib/Utf8Conversion.h"
#include "Services/BearerTokenAuthMechanism.h"
#include "Services/ServiceProcess.h"

#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Orlevant::Testing::OperatorOptions;
using web::http::http_request;
using web::http::status_codes;
using web::json::value;

// Test scenarios chosen by the tests through the environment.
const char* const ModeVariable = "VXL_STANDIN_OPERATOR_MODE";

// The template "elsewhere:<URL>" answers a redirect to <URL>; "oversized" a text one
// byte past the 64 MiB a client takes; "zero-in-log" logs a line with a zero byte.
const std::string ElsewherePrefix = "elsewhere:";
constexpr std::size_t OversizedTextBytes = (std::size_t{64} << 20) + 1;

std::mutex errorOutputMutex;

void ErrorLine(const std::string& text) {
    std::lock_guard lock(errorOutputMutex);
    std::cerr << "VxlServiceOperator: " << text << std::endl;
}

void StartupLine(bool success, const std::string& message, const std::string& token) {
    const Orlevant::ServiceStartResult reply{success, Orlevant::Utf8ToUtf16(message), Orlevant::Utf8ToUtf16(token)};
    std::cout << reply.ToJsonLine() << "\r\n" << std::flush;
}

std::string RandomToken() {
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::SecByteBlock bytes(32);
    random.GenerateBlock(bytes, bytes.size());
    std::string token;
    CryptoPP::StringSource(bytes, bytes.size(), true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(token)));
    return token;
}

// The service ends when its owner closes our standard input.
void WaitForEndOfInput() {
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
}

// "evaluate": the template name, ":" and the initial data as JSON text. The
// template "metadata" gives the resolved connection options instead, so the
// tests see what reached the service.
std::string Evaluate(const value& body, const OperatorOptions& options) {
    const std::string name = body.at("template_name").as_string();
    if (name != "metadata") {
        return name + ":" + body.at("initial_data").serialize();
    }
    value resolved = value::object();
    for (const auto& [option, given] : options.values) {
        const auto text = options.Resolved(option);
        resolved[option] = text ? value::string(*text) : value::null();
    }
    return resolved.serialize();
}

// "referencedVariables": the names of the initial data's members, in order.
value ReferencedVariables(const value& body) {
    value names = value::array();
    std::size_t index = 0;
    for (const auto& member : body.at("initial_data").as_object()) {
        names[index++] = value::string(member.first);
    }
    return names;
}

// An error body as the suite's services write it.
value ErrorBody(int status, const std::string& message) {
    value error = value::object();
    error["status"] = value::number(status);
    error["message"] = value::string(message);
    error["developerMessage"] = value::string("stand-in template engine");
    return error;
}

void Handle(http_request request, const Orlevant::HttpClient::BearerTokenAuthMechanism& auth,
            const OperatorOptions& options) {
    web::http::http_response response;
    if (!auth.Validate(request, response)) {
        ErrorLine("refused a request without the token");
        request.reply(response).wait();
        return;
    }
    const std::string path = request.relative_uri().path();
    ErrorLine("request " + path);
    try {
        const value body = request.extract_json(true).get();
        const std::string name = body.at("template_name").as_string();
        if (path == "/evaluate" && name.rfind(ElsewherePrefix, 0) == 0) {
            web::http::http_response redirect(status_codes::SeeOther);
            redirect.headers().add(web::http::header_names::location, name.substr(ElsewherePrefix.size()));
            request.reply(redirect).wait();
        } else if (path == "/evaluate" && name == "oversized") {
            request.reply(status_codes::OK, std::string(OversizedTextBytes, 'x'), "text/plain").wait();
        } else if (path == "/evaluate" && name == "zero-in-log") {
            ErrorLine(std::string("before") + '\0' + "after");
            request.reply(status_codes::OK, Evaluate(body, options), "text/plain").wait();
        } else if (path == "/evaluate" && name == "missing") {
            request.reply(status_codes::NotFound, ErrorBody(404, "template missing not found")).wait();
        } else if (path == "/evaluate") {
            request.reply(status_codes::OK, Evaluate(body, options), "text/plain").wait();
        } else if (path == "/referencedVariables") {
            request.reply(status_codes::OK, ReferencedVariables(body)).wait();
        } else {
            request.reply(status_codes::NotFound).wait();
        }
    } catch (const std::exception& failure) {
        request.reply(status_codes::BadRequest, ErrorBody(400, failure.what())).wait();
    }
}

}  // namespace

// Log lines on the standard output after the start-up line, as a chatty service writes them.
void LogToOutput() {
    for (int line = 0; line < 50; ++line) {
        std::cout << "log line " << line << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ErrorLine("still alive after logging");
}

int main(int argc, char** argv) {
    const char* modeText = std::getenv(ModeVariable);
    const std::string mode = modeText != nullptr ? modeText : "";
    ErrorLine("starting");
    if (mode == "session-helper") {
        // A helper that holds our pipes out of reach of a signal to our group;
        // made before any thread exists.
        ErrorLine("helper " + std::to_string(VxlStandIn::LeaveSessionHelper()));
    }
    if (mode == "exit") {
        return 3;
    }
    if (mode == "silent") {
        std::cout.setstate(std::ios::badbit);
        std::fclose(stdout);
        WaitForEndOfInput();
        return 0;
    }
    if (mode == "malformed") {
        std::cout << "{\"success\": tru\r\n" << std::flush;
        WaitForEndOfInput();
        return 0;
    }
    if (mode == "refuse") {
        StartupLine(false, "stand-in operator refused to start", "");
        return 0;
    }
    if (mode == "remote") {
        StartupLine(true, "http://192.0.2.1:8080", RandomToken());
        WaitForEndOfInput();
        return 0;
    }
    // "at:<URL>": the service said to be at URL, where a test's own peer answers.
    if (mode.rfind("at:", 0) == 0) {
        StartupLine(true, mode.substr(3), RandomToken());
        WaitForEndOfInput();
        return 0;
    }
    OperatorOptions options;
    if (const std::string fault = Orlevant::Testing::ParseOperatorOptions(argc, argv, options); !fault.empty()) {
        ErrorLine(fault);
        StartupLine(false, fault, "");
        return 2;
    }
    if (options.values.at("--service") != "TemplateEngine") {
        StartupLine(false, "unknown service " + options.values.at("--service"), "");
        return 2;
    }
    const std::string token = RandomToken();
    const Orlevant::HttpClient::BearerTokenAuthMechanism auth(token);
    web::http::experimental::listener::http_listener listener;
    const std::int32_t port = Orlevant::Testing::OpenOnLoopback(
        listener, [&auth, &options](http_request request) { Handle(std::move(request), auth, options); });
    // Ready before the start-up line: a client that has the line may call at once,
    // and a test that reads this line in the log must find it there by then.
    ErrorLine("service TemplateEngine ready");
    StartupLine(true, "http://127.0.0.1:" + std::to_string(port), token);
    if (mode == "chatty") {
        LogToOutput();
    }
    WaitForEndOfInput();
    listener.close().wait();
    ErrorLine("service TemplateEngine stopped");
    return 0;
}
