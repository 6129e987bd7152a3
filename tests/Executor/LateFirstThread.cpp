// Loaded into VxlSQL ahead of its own code: the first thread the program starts runs
// only after a while, as a busy machine may schedule it, so that a test can show
// that nothing waits on that thread to be run.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>

namespace {

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct LateStart {
    void* (*routine)(void*);
    void* argument;
    long milliseconds;
};

void* StartLate(void* late) {
    const LateStart start = *static_cast<LateStart*>(late);
    delete static_cast<LateStart*>(late);
    timespec left{start.milliseconds / 1000, (start.milliseconds % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return start.routine(start.argument);
}

std::atomic<bool> firstStarted = false;

}  // namespace

// Only VxlSQL's first thread is held back: a shell that starts it, and the programs
// it starts, inherit the preload too.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    static const auto create = reinterpret_cast<CreateFunction>(::dlsym(RTLD_NEXT, "pthread_create"));
    const char* delay = ::getenv("VXL_TEST_FIRST_THREAD_DELAY_MS");
    if (delay == nullptr || ::strcmp(program_invocation_short_name, "VxlSQL") != 0 || firstStarted.exchange(true)) {
        return create(thread, attributes, routine, argument);
    }
    auto* late = new LateStart{routine, argument, ::strtol(delay, nullptr, 10)};
    const int result = create(thread, attributes, StartLate, late);
    if (result != 0) {
        delete late;
    }
    return result;
}
