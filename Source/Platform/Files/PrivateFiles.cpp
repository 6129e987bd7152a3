// Private directory and exclusive file creation over POSIX.
#include "Platform/Files/PrivateFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Platform::Files {
namespace {

std::string MakeProcessDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxlsql-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error(std::string("Cannot create a private directory: ") + std::strerror(errno));
    }
    return buffer.data();
}

// The directory of this process, made on first use and removed with its files
// when the process ends, so that runs do not leave one behind each.
class ProcessDirectory {
public:
    ProcessDirectory() : path_(MakeProcessDirectory()) {}
    ~ProcessDirectory() { RemoveDirectoryTree(path_); }
    ProcessDirectory(const ProcessDirectory&) = delete;
    ProcessDirectory& operator=(const ProcessDirectory&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A runtime directory somebody else owns, or others may write to, is no place for
// a page a browser will open.
bool IsPrivateDirectory(const char* path) {
    struct stat info {};
    return path != nullptr && path[0] == '/' && stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool WriteAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::string PrivateDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsPrivateDirectory(runtime)) {
        return runtime;
    }
    // Made once: every later call of the process writes into the same directory.
    static const ProcessDirectory directory;
    return directory.Path();
}

bool WriteNewFile(const std::string& path, const std::string& text, std::string& errorText) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        errorText = std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(descriptor, text);
    const int writeError = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed) {
        errorText = std::strerror(written ? errno : writeError);
        unlink(path.c_str());
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string UserName() {
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return {};
}

std::string MakeRunDirectory(const std::string& prefix, std::string& errorText) {
    std::error_code failure;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(failure);
    if (failure) {
        errorText = failure.message();
        return {};
    }
    const std::string pattern = (temporary / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        errorText = std::strerror(errno);
        return {};
    }
    return buffer.data();
}

bool RemoveDirectoryTree(const std::string& path) {
    std::error_code failure;
    std::filesystem::remove_all(path, failure);
    return !failure;
}

}  // namespace Platform::Files
