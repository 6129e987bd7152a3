// A tiny service child for the tests: each mode is one way a child may behave at start-up.
#include "SessionHelper.h"

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const std::string GoodReply = "{\"success\":true,\"message\":\"http://127.0.0.1:1\",\"token\":\"secret\"}";

void Write(int descriptor, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void WaitForEndOfInput() {
    char buffer[256];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
}

// The numbers of the descriptors open in this process, blank-separated.
std::string OpenDescriptors() {
    std::string list;
    DIR* folder = ::opendir("/proc/self/fd");
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own) {
            list += (list.empty() ? "" : " ") + std::string(entry->d_name);
        }
    }
    ::closedir(folder);
    return list;
}

// Starts a helper in a session of its own that holds every pipe of ours; its pid
// goes to the error output so that the test can end it.
void StartSessionHelper() {
    Write(2, "helper " + std::to_string(VxlStandIn::LeaveSessionHelper()) + "\n");
}

std::string ReplyWithMessage(const std::string& message) {
    return "{\"success\":true,\"message\":\"" + message + "\",\"token\":\"secret\"}\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "reply-and-more") {
        Write(1, GoodReply + "\r\nfurther bytes");
    } else if (mode == "lone-lf") {
        Write(1, GoodReply + "\n");
        ::close(1);
    } else if (mode == "flood") {
        Write(2, std::string(1 << 20, 'x'));
        Write(1, GoodReply + "\r\n");
    } else if (mode == "error-lines") {
        Write(2, "first line\nsecond line\n");
        Write(1, GoodReply + "\r\n");
    } else if (mode == "no-token") {
        Write(1, "{\"success\":true,\"message\":\"m\"}\r\n");
    } else if (mode == "success-text") {
        Write(1, "{\"success\":\"true\",\"message\":\"m\",\"token\":\"t\"}\r\n");
    } else if (mode == "invalid-utf8") {
        Write(1, "\xff\xfe\r\n");
    } else if (mode == "refuse") {
        Write(1, "{\"success\":false,\"message\":\"no licence\",\"token\":\"\"}\r\n");
    } else if (mode == "environment" && argc > 2) {
        const char* value = std::getenv(argv[2]);
        Write(1, ReplyWithMessage(value != nullptr ? value : "<unset>"));
    } else if (mode == "descriptors") {
        Write(1, ReplyWithMessage(OpenDescriptors()));
    } else if (mode == "linger") {
        // Ignores the request to end: the owner must kill it.
        Write(1, GoodReply + "\r\n");
        WaitForEndOfInput();
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    } else if (mode == "silent") {
        WaitForEndOfInput();
        return 0;
    } else if (mode == "endless-text") {
        // Output without a line end, as fast as the owner takes it, until the pipe closes.
        const std::string chunk(4096, 'x');
        while (::write(1, chunk.data(), chunk.size()) > 0) {
        }
        return 0;
    } else if (mode == "trickle") {
        // A byte now and then, never a line end.
        while (::write(1, "x", 1) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    } else if (mode == "long-line" && argc > 2) {
        // One reply whose message makes the line argv[2] bytes long.
        const std::string head = "{\"success\":true,\"message\":\"";
        const std::string tail = "\",\"token\":\"secret\"}";
        const std::size_t length = std::strtoul(argv[2], nullptr, 10);
        Write(1, head + std::string(length - head.size() - tail.size(), 'm') + tail + "\r\n");
    } else if (mode == "grandchild") {
        // Leaves a process in its group that holds the error output open long after
        // the child itself has ended.
        if (::fork() == 0) {
            ::sleep(20);
            ::_exit(0);
        }
        Write(1, GoodReply + "\r\n");
    } else if (mode == "session-helper") {
        StartSessionHelper();
        Write(1, GoodReply + "\r\n");
    } else if (mode == "session-helper-silent") {
        // Ends without a start-up line while the helper holds the output open.
        StartSessionHelper();
        return 0;
    } else if (mode == "write-after-reply") {
        // Goes on logging to its output after the start-up line; says so on the
        // error output once every write has been made, if it is still alive.
        Write(1, GoodReply + "\r\n");
        for (int line = 0; line < 50; ++line) {
            Write(1, "log line " + std::to_string(line) + "\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Write(2, "still alive\n");
    } else if (mode == "error-ticks") {
        // A line on the error output every 20 ms until the owner closes the input.
        Write(1, GoodReply + "\r\n");
        for (;;) {
            pollfd input{0, POLLIN, 0};
            char byte = 0;
            if (::poll(&input, 1, 20) > 0 && ::read(0, &byte, 1) <= 0) {
                return 0;
            }
            Write(2, "tick\n");
        }
    } else if (mode == "two-tokens") {
        // A reply with a second and a nested member that carry secrets.
        Write(1, "{\"success\":true,\"message\":\"http://127.0.0.1:1\",\"token\":\"secret\","
                 "\"token\":\"second-secret\",\"extra\":{\"token\":\"nested-secret\"}}\r\n");
    } else {
        Write(2, "unknown mode\n");
        return 2;
    }
    WaitForEndOfInput();
    return 0;
}
