// The environment of service children, the logged start-up line, error texts and the default sink.
#include "Services/ServiceProcess.h"

#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Orlevant {
namespace {

TEST(ServiceEnvironment, SnapshotSplitsAtTheFirstEqualsSign) {
    const VxlTest::ScopedVariable variable("VXL_TEST_EQUALS", "a=b=");
    const VxlTest::ScopedVariable empty("VXL_TEST_EMPTY", "");
    const EnvironmentMap map = GetCurrentEnvironment();
    EXPECT_EQ(map.at("VXL_TEST_EQUALS"), "a=b=");
    EXPECT_EQ(map.at("VXL_TEST_EMPTY"), "");
}

TEST(ServiceEnvironment, CallerValuesReplaceAndExtendAndNamesKeepTheirCase) {
    EnvironmentMap map{{"PATH", "/bin"}, {"Path", "/other"}};
    MergeEnvironment(map, {{L"PATH", L"/usr/bin"}, {L"ZARN_META_PWD", L""}});
    // Linux names are case-sensitive: "Path" is another variable.
    const EnvironmentMap expected{{"PATH", "/usr/bin"}, {"Path", "/other"}, {"ZARN_META_PWD", ""}};
    EXPECT_EQ(map, expected);
    EXPECT_EQ(BuildEnvironmentBlock(map), (std::vector<std::string>{"PATH=/usr/bin", "Path=/other", "ZARN_META_PWD="}));
}

struct RedactionCase {
    const char* name = "";
    std::string line;
    std::string logged;
};

class StartupLineRedaction : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(StartupLineRedaction, NeverShowsTheToken) {
    EXPECT_EQ(RedactStartupLine(GetParam().line), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartupLineRedaction,
    ::testing::Values(
        RedactionCase{"reply", R"({"message":"http://127.0.0.1:5","success":true,"token":"s3cret"})",
                      R"({"message":"http://127.0.0.1:5","success":true,"token":"***"})"},
        // A token of another JSON type is hidden as well.
        RedactionCase{"token_as_number", R"({"token":12345})", R"({"token":"***"})"},
        // What is no reply may hold a token anywhere: only its length shows.
        RedactionCase{"malformed", R"({"token":"s3cret")", "<17 bytes>"},
        RedactionCase{"empty", "", "<0 bytes>"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ServiceStartResult, WrittenLineReadsBack) {
    const ServiceStartResult written{true, L"http://127.0.0.1:80", L"t\u00f6ken"};
    EXPECT_EQ(written.ToJsonLine(), "{\"message\":\"http://127.0.0.1:80\",\"success\":true,\"token\":\"t\xc3\xb6ken\"}");
    const ServiceStartResult read = ServiceStartResult::FromJsonLine(written.ToJsonLine() + "\n");
    EXPECT_TRUE(read.success);
    EXPECT_EQ(read.message, written.message);
    EXPECT_EQ(read.token, written.token);
}

TEST(FormatSystemError, NamesTheCallTheCodeAndTheSystemsText) {
    EXPECT_EQ(FormatSystemError("CreatePipe", 24), "CreatePipe failed with error 24: Too many open files");
}

// Runs body with the standard error on a file (or closed) and gives what arrived.
template <typename Body>
std::string WithStandardError(bool closed, Body body) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    char path[] = "/tmp/vxl-stderr-XXXXXX";
    const int file = ::mkstemp(path);
    if (closed) {
        ::close(2);
    } else {
        ::dup2(file, 2);
    }
    body();
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    ::unlink(path);
    return text.str();
}

TEST(WriteToStandardError, CopiesEveryByteAndWritesNothingWithoutAStandardError) {
    const std::string bytes("chunk\0with nul\n", 15);
    EXPECT_EQ(WithStandardError(false, [&] { WriteToStandardError(bytes.data(), bytes.size()); }), bytes);
    EXPECT_EQ(WithStandardError(true, [&] { EXPECT_NO_THROW(WriteToStandardError(bytes.data(), bytes.size())); }),
              "");
}

}  // namespace
}  // namespace Orlevant
