// DynamicLibrary over dlopen with RTLD_LOCAL.
#include "Platform/Dynlib/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace Platform::Dynlib {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary DynamicLibrary::Open(const std::string& name, std::string& error) {
    // RTLD_LOCAL keeps the module's symbols out of the global scope; RTLD_NOW makes
    // a missing dependency fail here rather than at the first call.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : "unknown error";
        return DynamicLibrary();
    }
    return DynamicLibrary(handle);
}

void* DynamicLibrary::FindSymbol(const char* name) const noexcept {
    if (handle_ == nullptr) {
        return nullptr;
    }
    return ::dlsym(handle_, name);
}

void DynamicLibrary::Close() noexcept {
    if (handle_ != nullptr) {
        ::dlclose(std::exchange(handle_, nullptr));
    }
}

}  // namespace Platform::Dynlib
