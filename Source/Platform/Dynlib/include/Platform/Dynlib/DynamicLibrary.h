// DynamicLibrary: a shared object loaded by name at run time.
#pragma once

#include <string>

namespace Platform::Dynlib {

// Owns one loaded module. Symbols are bound locally: nothing the module exports
// becomes visible to modules loaded later, and the module never binds to the
// program's own symbols of the same name.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // Loads the module by its file name through the system's search order. On
    // failure returns an empty library and sets error to the loader's text.
    static DynamicLibrary Open(const std::string& name, std::string& error);

    bool IsLoaded() const noexcept { return handle_ != nullptr; }
    // The address of an exported symbol, null when the module does not export it
    // (or when nothing is loaded).
    void* FindSymbol(const char* name) const noexcept;
    // Unloads the module; idempotent.
    void Close() noexcept;

private:
    explicit DynamicLibrary(void* handle) noexcept : handle_(handle) {}
    void* handle_ = nullptr;
};

}  // namespace Platform::Dynlib
