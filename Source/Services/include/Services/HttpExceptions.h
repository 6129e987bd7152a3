// The exceptions of the HTTP service clients: failures on our side and errors the service answers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Orlevant::HttpClient {

struct ErrorResponse;

// Every failure of a service call; what() is the operation, ": " and the text.
class Exception : public std::runtime_error {
public:
    Exception(const std::string& operation, const std::string& text);
};

// The call failed before the service could answer, on the way, or its reply could
// not be understood; detail holds the reply body when there was one.
class LocalException : public Exception {
public:
    LocalException(const std::string& operation, const std::string& text, std::string detail);

    const std::string& Detail() const noexcept { return detail; }

private:
    std::string detail;
};

// The service answered with an error status; the fields come from its error body.
class RemoteException : public Exception {
public:
    RemoteException(const std::string& operation, const ErrorResponse& error);

    std::int32_t Status() const noexcept { return status; }
    const std::string& Message() const noexcept { return message; }
    const std::string& DeveloperMessage() const noexcept { return developerMessage; }

private:
    std::int32_t status;
    std::string message;
    std::string developerMessage;
};

}  // namespace Orlevant::HttpClient
