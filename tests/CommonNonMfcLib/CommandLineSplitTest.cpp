// Splitting one command-line text into tokens.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/WideString.h"

namespace {

using Tokens = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Tokens expected;
};

}  // namespace

TEST(CommandLineSplitTest, Table) {
    const SplitCase cases[] = {
        {"", {}},                                              // nothing
        {"  \t ", {}},                                         // white space only
        {"prog \"a b\" \"\" c", {"prog", "a b", "", "c"}},     // quoted blank and empty token
        {"prog \"x", {"prog", "x"}},                           // never-closed quote
        {"a\"b c\"d", {"ab cd"}},                              // quoted part joins its word
        {"p a\\\"b c\"", {"p", "a\\b c"}},                     // backslash is a plain character
        {"  lead   trail  ", {"lead", "trail"}},               // runs of white space
        {"p \"\"", {"p", ""}},                                 // empty quoted token at the end
        {"p \"", {"p", ""}},                                   // text ends inside quotes
        {"p \"pa\"\"ss word\"", {"p", "pa\"ss word"}},            // doubled quote inside quotes
        {"p \"\"\"\"", {"p", "\""}},                               // a lone quote, quoted
        {"p \"dir\\\"", {"p", "dir\\"}},                           // backslash before the closing quote
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orlevant::SplitCommandLine(std::string(c.line)), c.expected) << "line: " << c.line;
    }
}

TEST(CommandLineSplitTest, WideFormGivesTheSameTokens) {
    const auto tokens = Orlevant::SplitCommandLine(std::wstring(L"prog \"caf\u00e9 x\" \"\""));
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"prog", L"caf\u00e9 x", L""}));
}
