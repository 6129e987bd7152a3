// The exceptions of the HTTP service clients.
#include "Services/HttpExceptions.h"

#include "Services/ErrorResponse.h"

#include <utility>

namespace Orlevant::HttpClient {

// The text of what() is built here once, so operation "Load" with text "no reply" reads "Load: no
// reply".
Exception::Exception(const std::string& operation, const std::string& text)
    : std::runtime_error(operation + ": " + text) {}

// The detail stays out of what(); a handler that wants it must read the field.
LocalException::LocalException(const std::string& operation, const std::string& text, std::string detailText)
    : Exception(operation, text), detail(std::move(detailText)) {}

// Only the message reaches what(), while status and developerMessage travel in their own fields.
RemoteException::RemoteException(const std::string& operation, const ErrorResponse& error)
    : Exception(operation, error.message),
      status(error.status),
      message(error.message),
      developerMessage(error.developerMessage) {}

}  // namespace Orlevant::HttpClient
