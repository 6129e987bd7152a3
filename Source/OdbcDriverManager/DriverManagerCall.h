// DriverManagerCall: the in-process back end's one way into the loaded driver manager.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"
#include "OdbcDriverManagerApi.h"

namespace Orlevant::DriverManagerCall {

// The back end's handles are the driver manager's pointers carried in 64 bits.
inline SQLHENV Env(VxOdbcHandle handle) { return reinterpret_cast<SQLHENV>(static_cast<std::uintptr_t>(handle)); }
inline SQLHDBC Dbc(VxOdbcHandle handle) { return reinterpret_cast<SQLHDBC>(static_cast<std::uintptr_t>(handle)); }
inline SQLHSTMT Stmt(VxOdbcHandle handle) {
    return reinterpret_cast<SQLHSTMT>(static_cast<std::uintptr_t>(handle));
}
inline SQLHANDLE AnyHandle(VxOdbcHandle handle) {
    return reinterpret_cast<SQLHANDLE>(static_cast<std::uintptr_t>(handle));
}
inline VxOdbcHandle ToVxOdbcHandle(SQLHANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// Throws std::runtime_error when neither module exports the function.
template <typename Function, typename... Arguments>
auto Call(Function* function, const char* name, Arguments... arguments) {
    if (function == nullptr) {
        throw std::runtime_error(std::string(name) + " is exported by neither libodbc.so.2 nor libodbcinst.so.2");
    }
    return function(arguments...);
}

}  // namespace Orlevant::DriverManagerCall

// Calls the table's function of that name through the member api_.
#define VX_ODBC_CALL(name, ...) \
    ::Orlevant::DriverManagerCall::Call(api_->name, #name __VA_OPT__(, ) __VA_ARGS__)
