// The attributes and file actions every spawn of ours starts from.
#pragma once

#include "Platform/Ipc/SharedChannel.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

namespace Platform::Process {

// Owns a spawn's attribute and file-action records for the length of one start.
struct SpawnSetup {
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
    bool attributesMade = false;
    bool actionsMade = false;

    ~SpawnSetup() {
        if (actionsMade) {
            posix_spawn_file_actions_destroy(&actions);
        }
        if (attributesMade) {
            posix_spawnattr_destroy(&attributes);
        }
    }

    // The child leads a process group of its own, so that a kill reaches what it
    // started too. It starts with an empty signal mask and default dispositions for the
    // signals a caller may block or ignore, whatever this process does with them.
    // Without standardStreams the child reads and writes /dev/null on standard
    // input and output and keeps the owner's standard error; with them, the three
    // descriptors become its standard input, output and error.
    int Prepare(const std::array<int, 3>* standardStreams = nullptr) {
        int result = posix_spawnattr_init(&attributes);
        if (result != 0) {
            return result;
        }
        attributesMade = true;
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGXFSZ}) {
            sigaddset(&defaults, signal);
        }
        if ((result = posix_spawnattr_setsigmask(&attributes, &none)) != 0 ||
            (result = posix_spawnattr_setsigdefault(&attributes, &defaults)) != 0 ||
            (result = posix_spawnattr_setpgroup(&attributes, 0)) != 0 ||
            (result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                                POSIX_SPAWN_SETPGROUP)) != 0) {
            return result;
        }
        result = posix_spawn_file_actions_init(&actions);
        if (result != 0) {
            return result;
        }
        actionsMade = true;
        if (standardStreams != nullptr) {
            for (int target = 0; target < 3; ++target) {
                if ((result = posix_spawn_file_actions_adddup2(&actions, (*standardStreams)[target], target)) != 0) {
                    return result;
                }
            }
        } else if ((result = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0)) != 0 ||
                   (result = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)) != 0) {
            return result;
        }
        return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
};

// The argv or envp form of the texts, which must outlive it.
inline std::vector<char*> PointersOf(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns program with argv and envp (searched on PATH when searchPath is set) and
// opens its process handle. Nobody else reaps our children, so the pid cannot have
// been reused before that. On failure a closed descriptor is returned with error
// set, and a child that was started is killed with its whole process group and
// reaped first: an interpreter may have started its command already, and nothing
// of a start reported failed may run on.
inline Ipc::Descriptor SpawnChild(const SpawnSetup& setup, const std::string& program, char* const* argv,
                                  char* const* envp, bool searchPath, pid_t& pid, int& error) {
    const auto spawn = searchPath ? ::posix_spawnp : ::posix_spawn;
    if (const int result = spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, envp); result != 0) {
        error = result;
        return Ipc::Descriptor();
    }
    Ipc::Descriptor handle(::pidfd_open(pid, 0));
    if (!handle.IsOpen()) {
        error = errno;
        // The child has led its group since before its program ran, and the
        // unreaped pid keeps the group id ours.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return handle;
}

}  // namespace Platform::Process
