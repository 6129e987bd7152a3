// The server connection against the real server programs of both architectures.
#include "OdbcClientLib/ShmServerConnection.h"

#include "GuardedCall.h"
#include "ShmTestServers.h"
#include "StoppedProcess.h"
#include "TempDir.h"

#include "CommonNonMfcLib/WideString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace Orlevant;
using namespace ShmTest;

namespace {

// The specific kinds come before std::exception, which would otherwise be free to take them. A
// cancel is reported without its text, since that names a handle whose number varies.
std::string Expected(const std::function<void()>& call) {
    try {
        call();
        return "returned";
    } catch (const SharedMemoryBufferClient::ServerException& failure) {
        return std::string("server: ") + failure.what();
    } catch (const SharedMemoryBufferClient::SendCanceledException&) {
        return "canceled";
    } catch (const SharedMemoryBufferClient::AnswerOverdueException& overdue) {
        return std::string("overdue: ") + overdue.what();
    } catch (const std::exception& failure) {
        return std::string("other: ") + failure.what();
    }
}

// The server's refusal of the code no client sends: the exchange worked.
const std::string Served = "server: Unsupported call code: 11";

// Entries in files such as cmdline and environ end in a zero byte, which this keeps, so callers
// can search for a whole entry. A file that cannot be opened reads as empty.
std::string ReadProcFile(int pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class ShmServerConnectionTest : public testing::TestWithParam<OdbcArchitecture> {
protected:
    ShmServerConnectionTest() {
        auto owned = std::make_unique<RecordingFactory>();
        factory = owned.get();
        connection = std::make_unique<ShmServerConnection>(GetParam(), std::move(owned));
    }

    // Uses the channel of the thread it runs on, so the tests call it from several threads to get
    // several channels.
    std::string Call() {
        return Expected([this] { connection->Call(11); });
    }

    // Owned by the connection it was handed to, so it must not be used after connection.reset().
    RecordingFactory* factory;
    std::unique_ptr<ShmServerConnection> connection;
};

TEST_P(ShmServerConnectionTest, StartsOnFirstUseAndGivesEachThreadItsOwnChannel) {
    EXPECT_EQ(factory->ServersStarted(), 0);
    EXPECT_EQ(Call(), Served);
    // The name joins the process id and the connection's address in decimal, so two live
    // connections do not share one, in the same process or in different ones.
    const std::wstring identity = std::to_wstring(reinterpret_cast<std::uintptr_t>(connection.get()));
    const std::wstring process = std::to_wstring(::getpid());
    EXPECT_EQ(connection->GetManagementChannelName(), L"ThreadManagementChannel_" + process + L"_" + identity);
    const std::string commandLine = ReadProcFile(factory->LastServerPid(), "cmdline");
    // The zero byte in the search text pins the end of the argument, so a longer name that merely
    // starts the same does not match.
    EXPECT_NE(commandLine.find(std::string("VxOdbcShmServer") + '\0'), std::string::npos);
    EXPECT_NE(commandLine.find(Utf16ToUtf8(connection->GetManagementChannelName()) + '\0'), std::string::npos);

    std::vector<std::thread> threads;
    std::vector<std::string> outcomes(3);
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            SharedMemoryBufferClient* first = &connection->GetThreadChannel();
            // Each thread writes its own element, so no lock is needed; the results are read after
            // the joins. The first channel's address is compared after both calls to show that the
            // thread kept it.
            outcomes[i] = Call() + " " + Call();
            if (&connection->GetThreadChannel() != first) {
                outcomes[i] += " with a new channel";
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome, Served + " " + Served);
    }
    EXPECT_EQ(factory->ServersStarted(), 1);
    EXPECT_EQ(connection->GetThreadChannelName(42), L"VxOdbcShmThreadEvent_" + process + L"_" + identity + L"_42");
}

// The variables must be set before the first call, because that call starts the server. Removing
// them afterwards changes nothing in the server: environ shows what a process was started with.
TEST_P(ShmServerConnectionTest, StartsTheServerWithoutCredentialsAndWithoutStandardOutput) {
    ::setenv("ZARN_META_PWD", "secret", 1);
    ::setenv("ZARN_META_USER", "someone", 1);
    EXPECT_EQ(Call(), Served);
    ::unsetenv("ZARN_META_PWD");
    ::unsetenv("ZARN_META_USER");
    const int pid = factory->LastServerPid();
    const std::string environment = ReadProcFile(pid, "environ");
    EXPECT_EQ(environment.find("ZARN_META_"), std::string::npos);
    EXPECT_NE(environment.find("PATH="), std::string::npos);
    char target[64] = {};
    // readlink adds no terminator; the zeroed array and the size less one leave room for it.
    ASSERT_GT(::readlink(("/proc/" + std::to_string(pid) + "/fd/1").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
}

TEST_P(ShmServerConnectionTest, AThreadThatEndsTakesItsServerThreadWithIt) {
    EXPECT_EQ(Call(), Served);
    const int pid = factory->LastServerPid();
    // Counted after the first call, so this thread's own server thread is already included and the
    // new client thread accounts for exactly one more.
    const int before = ThreadCount(pid);
    std::thread client([&] {
        EXPECT_EQ(Call(), Served);
        // Checked inside the thread, while its channel is still open; once the thread has ended,
        // the count must fall back.
        EXPECT_TRUE(ReachesThreadCount(pid, before + 1));
    });
    client.join();
    EXPECT_TRUE(ReachesThreadCount(pid, before)) << ThreadCount(pid) << " threads, expected " << before;
}

TEST_P(ShmServerConnectionTest, RestartsTheServerAfterAFailedCreateThreadExchange) {
    EXPECT_EQ(Call(), Served);
    const int first = factory->LastServerPid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(EndsSoon(first));

    // A thread with a channel: its server thread is gone, the call is cancelled.
    EXPECT_EQ(Call(), "canceled");
    // A thread that needs a channel: the create-thread request is cancelled and a
    // new server starts; its next call is served.
    std::thread other([&] {
        EXPECT_EQ(Call(), "canceled");
        // The replacement is started within the failing call itself, so the count is 2 before the
        // next call is made.
        EXPECT_EQ(factory->ServersStarted(), 2);
        EXPECT_EQ(Call(), Served);
    });
    other.join();
    EXPECT_NE(factory->LastServerPid(), first);
    // This thread's channel led to the killed server. Its cancelled call above used that channel
    // up, so this one gets a channel on the new server.
    EXPECT_EQ(Call(), Served);
}

// A server that stops answering (stopped by a signal, as when its database
// stops answering its driver) fails a call under the thread's bound at that
// bound and is ended; the next call starts a new server and is served.
TEST_P(ShmServerConnectionTest, AReplyOverdueByTheThreadsBoundEndsItsServerAndTheNextCallIsServed) {
    EXPECT_EQ(Call(), Served);
    const int first = factory->LastServerPid();
    VxlTest::StoppedProcess stopped;
    ASSERT_TRUE(stopped.Stop(first));
    constexpr auto Bound = std::chrono::milliseconds(500);
    struct Outcome {
        std::string text;
        bool expired = false;
        std::chrono::steady_clock::duration took{};
    };
    VxlTest::GuardedCall bounded(
        "the call to the stopped server",
        [this, Bound] {
            Outcome outcome;
            const auto start = std::chrono::steady_clock::now();
            // Made inside the lambda because the bound belongs to the thread that makes the call.
            // The clock starts before it, so a wait of the full bound cannot measure as less than
            // 500 ms.
            BridgeAnswerBound bound(Bound);
            outcome.text = Call();
            outcome.expired = bound.Expired();
            outcome.took = std::chrono::steady_clock::now() - start;
            return outcome;
        },
        [&stopped] { stopped.End(); });
    // A guard far past the bound: a wait without one would never end.
    ASSERT_TRUE(bounded.EndsWithin(std::chrono::seconds(30)));
    const Outcome outcome = bounded.Get();
    EXPECT_EQ(outcome.text, "overdue: The ODBC server did not answer within 500 ms");
    EXPECT_TRUE(outcome.expired);
    EXPECT_GE(outcome.took, Bound);
    EXPECT_TRUE(EndsSoon(first));
    // This thread still had a channel to the ended server, yet it is served without a cancel
    // first, unlike straight after a kill: another call has already failed on that server by now.
    EXPECT_EQ(Call(), Served);
    EXPECT_EQ(factory->ServersStarted(), 2);
    EXPECT_NE(factory->LastServerPid(), first);
}

// A thread without a bound holds the connection while the stopped server owes
// it a thread of its own; a bounded call that needs the connection meanwhile
// gives up waiting for it at its bound instead of waiting as long as the other.
TEST_P(ShmServerConnectionTest, AWaitForTheConnectionThatAnotherCallHoldsEndsAtTheThreadsBound) {
    EXPECT_EQ(Call(), Served);
    const int first = factory->LastServerPid();
    VxlTest::StoppedProcess stopped;
    ASSERT_TRUE(stopped.Stop(first));
    VxlTest::GuardedCall holder("the unbounded call to the stopped server", [this] { return Call(); },
                                [&stopped] { stopped.End(); });
    // The holder asks the stopped server for its thread, holding the connection.
    ASSERT_TRUE(holder.StillWaitsAfter(std::chrono::milliseconds(300)));
    constexpr auto Bound = std::chrono::milliseconds(500);
    VxlTest::GuardedCall bounded(
        "the bounded call waiting for the connection the other call holds",
        [this, Bound] {
            BridgeAnswerBound bound(Bound);
            return Call();
        },
        [&stopped] { stopped.End(); });
    // Kept and asserted later: a failed assertion here would leave the test before the server is
    // ended and the unbounded holder released.
    const ::testing::AssertionResult ended = bounded.EndsWithin(std::chrono::seconds(30));
    // Only the server's end lets the unbounded call go.
    stopped.End();
    ASSERT_TRUE(holder.EndsWithin(std::chrono::seconds(30)));
    EXPECT_EQ(holder.Get(), "canceled");
    ASSERT_TRUE(ended);
    EXPECT_EQ(bounded.Get(), "overdue: The ODBC server did not answer within 500 ms");
    EXPECT_EQ(Call(), Served);
}

TEST_P(ShmServerConnectionTest, DestroyingTheConnectionEndsTheServer) {
    EXPECT_EQ(Call(), Served);
    const int pid = factory->LastServerPid();
    ASSERT_TRUE(IsRunning(pid));
    connection.reset();
    // Checked at once and without polling, so the connection's destructor has to wait until the
    // server is gone.
    EXPECT_FALSE(IsRunning(pid));
}

// Run in a child copy of this test binary by the next test, which kills it.
TEST(ShmServerVictim, DISABLED_HoldsAServerUntilKilled) {
    const char* pidFile = std::getenv("VXL_SHM_VICTIM_FILE");
    ASSERT_NE(pidFile, nullptr);
    const auto architecture = std::string(std::getenv("VXL_SHM_VICTIM_ARCH")) == "64" ? OdbcArchitecture::Bits64
                                                                                       : OdbcArchitecture::Bits32;
    auto owned = std::make_unique<RecordingFactory>();
    RecordingFactory* factory = owned.get();
    ShmServerConnection connection(architecture, std::move(owned));
    EXPECT_EQ(Expected([&] { connection.Call(11); }), Served);
    // Written under another name and then renamed, so the polling parent sees either no file or
    // the complete number. The stream is a temporary and closes before the rename.
    std::ofstream(std::string(pidFile) + ".tmp") << factory->LastServerPid();
    std::rename((std::string(pidFile) + ".tmp").c_str(), pidFile);
    // Keeps the connection open until the parent ends this process; should the parent fail first,
    // the victim leaves by itself after 30 seconds.
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

TEST_P(ShmServerConnectionTest, TheServerEndsWhenItsOwnerIsKilled) {
    VxlTest::TempDir folder;
    const std::string pidFile = (folder / "server.pid").string();
    // The two variables go into a copy, so the victim gets them and this process's own environment
    // stays as it was.
    std::vector<std::string> environment = Platform::Process::CurrentEnvironment();
    environment.push_back("VXL_SHM_VICTIM_FILE=" + pidFile);
    environment.push_back(std::string("VXL_SHM_VICTIM_ARCH=") + (GetParam() == OdbcArchitecture::Bits64 ? "64" : "32"));
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    Platform::Process::ChildLauncher launcher;
    int error = 0;
    Platform::Process::ChildProcess victim = launcher.Launch(
        {self,
         {self, "--gtest_also_run_disabled_tests", "--gtest_filter=ShmServerVictim.DISABLED_HoldsAServerUntilKilled"},
         environment,
         {},
         {}},
        error);
    ASSERT_GT(victim.Pid(), 0) << error;
    int serverPid = 0;
    // Tries for about 10 seconds, 1000 times 10 ms. While the file does not exist, the read leaves
    // serverPid at 0 and the loop goes on.
    for (int i = 0; i < 1000 && serverPid == 0; ++i) {
        std::ifstream(pidFile) >> serverPid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(serverPid, 0) << "the victim never reported its server";
    ASSERT_TRUE(IsRunning(serverPid));
    // Ends the victim during its sleep, so its connection is never destroyed in the normal way and
    // the server has to notice the loss of its owner by itself.
    victim.Terminate();
    EXPECT_TRUE(EndsSoon(serverPid));
}

INSTANTIATE_TEST_SUITE_P(BothServers, ShmServerConnectionTest,
                         testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32),
                         [](const auto& row) { return row.param == OdbcArchitecture::Bits64 ? "Server64" : "Server32"; });

TEST(ShmServerConnectionScriptedTest, AServerThatCannotCreateTheThreadFailsTheCallAndTheNextCallAsksAgain) {
    std::uint32_t code = 4;
    ShmServerConnection connection(OdbcArchitecture::Bits32, std::make_unique<ScriptedFactory>([&code] {
                                       // Alternative 1 carries the error code. It is raised before
                                       // use, from 4 to 5 and then 6, so the second text proves
                                       // that the factory was asked again and the first failure
                                       // was not remembered.
                                       return CreateServerThreadResult(std::in_place_index<1>, ++code);
                                   }));
    EXPECT_EQ(Expected([&] { connection.Call(6); }), "other: Server failed to create thread: 5");
    EXPECT_EQ(Expected([&] { connection.Call(6); }), "other: Server failed to create thread: 6");
}

TEST(ShmServerConnectionScriptedTest, DestructionCancelsACallInFlightAndWaitsForIt) {
    // Alternative 0 reports a created thread, but the script has nothing that answers calls, so
    // the call stays in flight until the connection is destroyed.
    auto connection = std::make_unique<ShmServerConnection>(OdbcArchitecture::Bits32, std::make_unique<ScriptedFactory>([] {
        return CreateServerThreadResult(std::in_place_index<0>, 1234u);
    }));
    std::atomic<bool> waiting = false;
    std::string outcome;
    // Captures the object, not the unique_ptr: reset() changes that pointer on the main thread
    // while this thread is still using the connection.
    std::thread caller([&, &calling = *connection] {
        calling.GetThreadChannel();
        // Set once the channel exists, so the destruction meets a call on a channel and not the
        // making of one; the 50 ms below then let the call begin its wait.
        waiting = true;
        outcome = Expected([&] { calling.Call(6); });
    });
    while (!waiting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Must not return before the call has left the connection, or the caller would go on in a
    // destroyed object.
    connection.reset();
    caller.join();
    EXPECT_EQ(outcome, "canceled");
}

// A call that comes after closing began, on a thread with a channel or without
// one, gets the closing error: no new server, no channel made after the end.
TEST(ShmServerConnectionScriptedTest, ACallAfterClosingGetsTheClosingErrorAndStartsNoServer) {
    // The handler answers each request with an empty reply, so the first call returns and leaves
    // this thread with a channel before Close.
    auto owned = std::make_unique<InProcessFactory>(
        [](std::uint32_t, BufferView&) -> ReplyWriter { return [](BufferView&) {}; });
    InProcessFactory* factory = owned.get();
    ShmServerConnection connection(OdbcArchitecture::Bits32, std::move(owned));
    EXPECT_EQ(Expected([&] { connection.Call(6); }), "returned");
    connection.Close();
    EXPECT_EQ(Expected([&] { connection.Call(6); }), "canceled");
    std::string late;
    // A new thread has no channel yet, so its call takes the path that would otherwise create one
    // and, where needed, start a server.
    std::thread withoutChannel([&] { late = Expected([&] { connection.Call(6); }); });
    withoutChannel.join();
    EXPECT_EQ(late, "canceled");
    EXPECT_EQ(factory->ServersStarted(), 1);
    // Closing twice is allowed; the destructor, too, then meets a connection that is already
    // closed.
    connection.Close();
}

}  // namespace
