// A call under pressure from outside the reply: too little memory for it, a name the resolver never answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AddressSanitizerRun.h"
#include "GuardedCall.h"
#include "RawHttpPeer.h"
#include "ReplyCalls.h"
#include "Services/HttpTransport.h"
#include "TempDir.h"
#include "VictimRun.h"

namespace Orlevant::Testing {
namespace {

using namespace std::chrono_literals;

// What the process has mapped, in bytes.
rlim_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

constexpr std::size_t Block = 64 * 1024;
// Just within the bound of a body.
constexpr std::size_t LargeBody = 1023 * Block;

// The large body after head in chunks of chunkSize (0: unframed), written 64 KiB at a
// time: the peer, in the same process, never holds it whole.
RawHttpPeer::Script LargeReply(const std::string& head, std::size_t chunkSize) {
    return [=](RawHttpConnection& c) {
        const std::string block(Block, 'b');
        c.Write(head);
        for (std::size_t written = 0; written < LargeBody;) {
            const std::size_t framed = chunkSize == 0 ? LargeBody : std::min(chunkSize, LargeBody - written);
            written += framed;
            if (chunkSize != 0 && !c.Write(Hex(framed) + "\r\n")) {
                return;
            }
            for (std::size_t inChunk = 0; inChunk < framed; inChunk += Block) {
                if (!c.Write(block)) {
                    return;
                }
            }
            if (chunkSize != 0 && !c.Write("\r\n")) {
                return;
            }
        }
        if (chunkSize != 0) {
            c.Write("0\r\n\r\n");
        }
    };
}

const std::string OkHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
const std::string Chunked = "Transfer-Encoding: chunked\r\n";

const std::pair<const char*, RawHttpPeer::Script> LargeReplies[] = {
    {"under its length", LargeReply(OkHead + "Content-Length: " + std::to_string(LargeBody) + "\r\n\r\n", 0)},
    {"in chunks of 64 KiB", LargeReply(OkHead + Chunked + "\r\n", Block)},
    {"in one chunk", LargeReply(OkHead + Chunked + "\r\n", LargeBody)},
    {"in chunks of 1 MiB under a length", LargeReply(OkHead + "Content-Length: 5\r\n" + Chunked + "\r\n", 16 * Block)},
    {"read to the close", LargeReply(OkHead + "\r\n", 0)},
    {"read to the close, HTTP/1.0", LargeReply("HTTP/1.0 200 OK\r\n\r\n", 0)},
    {"read to the close after an interim reply", LargeReply("HTTP/1.1 100 Continue\r\n\r\n" + OkHead + "\r\n", 0)},
};

// Run in a child copy of this test binary by the next test: large replies read
// with little memory to spare, each read whole or failed, one line per reply.
TEST(ReplyMemoryVictim, DISABLED_ReadsLargeRepliesWithLittleMemoryToSpare) {
    RawHttpPeer warmUp([](RawHttpConnection& c) { c.Write(OkHead + "Content-Length: 2\r\n\r\nok"); });
    ASSERT_EQ(EvaluatedText(warmUp.Port(), 30s), "ok");
    const rlim_t headroom = std::strtoull(std::getenv("VXL_REPLY_VICTIM_HEADROOM_MIB"), nullptr, 10) << 20;
    const rlimit limit{MappedBytes() + headroom, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    for (const auto& [name, script] : LargeReplies) {
        RawHttpPeer peer(script);
        const std::string answer = EvaluatedText(peer.Port(), 60s);
        const bool whole = answer.size() == LargeBody && answer.find_first_not_of('b') == std::string::npos;
        std::cout << "reply " << name << ": " << (whole ? "read whole" : answer.substr(0, 200)) << std::endl;
    }
}

// Memory that runs out while a reply is read fails that call with what happened;
// the process goes on to the next.
TEST(ReplyMemory, RunningOutWhileAReplyIsReadFailsTheCallAndNotTheProcess) {
    if (VxlTest::UnderAnySanitizer()) {
        GTEST_SKIP() << "the sanitizers reserve address space of their own and stop the process on an allocation that "
                        "fails; the plain build is where an address-space limit shows the program's own handling";
    }
    const VxlTest::ProcessResult victim =
        RunVictim("ReplyMemoryVictim.DISABLED_ReadsLargeRepliesWithLittleMemoryToSpare",
                  // One arena: no thread of the pool reserves one of its own.
                  {{"VXL_REPLY_VICTIM_HEADROOM_MIB", "200"}, {"MALLOC_ARENA_MAX", "1"}});
    EXPECT_EQ(victim.termSignal, 0) << victim.standardError;
    EXPECT_EQ(victim.exitStatus, 0) << victim.standardOutput << victim.standardError;
    for (const auto& [name, script] : LargeReplies) {
        const std::string prefix = std::string("reply ") + name + ": ";
        const std::size_t line = victim.standardOutput.find(prefix);
        ASSERT_NE(line, std::string::npos) << prefix << "\n" << victim.standardOutput;
        const std::string answer = victim.standardOutput.substr(
            line + prefix.size(), victim.standardOutput.find('\n', line) - line - prefix.size());
        // Read whole, or failed on our side with the reason.
        EXPECT_TRUE(answer == "read whole" ||
                    answer == "evaluate: Failed to read the reply: not enough memory to hold it" ||
                    answer == "evaluate: Not enough memory to take the reply")
            << prefix << answer;
    }
}

// Opens the pipe that HOSTALIASES names for writing once a lookup has opened it for
// reading: holding the write end keeps every later lookup of a name without dots
// waiting on it. -1 when no lookup came.
int HoldTheResolverPipe() {
    const char* const pipe = std::getenv("HOSTALIASES");
    int writer = -1;
    for (int attempt = 0; attempt < 2000 && writer < 0; ++attempt) {
        writer = ::open(pipe, O_WRONLY | O_NONBLOCK);
        if (writer < 0) {
            std::this_thread::sleep_for(5ms);
        }
    }
    return writer;
}

// Run in a child copy of this test binary by the next test, HOSTALIASES naming a
// pipe: the resolver's look-up of a name without dots waits on it until it has a writer.
TEST(SlowResolverVictim, DISABLED_CallsGoOnWhileANameHangsInTheResolver) {
    RawHttpPeer peer([](RawHttpConnection& c) { c.Write(OkHead + "Content-Length: 2\r\n\r\nok"); });
    int writer = -1;
    // The end of the pipe's writer ends the resolver's look-up.
    const auto endLookUp = [&writer] {
        if (writer >= 0) {
            ::close(writer);
            writer = -1;
        }
    };
    VxlTest::GuardedCall hanging(
        "the call whose name hangs in the resolver",
        [&] {
            const auto started = std::chrono::steady_clock::now();
            std::string answer = EvaluatedText(peer.Port(), 1s, "vxlslowname");
            return std::make_pair(answer, std::chrono::steady_clock::now() - started);
        },
        endLookUp);
    writer = HoldTheResolverPipe();
    ASSERT_GE(writer, 0) << "the resolver never asked for the name";
    ASSERT_TRUE(hanging.EndsWithin(30s));
    const auto [answer, took] = hanging.Get();
    EXPECT_EQ(answer, "evaluate: Request timed out: the host 'vxlslowname' was not resolved within 1 s");
    EXPECT_LT(took, 10s);
    // The resolver still waits: a numeric host needs none, and another name does not wait behind this one.
    EXPECT_EQ(EvaluatedText(peer.Port(), 20s, "127.0.0.1"), "ok");
    EXPECT_EQ(EvaluatedText(peer.Port(), 20s, "localhost"), "ok");
    endLookUp();
}

// The deadline of a call holds whatever the resolver does.
TEST(SlowResolver, ACallEndsAtItsDeadlineAndOthersGoOnWhileTheResolverHangs) {
    VxlTest::TempDir folder;
    const std::string pipe = (folder / "aliases").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const VxlTest::ProcessResult victim =
        RunVictim("SlowResolverVictim.DISABLED_CallsGoOnWhileANameHangsInTheResolver", {{"HOSTALIASES", pipe}});
    EXPECT_FALSE(victim.timedOut);
    EXPECT_EQ(victim.exitStatus, 0) << victim.standardOutput << victim.standardError;
}

// Run in a child copy of this test binary by the next test, HOSTALIASES naming a
// pipe: 200 calls at once to names whose lookups all hang. It ends with the lookups
// still hanging.
TEST(SlowResolverVictim, DISABLED_HangingLookupsHoldAFewThreadsAndEachCallEndsInTime) {
    RawHttpPeer peer([](RawHttpConnection& c) { c.Write(OkHead + "Content-Length: 2\r\n\r\nok"); });
    ASSERT_EQ(EvaluatedText(peer.Port(), 20s, "127.0.0.1"), "ok");
    const std::size_t threadsBefore = ThreadCount();
    auto first = EvaluationOf(peer.Port(), 300ms, "vxlhang0");
    ASSERT_GE(HoldTheResolverPipe(), 0) << "the resolver never asked for the name";
    EXPECT_EQ(AnswerOfEvaluation(first), "evaluate: Request timed out: the host 'vxlhang0' was not resolved within 300 ms");
    // Distinct names, and some that repeat, which share a lookup.
    std::vector<std::pair<std::string, std::future<std::string>>> calls;
    const auto started = std::chrono::steady_clock::now();
    for (int call = 0; call < 200; ++call) {
        const std::string host = "vxlhang" + std::to_string(call % 150);
        calls.emplace_back(host, EvaluationOf(peer.Port(), 300ms, host));
    }
    std::size_t peakThreads = ThreadCount();
    for (auto& [host, evaluation] : calls) {
        peakThreads = std::max(peakThreads, ThreadCount());
        EXPECT_EQ(AnswerOfEvaluation(evaluation),
                  "evaluate: Request timed out: the host '" + host + "' was not resolved within 300 ms");
    }
    // All ran at once: together they end at about one deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // The resolver's threads and a few of the task pool's, which grows on demand.
    EXPECT_LE(peakThreads, threadsBefore + HttpClient::MaxConcurrentLookups + 4) << "from " << threadsBefore;
    EXPECT_LE(ThreadCount(), threadsBefore + HttpClient::MaxConcurrentLookups + 4) << "from " << threadsBefore;
    // Every resolver thread hangs: another name waits for one until its deadline.
    EXPECT_EQ(EvaluatedText(peer.Port(), 300ms, "vxlother"),
              "evaluate: Request timed out: the host 'vxlother' was not resolved within 300 ms");
    // A numeric host and localhost need no lookup.
    EXPECT_EQ(EvaluatedText(peer.Port(), 20s, "127.0.0.1"), "ok");
    EXPECT_EQ(EvaluatedText(peer.Port(), 20s, "localhost"), "ok");
    EXPECT_EQ(EvaluatedText(peer.Port(), 20s, "LOCALHOST."), "ok");
}

// Lookups that hang take no more than the resolver's few threads, whatever the
// number of calls, and every call ends at its deadline naming its host.
TEST(SlowResolver, HangingLookupsHoldAFewThreadsAndEachCallEndsNamingItsHost) {
    VxlTest::TempDir folder;
    const std::string pipe = (folder / "aliases").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const VxlTest::ProcessResult victim = RunVictim(
        "SlowResolverVictim.DISABLED_HangingLookupsHoldAFewThreadsAndEachCallEndsInTime", {{"HOSTALIASES", pipe}});
    EXPECT_FALSE(victim.timedOut);
    EXPECT_EQ(victim.termSignal, 0) << victim.standardError;
    EXPECT_EQ(victim.exitStatus, 0) << victim.standardOutput << victim.standardError;
}

}  // namespace
}  // namespace Orlevant::Testing
