// Service children started for real: start-up lines, error output, environment, descriptors and the stop.
#include "Services/ServiceProcess.h"

#include "ChildOutput.h"
#include "CommonBaseLib/Utf8Conversion.h"
#include "Eventually.h"
#include "Platform/Env/Environment.h"
#include "ScopedVariable.h"
#include "SessionHelpers.h"
#include "VictimRun.h"

#include <gtest/gtest.h>

#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/smart_ptr/make_shared.hpp>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Orlevant {
namespace {

using namespace std::chrono_literals;

std::wstring ChildPath() {
    return Utf8ToUtf16(Platform::Env::ExecutableDirectory() + "/ServiceChildStandIn");
}

ServiceProcessHandle StartChild(const std::vector<std::wstring>& arguments, OutputSink sink = {},
                                std::chrono::milliseconds exitWait = 5000ms,
                                const std::map<std::wstring, std::wstring>& environment = {}) {
    std::vector<std::wstring> commandLine{ChildPath()};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    return StartServiceProcess(commandLine, environment, exitWait, std::move(sink), 2000ms);
}

using VxlTest::CollectingSink;

// What the process-wide trivial logger receives while this lives, one
// "severity: message" line per record.
class CapturedLog {
public:
    CapturedLog() {
        sink_->locked_backend()->add_stream(stream_);
        sink_->locked_backend()->auto_flush(true);
        sink_->set_formatter(boost::log::expressions::stream << boost::log::trivial::severity << ": "
                                                             << boost::log::expressions::smessage);
        boost::log::core::get()->add_sink(sink_);
    }
    ~CapturedLog() { boost::log::core::get()->remove_sink(sink_); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string Text() const { return stream_->str(); }

private:
    using Sink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;
    boost::shared_ptr<std::ostringstream> stream_ = boost::make_shared<std::ostringstream>();
    boost::shared_ptr<Sink> sink_ = boost::make_shared<Sink>();
};

struct FailureCase {
    const char* name = "";
    std::vector<std::wstring> arguments;
    const char* expected = "";  // a part of the exception's text
};

class StartFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartFailure, ThrowsWithItsText) {
    const auto started = std::chrono::steady_clock::now();
    try {
        StartChild(GetParam().arguments);
        FAIL() << "the start succeeded";
    } catch (const std::exception& failure) {
        EXPECT_NE(std::string(failure.what()).find(GetParam().expected), std::string::npos) << failure.what();
    }
    // At most the 2 s start-up deadline, and the stop of a child that ends when asked.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

INSTANTIATE_TEST_SUITE_P(
    Children, StartFailure,
    ::testing::Values(
        // The child ends without writing its line.
        FailureCase{"exits_silently", {L"no-such-mode"}, "Child exited without output"},
        // The reply reports failure: its message is the text.
        FailureCase{"refuses", {L"refuse"}, "no licence"},
        // The JSON library's errors pass unchanged.
        FailureCase{"without_token", {L"no-token"}, "Key not found"},
        FailureCase{"success_as_text", {L"success-text"}, "not a boolean"},
        FailureCase{"invalid_utf8", {L"invalid-utf8"}, "bad conversion"},
        // A child that stays up without a line is stopped at the deadline.
        FailureCase{"writes_no_line", {L"silent"}, "wrote no start-up line within 2000 ms"},
        // So is one that keeps writing a little without ever ending its line.
        FailureCase{"trickles_without_line_end", {L"trickle"}, "wrote no start-up line within 2000 ms"},
        // One that floods its output without a line end is refused once the line is too long.
        FailureCase{"floods_without_line_end", {L"endless-text"}, "wrote a start-up line longer than 65536 bytes"},
        // A line one byte past the limit is refused even though it ends.
        FailureCase{"line_past_the_limit", {L"long-line", L"65537"}, "wrote a start-up line longer than 65536 bytes"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(StartServiceProcess, MissingProgramFailsToStart) {
    try {
        StartServiceProcess({L"/nonexistent/VxlServiceOperator"}, {}, 1000ms, {});
        FAIL() << "the start succeeded";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), "CreateProcess failed with error 2: No such file or directory");
    }
}

// What the child writes after its start-up line in the same write is its first
// log output: it reaches the sink, not the reply.
TEST(StartServiceProcess, ReadsOnlyTheTextBeforeTheFirstLineEndAndGivesTheRestToTheSink) {
    CollectingSink collected;
    {
        const ServiceProcessHandle handle = StartChild({L"reply-and-more"}, collected.Sink());
        const ServiceStartResult result = handle.GetStartResult();
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.message, L"http://127.0.0.1:1");
        EXPECT_EQ(result.token, L"secret");
        EXPECT_TRUE(handle.IsRunning());
    }
    // The stop joins the readers, so every byte has arrived by now.
    EXPECT_EQ(collected.Text(), "further bytes");
}

TEST(StartServiceProcess, ALineOfExactlyTheLimitIsTaken) {
    const ServiceProcessHandle handle = StartChild({L"long-line", L"65536"});
    EXPECT_EQ(handle.GetStartResult().token, L"secret");
}

TEST(StartServiceProcess, LoneLineFeedEndsTheLineWhenTheOutputCloses) {
    EXPECT_EQ(StartChild({L"lone-lf"}).GetStartResult().token, L"secret");
}

TEST(StartServiceProcess, ErrorOutputFloodBeforeTheReplyCannotBlockTheStart) {
    CollectingSink collected;
    {
        const ServiceProcessHandle handle = StartChild({L"flood"}, collected.Sink());
        EXPECT_EQ(handle.GetStartResult().token, L"secret");
    }
    // The stop joins the reader, so every byte has arrived by now.
    EXPECT_EQ(collected.Text(), std::string(1 << 20, 'x'));
    // Without a sink the output is drained and dropped.
    EXPECT_EQ(StartChild({L"flood"}).GetStartResult().token, L"secret");
}

// A child logs before it answers; its answer is the caller's cue to take the log,
// while the child runs on. What it wrote before (here before its start-up line, a
// pipe's worth of it still unread, and in the line's write after it) is in the sink
// when the caller asks, whatever the reader threads have come to.
TEST(ServiceProcessHandle, OutputWrittenBeforeTheAnswerIsInTheSinkWhenAskedFor) {
    const struct {
        const wchar_t* mode;
        std::string written;
    } cases[] = {
        {L"error-lines", "first line\nsecond line\n"},
        {L"flood", std::string(1 << 20, 'x')},
        {L"reply-and-more", "further bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.mode));
        CollectingSink collected;
        ServiceProcessHandle handle = StartChild({c.mode}, collected.Sink());
        handle.DeliverWrittenOutput();
        const std::string text = collected.Text();
        EXPECT_TRUE(handle.IsRunning());
        EXPECT_EQ(text.size(), c.written.size());
        EXPECT_TRUE(text == c.written) << text.substr(0, 100);
    }
}

TEST(StartServiceProcess, ErrorOutputReachesTheSinkInOrder) {
    CollectingSink collected;
    { const ServiceProcessHandle handle = StartChild({L"error-lines"}, collected.Sink()); }
    EXPECT_EQ(collected.Text(), "first line\nsecond line\n");
}

TEST(StartServiceProcess, AThrowingSinkNeitherEndsTheProgramNorStopsTheDraining) {
    int calls = 0;
    {
        const ServiceProcessHandle handle = StartChild({L"flood"}, [&calls](const char*, std::size_t) {
            ++calls;
            throw std::runtime_error("sink refused");
        });
    }
    EXPECT_GT(calls, 1);
}

TEST(StartServiceProcess, CallerVariablesWinOverTheProgramsOwn) {
    const VxlTest::ScopedVariable programValue("VXL_TEST_MERGED", "program");
    EXPECT_EQ(StartChild({L"environment", L"VXL_TEST_MERGED"}).GetStartResult().message, L"program");
    const std::map<std::wstring, std::wstring> caller{{L"VXL_TEST_MERGED", L"caller"}, {L"VXL_TEST_NEW", L"new"}};
    EXPECT_EQ(StartChild({L"environment", L"VXL_TEST_MERGED"}, {}, 5000ms, caller).GetStartResult().message,
              L"caller");
    EXPECT_EQ(StartChild({L"environment", L"VXL_TEST_NEW"}, {}, 5000ms, caller).GetStartResult().message, L"new");
}

TEST(StartServiceProcess, ChildInheritsOnlyItsThreeStandardStreams) {
    // A descriptor of ours that is not close-on-exec must still stay behind.
    const int inheritable = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inheritable, 3);
    const ServiceProcessHandle handle = StartChild({L"descriptors"});
    ::close(inheritable);
    EXPECT_EQ(handle.GetStartResult().message, L"0 1 2");
}

TEST(ServiceProcessHandle, StopKillsAChildThatIgnoresTheEndOfItsInput) {
    const CapturedLog log;
    ServiceProcessHandle handle = StartChild({L"linger"}, {}, 200ms);
    ASSERT_TRUE(handle.IsRunning());
    const std::uint32_t child = handle.GetProcessId();
    const auto started = std::chrono::steady_clock::now();
    handle = ServiceProcessHandle();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_NE(log.Text().find("warning: Child process [" + std::to_string(child) +
                              "] didn't exit quickly - terminating it\n"),
              std::string::npos)
        << log.Text();
}

// A child that ends when its input closes is stopped without the warning.
TEST(ServiceProcessHandle, StopOfAChildThatEndsWhenAskedWarnsOfNothing) {
    const CapturedLog log;
    StartChild({L"reply-and-more"});
    EXPECT_EQ(log.Text().find("warning: "), std::string::npos) << log.Text();
}

TEST(ServiceProcessHandle, StopIsNotHeldUpByAProcessTheChildLeftBehind) {
    ServiceProcessHandle handle = StartChild({L"grandchild"});
    const auto started = std::chrono::steady_clock::now();
    handle = ServiceProcessHandle();
    // The left-behind process sleeps 20 s with the error output open.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// A helper that the child put in a session of its own keeps the child's pipes
// open for 30 s, out of reach of the group kill. Once the child itself has ended,
// neither the stop nor a failed start waits for the helper.
TEST(ServiceProcessHandle, AHelperInASessionOfItsOwnHoldsUpNeitherTheStopNorAFailedStart) {
    struct Case {
        const wchar_t* mode;
        const char* failure;  // nullptr: the start succeeds
    };
    const Case cases[] = {{L"session-helper", nullptr}, {L"session-helper-silent", "Child exited without output"}};
    for (const Case& item : cases) {
        SCOPED_TRACE(Utf16ToUtf8(item.mode));
        CollectingSink collected;
        auto began = std::chrono::steady_clock::now();
        try {
            ServiceProcessHandle handle = StartChild({item.mode}, collected.Sink());
            EXPECT_EQ(item.failure, nullptr) << "the start succeeded";
            began = std::chrono::steady_clock::now();
            handle = ServiceProcessHandle();
        } catch (const std::runtime_error& failure) {
            ASSERT_NE(item.failure, nullptr) << failure.what();
            EXPECT_EQ(std::string(failure.what()), item.failure);
        }
        // The 2 s start-up deadline or a child that ends when asked, and the exit
        // wait: far below the helper's 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
        EXPECT_EQ(VxlTest::EndSessionHelpers(collected.Text()), 1) << collected.Text();
    }
}

// The start-up line is all the program reads as the reply; what the child writes
// to its output after it neither kills the child nor is lost: it reaches the sink.
TEST(ServiceProcessHandle, AChildThatWritesToItsOutputAfterTheStartUpLineLives) {
    CollectingSink collected;
    ServiceProcessHandle handle = StartChild({L"write-after-reply"}, collected.Sink());
    EXPECT_EQ(handle.GetStartResult().token, L"secret");
    EXPECT_TRUE(VxlTest::Eventually([&] { return collected.Text().find("still alive\n") != std::string::npos; }))
        << collected.Text();
    EXPECT_TRUE(handle.IsRunning());
    handle = ServiceProcessHandle();
    EXPECT_NE(collected.Text().find("log line 49\n"), std::string::npos) << collected.Text();
}

// Every member of the start-up line that carries a secret is hidden in the debug log.
TEST(StartServiceProcess, TheDebugLogShowsNoTokenOfTheStartUpLine) {
    const CapturedLog log;
    EXPECT_EQ(StartChild({L"two-tokens"}).GetStartResult().message, L"http://127.0.0.1:1");
    const std::string text = log.Text();
    EXPECT_NE(text.find("child output: '{"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST(ServiceProcessHandle, MovingLeavesTheSourceEmpty) {
    ServiceProcessHandle source = StartChild({L"reply-and-more"});
    const std::uint32_t processId = source.GetProcessId();
    ServiceProcessHandle target(std::move(source));
    EXPECT_EQ(source.GetProcessId(), 0u);
    EXPECT_FALSE(source.IsRunning());
    EXPECT_EQ(target.GetProcessId(), processId);
    EXPECT_TRUE(target.IsRunning());
    EXPECT_EQ(target.GetStartResult().token, L"secret");
}

TEST(ServiceProcessHandle, NoticesAChildKilledFromOutside) {
    const ServiceProcessHandle handle = StartChild({L"reply-and-more"});
    ::kill(static_cast<pid_t>(handle.GetProcessId()), SIGKILL);
    for (int attempt = 0; attempt < 200 && handle.IsRunning(); ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(handle.IsRunning());
}

// Run in a child copy of this test binary by the next test: this process's
// standard error is a pipe that nobody empties, full while the child's reader
// copies the child's error output to it.
TEST(BlockedStandardErrorVictim, DISABLED_TheStopReturnsWhileTheSinkCannotWrite) {
    // The library's own log would go to the full pipe too.
    boost::log::core::get()->set_logging_enabled(false);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::dup2(ends[1], 2), 2);
    ServiceProcessHandle handle = StartChild({L"error-ticks"}, WriteToStandardError);
    // Filled without blocking, then back to the blocking writes the sink makes.
    ASSERT_EQ(::fcntl(2, F_SETFL, O_NONBLOCK), 0);
    const std::string block(4096, 'f');
    while (::write(2, block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(2, F_SETFL, 0), 0);
    // The child's next lines hold the reader in the sink.
    std::this_thread::sleep_for(300ms);
    const auto began = std::chrono::steady_clock::now();
    handle = ServiceProcessHandle();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
    std::cout << "stopped" << std::endl;
}

TEST(ServiceProcessHandle, AStopReturnsWhileTheStandardErrorSinkCannotWrite) {
    const VxlTest::ProcessResult victim =
        Testing::RunVictim("BlockedStandardErrorVictim.DISABLED_TheStopReturnsWhileTheSinkCannotWrite", {}, 60s);
    EXPECT_FALSE(victim.timedOut);
    EXPECT_EQ(victim.exitStatus, 0) << victim.standardOutput;
    EXPECT_NE(victim.standardOutput.find("stopped"), std::string::npos) << victim.standardOutput;
}

}  // namespace
}  // namespace Orlevant
