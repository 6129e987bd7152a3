// Loaded into VxlSQL by a test: the program stops itself (SIGSTOP) once it has
// written a given number of bytes to the file the test names, so that the test can
// signal it in the middle of a result's rows however busy the machine is, and then
// let it go on (SIGCONT).
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>

namespace {

using WriteFunction = size_t (*)(const void*, size_t, size_t, FILE*);

std::atomic<bool> held = false;
size_t writtenToTheFile = 0;

// The stream writes to the named file; found by the file itself, as the program
// may close and open it again.
bool WritesTo(FILE* stream, const char* path) {
    struct stat named = {};
    struct stat written = {};
    return ::stat(path, &named) == 0 && ::fstat(::fileno(stream), &written) == 0 && named.st_dev == written.st_dev &&
           named.st_ino == written.st_ino;
}

}  // namespace

// Only VxlSQL is held: the programs it starts inherit the preload too.
extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    static const auto write = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "fwrite"));
    const size_t written = write(data, size, count, stream);
    const char* path = ::getenv("VXL_TEST_OUTPUT_HOLD_FILE");
    const char* bytes = ::getenv("VXL_TEST_OUTPUT_HOLD_BYTES");
    if (held || path == nullptr || bytes == nullptr || ::strcmp(program_invocation_short_name, "VxlSQL") != 0 ||
        !WritesTo(stream, path)) {
        return written;
    }
    writtenToTheFile += written * size;
    if (writtenToTheFile >= static_cast<size_t>(::strtoull(bytes, nullptr, 10)) && !held.exchange(true)) {
        ::raise(SIGSTOP);
    }
    return written;
}
