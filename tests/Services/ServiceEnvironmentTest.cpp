// The environment of service children, the logged start-up line, error texts and the default sink.
#include "Services/ServiceProcess.h"

#include "ScopedVariable.h"
#include "TestSeed.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cpprest/json.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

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
        // Every member that carries the token is hidden, however often and
        // however deep it occurs, and in whatever letter case it is named.
        RedactionCase{"second_token", R"({"message":"m","token":"one","token":"two"})",
                      R"({"message":"m","token":"***","token":"***"})"},
        RedactionCase{"nested_token", R"({"extra":{"token":"inner"},"token":"outer"})",
                      R"({"extra":{"token":"***"},"token":"***"})"},
        RedactionCase{"token_in_array", R"({"list":[{"token":"a"},1],"success":true})",
                      R"({"list":[{"token":"***"},1],"success":true})"},
        RedactionCase{"only_nested", R"({"extra":{"token":"inner"}})", R"({"extra":{"token":"***"}})"},
        RedactionCase{"token_in_other_case", R"({"Token":"a","TOKEN":"b"})", R"({"TOKEN":"***","Token":"***"})"},
        // A token's value is hidden whole, whatever it holds.
        RedactionCase{"token_object", R"({"token":{"value":"s3cret"}})", R"({"token":"***"})"},
        RedactionCase{"malformed", R"({"token":"s3cret")", "<17 bytes>"},
        RedactionCase{"empty", "", "<0 bytes>"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Random start-up lines: objects and arrays nested a few levels, members that
// carry secrets under the token's name in any letter case, repeated and placed
// anywhere. Seeded by the test seed (VXL_TEST_SEED); the seed is printed with
// every failure.
class RandomReply {
public:
    explicit RandomReply(unsigned seed) : random_(seed) {}

    // A reply object holding at least one token member.
    std::string Line() {
        std::string text = "{" + Member("token", 3);
        const int more = Below(4);
        for (int index = 0; index < more; ++index) {
            text += "," + Member(Name(), 3);
        }
        return text + "}";
    }
    const std::vector<std::string>& Visible() const { return visible_; }

private:
    int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random_); }
    std::string Name() {
        static const char* const names[] = {"token", "Token", "TOKEN", "message", "success", "extra", "list"};
        return names[Below(7)];
    }
    static bool CarriesSecret(const std::string& name) {
        std::string lower = name;
        for (char& character : lower) {
            character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
        }
        return lower == "token";
    }
    std::string Member(const std::string& name, int depth) {
        if (CarriesSecret(name)) {
            // Mostly a secret text, else a structure: what it holds is hidden with it.
            ++hidden_;
            const std::string value =
                Below(3) == 0 ? Value(depth - 1) : "\"S3CR3T-" + std::to_string(++count_) + "\"";
            --hidden_;
            return "\"" + name + "\":" + value;
        }
        return "\"" + name + "\":" + Value(depth - 1);
    }
    std::string Value(int depth) {
        switch (depth <= 0 ? Below(3) : Below(5)) {
        case 0: {
            const std::string marker = "VISIBLE-" + std::to_string(++count_);
            if (hidden_ == 0) {
                visible_.push_back(marker);
            }
            return "\"" + marker + "\"";
        }
        case 1:
            return std::to_string(Below(1000));
        case 2:
            return Below(2) == 0 ? "true" : "null";
        case 3: {
            std::string text = "{";
            const int members = Below(4);
            for (int index = 0; index < members; ++index) {
                text += (index == 0 ? "" : ",") + Member(Name(), depth);
            }
            return text + "}";
        }
        default: {
            std::string text = "[";
            const int elements = Below(4);
            for (int index = 0; index < elements; ++index) {
                text += (index == 0 ? "" : ",") + Value(depth - 1);
            }
            return text + "]";
        }
        }
    }

    std::mt19937 random_;
    int count_ = 0;
    int hidden_ = 0;  // > 0 while a token member's value is made
    std::vector<std::string> visible_;
};

TEST(StartupLineRedaction, RandomRepliesShowNoSecretAndKeepTheRest) {
    const unsigned seed = VxlTest::TestSeed();
    SCOPED_TRACE("VXL_TEST_SEED=" + std::to_string(seed));
    std::mt19937 seeds(seed);
    for (int round = 0; round < 300; ++round) {
        RandomReply reply(static_cast<unsigned>(seeds()));
        const std::string line = reply.Line();
        const std::string logged = RedactStartupLine(line);
        ASSERT_EQ(logged.find("S3CR3T"), std::string::npos) << line << "\n" << logged;
        ASSERT_NO_THROW(web::json::value::parse(logged)) << logged;
        for (const std::string& marker : reply.Visible()) {
            ASSERT_NE(logged.find("\"" + marker + "\""), std::string::npos) << marker << " of " << line << "\n" << logged;
        }
    }
}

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
