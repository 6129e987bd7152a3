// The service calls that read a reply, each driven to its answer against a loopback peer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "AddressSanitizerRun.h"

namespace Orlevant::Testing {

// One call of the clients: the body a service gives it, and what the call makes of it.
struct ServiceCall {
    const char* name;
    std::string operation;
    std::string replyBody;  // what the service answers on success
    std::string readAs;     // the answer of the call when it reads that body
    // Calls the service at port of 127.0.0.1 with the time-out; the answer is what the
    // call read, "<operation>: <failure>" for a LocalException, "remote <what()>" for a
    // RemoteException, "not ours: <what()>" for any other exception.
    std::function<std::string(std::int32_t port, std::chrono::milliseconds timeout)> call;
};

// QRA get version, get drop DDL and halt job, and a bearer-token POST as the template engine's.
const std::vector<ServiceCall>& ServiceCalls();

// A call to host and port that yields the reply's body as the template engine's
// evaluation reads it; its answer as the calls' above.
std::string EvaluatedText(std::int32_t port, std::chrono::milliseconds timeout, const std::string& host = "127.0.0.1");

// The same call started, its answer not yet asked for: AnswerOfEvaluation waits for it.
std::future<std::string> EvaluationOf(std::int32_t port, std::chrono::milliseconds timeout, const std::string& host);
std::string AnswerOfEvaluation(std::future<std::string>& evaluation);

// The number of threads of this process.
std::size_t ThreadCount();

// value in hexadecimal digits, as a chunk's size is written.
std::string Hex(std::size_t value);

// The peak of the process's resident memory so far, in bytes.
std::size_t PeakResidentBytes();

// How far bounded replies may raise that peak: far below what an unbounded one takes.
// AddressSanitizer holds freed memory back in its quarantine, 256 MiB by default.
inline std::size_t PeakGrowthBound() {
    return VxlTest::UnderAddressSanitizer() ? std::size_t{512} << 20 : std::size_t{256} << 20;
}

}  // namespace Orlevant::Testing
