// OdbcDriverManagerApi: loading unixODBC's driver manager and installer by name.
#include "OdbcDriverManagerApi.h"

#include <stdexcept>
#include <string>

namespace Orlevant {

namespace {

const char* const DriverManagerModule = "libodbc.so.2";
const char* const InstallerModule = "libodbcinst.so.2";

// Turns a failed load into an exception that carries the loader's text, for example "Error loading
// libodbc.so.2: ...", so the constructor never goes on with an unloaded module.
Platform::Dynlib::DynamicLibrary LoadModule(const char* name) {
    std::string error;
    Platform::Dynlib::DynamicLibrary module = Platform::Dynlib::DynamicLibrary::Open(name, error);
    if (!module.IsLoaded()) {
        throw std::runtime_error(std::string("Error loading ") + name + ": " + error);
    }
    return module;
}

}  // namespace

OdbcDriverManagerApi::OdbcDriverManagerApi() : OdbcDriverManagerApi(DriverManagerModule, InstallerModule) {}

OdbcDriverManagerApi::OdbcDriverManagerApi(const char* driverManagerModule, const char* installerModule) {
    // A failing installer load unloads the driver manager again as the local unwinds.
    Platform::Dynlib::DynamicLibrary loadedDriverManager = LoadModule(driverManagerModule);
    installer = LoadModule(installerModule);
    driverManager = std::move(loadedDriverManager);

    // Reads both members, so it may run only after the two modules have been stored in them.
    const auto find = [this](const char* name) {
        void* address = driverManager.FindSymbol(name);
        return address != nullptr ? address : installer.FindSymbol(name);
    };
#define VX_ODBC_LOOKUP_ENTRY(name) name = reinterpret_cast<decltype(name)>(find(#name));
    // Expands to one assignment per listed name. A name found in neither module is not an error
    // here; DriverManagerCall::Call throws when that entry is first used.
    VX_ODBC_DRIVER_MANAGER_FUNCTIONS(VX_ODBC_LOOKUP_ENTRY)
#undef VX_ODBC_LOOKUP_ENTRY
}

}  // namespace Orlevant
