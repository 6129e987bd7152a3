// Parsing the executor's command line: positions, names and negative numbers.
#include "Executor/CommandLine.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/WideString.h"

namespace po = boost::program_options;

namespace {

// Eleven values follow the program name, the quoted one holding a blank; the twelfth position, the
// architecture, is left out.
const char* const kPositional =
    "VxlSQL Dsn user \"p w\" dbo. 7 9 /work out.dat Update 42 5";

}  // namespace

TEST(CommandLineTest, PositionalArgumentsFillEveryMember) {
    const CommandLineArguments parsed = ParseCommandLine(kPositional);
    EXPECT_FALSE(parsed.help);
    EXPECT_EQ(parsed.metaDsn, "Dsn");
    EXPECT_EQ(parsed.metaPassword, "p w");
    EXPECT_EQ(parsed.metaSchema, "dbo.");
    EXPECT_EQ(parsed.sequence, 7);
    EXPECT_EQ(parsed.eventLevel, 9);
    EXPECT_EQ(parsed.workDir, "/work");
    EXPECT_EQ(parsed.outputFile, "out.dat");
    EXPECT_EQ(parsed.processType, "Update");
    EXPECT_EQ(parsed.objKey, 42);
    // The line carries the type as the bare number 5, so renumbering the enumeration fails here.
    EXPECT_EQ(parsed.objType, static_cast<int>(Orlevant::ObjectType::FactTable));
    // Nothing in the line sets this, so 32 is the default.
    EXPECT_EQ(parsed.metaDsnArch, "32");
}

TEST(CommandLineTest, FormattedLineParsesBackToTheSameArguments) {
    CommandLineArguments arguments = ParseCommandLine(kPositional);
    // Differs from the default 32, so a formatted line that lost the architecture would not
    // compare equal below.
    arguments.metaDsnArch = "64";
    for (const bool positional : {false, true}) {
        // The formatted text holds the arguments only, so the program name is put in front for the
        // parser to skip.
        const CommandLineArguments again =
            ParseCommandLine(("VxlSQL " + FormatCommandLine(arguments, positional)).c_str());
        // Both sides are formatted by name, whichever form was parsed, so one text comparison
        // covers all the members.
        EXPECT_EQ(FormatCommandLine(again, false), FormatCommandLine(arguments, false)) << positional;
    }
    // Quotes, blanks and backslashes in a value come back exactly.
    CommandLineArguments hostile = arguments;
    // The last backslash stands right before the closing quote. Written unescaped, it would turn
    // that quote into part of the value and run on into the next argument.
    hostile.metaPassword = "pa\"ss word\\";
    hostile.workDir = "C:\\dir\\";
    const CommandLineArguments parsed = ParseCommandLine(("VxlSQL " + FormatCommandLine(hostile, true)).c_str());
    EXPECT_EQ(parsed.metaPassword, hostile.metaPassword);
    EXPECT_EQ(parsed.workDir, hostile.workDir);
    // A negative number parses back only from the positional form.
    arguments.sequence = -3;
    EXPECT_EQ(ParseCommandLine(("VxlSQL " + FormatCommandLine(arguments, true)).c_str()).sequence, -3);
    EXPECT_THROW(ParseCommandLine(("VxlSQL " + FormatCommandLine(arguments, false)).c_str()), po::error);
    // Pins the exact text: strings are quoted, numbers are bare, and a blank follows every value,
    // the last included.
    EXPECT_EQ(FormatCommandLine(arguments, true),
              "\"Dsn\" \"user\" \"p w\" \"dbo.\" -3 9 \"/work\" \"out.dat\" \"Update\" 42 5 \"64\" ");
    arguments.metaDsnArch.clear();
    // An empty architecture drops the option together with its name, instead of writing an empty
    // value.
    EXPECT_EQ(FormatCommandLine(arguments, false).find("meta-dsn-arch"), std::string::npos);
}

TEST(CommandLineTest, NegativeNumbersByPositionAreAccepted) {
    const CommandLineArguments parsed =
        ParseCommandLine("VxlSQL Dsn user pw dbo. -1 -9 /work out.dat Custom -42 5 64");
    EXPECT_EQ(parsed.sequence, -1);
    EXPECT_EQ(parsed.eventLevel, -9);
    EXPECT_EQ(parsed.objKey, -42);
    EXPECT_EQ(parsed.metaDsnArch, "64");
}

TEST(CommandLineTest, RewriteNamesEveryTokenOnlyWhenOneIsNegative) {
    const po::positional_options_description positional = BuildPositionalOptions();
    const std::vector<std::string> plain{"a", "b", "-x"};
    // The token -x starts with a minus but is no number, so nothing is rewritten.
    EXPECT_EQ(RewriteNegativeNumberTokens(plain, positional), plain);
    // One lone minus is enough to have every token named, in the order of the positions: the first
    // becomes the DSN, the second the user name.
    EXPECT_EQ(RewriteNegativeNumberTokens({"a", "-"}, positional),
              (std::vector<std::string>{"--meta-dsn", "a", "--meta-user-name", "-"}));
    // There are twelve positions, so the thirteenth token has no name to be given.
    EXPECT_THROW(RewriteNegativeNumberTokens(std::vector<std::string>(13, "-1"), positional),
                 po::too_many_positional_options_error);

    struct Case {
        std::vector<std::string> tokens;
        bool expected;
    };
    const Case cases[] = {
        {{"-1"}, false},     // negative number
        {{"-"}, false},      // a lone minus counts as one
        {{"-1a"}, true},     // not only digits
        {{"--1"}, true},
        {{"1"}, true},
        {{}, true},
    };
    for (const auto& c : cases) {
        // An empty range holds no negative number, hence true in the last row; the message checks
        // for it before reading the first token.
        EXPECT_EQ(ContainsNoNegativeNumberToken(c.tokens.cbegin(), c.tokens.cend()), c.expected)
            << (c.tokens.empty() ? "<none>" : c.tokens[0]);
    }
}

TEST(CommandLineTest, ErrorsAreOptionLibraryErrors) {
    const char* const failing[] = {
        "VxlSQL",                                                          // program name only
        "VxlSQL Dsn user pw",                                             // required options missing
        "VxlSQL Dsn user pw dbo. x 9 /w o Update 1 2",                    // bad number
        "VxlSQL Dsn user pw dbo. 1 9 /w o Update 1 2 64 extra",           // too many positions
        "VxlSQL --bogus 1 Dsn user pw dbo. 1 9 /w o Update 1 2",          // unknown option
        "VxlSQL Dsn user pw dbo. 1 9 /w o Update 1 2 --meta-dsn again",   // repeated option
        "VxlSQL --meta-dsn D Dsn user pw dbo. -1 9 /w o Update 1 2",     // names and a negative number
        "VxlSQL Dsn user pw dbo. 99999999999 9 /w o Update 1 2",          // beyond 32 bits
    };
    for (const char* line : failing) {
        // The lines break different rules, but each exception has to be po::error or derived from
        // it, so that a caller can handle them all with one catch.
        EXPECT_THROW(ParseCommandLine(line), po::error) << line;
    }
}

TEST(CommandLineTest, HelpSkipsTheRequiredCheck) {
    // The required arguments are absent here, and the bare program name alone throws; returning at
    // all shows that help is honoured first.
    EXPECT_TRUE(ParseCommandLine("VxlSQL -h").help);
    EXPECT_TRUE(ParseCommandLine("VxlSQL --help").help);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(GetUsageText().rfind("VxlSQL Arguments:\n", 0), 0u);
}

TEST(CommandLineTest, JoinQuotesWhatTheSplitterWouldLose) {
    const char* argv[] = {"VxlSQL", "a b", "", "plain", "tab\there"};
    // Unquoted, the blank and the tab would split their arguments and the empty one would vanish;
    // a plain word stays bare. The count 5 has to match the array.
    EXPECT_EQ(JoinCommandLine(5, argv), "VxlSQL \"a b\" \"\" plain \"tab\there\"");
}

TEST(CommandLineTest, JoinedArgumentsSplitBackUnchanged) {
    // Covers quotes and backslashes at the start, middle and end of an argument, alone and next to
    // each other, and arguments that are only white space.
    const char* argv[] = {"VxlSQL", "pa\"ss word", "\"", "a\\b", "dir\\", "\\\"", "\"\"", "x\"", " ", "\t"};
    const int argc = static_cast<int>(std::size(argv));
    // The program name is compared too, so the splitter has to return it as the first element.
    EXPECT_EQ(Orlevant::SplitCommandLine(JoinCommandLine(argc, argv)), std::vector<std::string>(argv, argv + argc));
}
