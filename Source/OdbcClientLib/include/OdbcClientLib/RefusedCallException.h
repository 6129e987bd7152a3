// RefusedCallException: a call that a back end refuses itself, with the diagnostic record it posts.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace Orlevant {

// Thrown by a back end for a call that it answers itself with SQL_ERROR; the
// call-level interface posts the record on the call's handle, where the
// diagnostics calls read it until the next call on that handle.
class RefusedCallException : public std::runtime_error {
public:
    RefusedCallException(std::string sqlState, const std::string& message)
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& SqlState() const noexcept { return sqlState_; }

private:
    std::string sqlState_;
};

}  // namespace Orlevant
