// Runs the built VxlSQL like the scheduler does and checks its report byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildOutputs.h"
#include "Executor/CommandLine.h"
#include "ProcessRunner.h"

namespace {

using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;

// Starts the built VxlSQL program as a child process and compares its standard output and exit
// status with the expected text. Tests hand over arguments, or piped answers to the prompts when
// there are no arguments, through RunVxlSql, while Positional supplies a complete argument list in
// which a test changes the value it is about. Accepted input is recognised by how far the run
// gets, namely to a connection attempt, so the tests need no existing data source. Failed runs
// print -2 first in batch mode and near the end in prompt mode.
ProcessResult RunVxlSql(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) {
    return VxlTest::RunProcess(VxlTest::VxlSqlProgram(), arguments, options);
}

// The order is the program's positional order, and tests rely on the indexes: 0 is the data
// source, 2 the password, 3 the schema, 6 the work directory. Object key 5 and object type 6
// follow the action, and the last value is the DSN architecture.
std::vector<std::string> Positional(const std::string& dsn, const std::string& action,
                                    const std::string& eventLevel = "3") {
    return {dsn, "user", "pw", "dbo.", "1", eventLevel, "/tmp", "out.dat", action, "5", "6", "64"};
}

const std::string kCommandLineError = "Caught an exception during command line argument processing\r\n";

}  // namespace

TEST(VxlSqlProcessTest, HelpPrintsFailureCodeThenUsageAndExitsZero) {
    // Help shares the -2 first line with failed runs, so a caller can tell them apart by exit
    // status 0 and not by that line.
    const ProcessResult result = RunVxlSql({"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "-2\r\n" + GetUsageText());
}

TEST(VxlSqlProcessTest, CommandLineErrorsAreReportedAndFailTheRun) {
    struct Case {
        std::vector<std::string> arguments;
        std::string errorText;
    };
    // Ten positional values stop before the object type, so that option is reported as missing.
    // The word "one" sits at index 4, the sequence, which must be a number. A single empty
    // argument is not taken as a request for prompts: it fails on a missing option.
    const Case cases[] = {
        {{"Dsn", "user", "pw", "dbo.", "1", "3", "/tmp", "out.dat", "Update", "5"},
         "the option '--obj-type' is required but missing"},
        {{"Dsn", "user", "pw", "dbo.", "one", "3", "/tmp", "out.dat", "Update", "5", "6"},
         "the argument ('one') for option '--sequence' is invalid"},
        {{"--unknown", "x"}, "unrecognised option '--unknown'"},
        {{""}, "the option '--event-level' is required but missing"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunVxlSql(c.arguments);
        // The report carries the whole logged text twice after the -2 line, prefix included, so
        // the expected output repeats it.
        const std::string logged = kCommandLineError + c.errorText + "\r\n";
        EXPECT_EQ(result.standardOutput, "-2\r\n" + logged + logged) << c.errorText;
        EXPECT_EQ(result.exitStatus, 1) << c.errorText;
    }
}

TEST(VxlSqlProcessTest, ActionOtherThanUpdateOrCustomIsRefused) {
    // The trailing space in "Update " matters: the action is compared without trimming, so this
    // value is refused just like "Delete".
    for (const std::string action : {"Delete", "Update "}) {
        const ProcessResult result = RunVxlSql(Positional("Dsn", action));
        // The second copy of the message is longer than the first: it is preceded by the usage
        // text and a line naming the action and object 5, the key that Positional passes.
        const std::string detailLog = GetUsageText() + "Action parameter was " + action +
                                      ", object was 5 \r\nAction parameter must be procedure\r\n \r\n";
        EXPECT_EQ(result.standardOutput, "-2\r\nAction parameter must be procedure\r\n \r\n" + detailLog);
        EXPECT_EQ(result.exitStatus, 1);
    }
}

TEST(VxlSqlProcessTest, ActionIsAcceptedInAnyLetterCaseAndByName) {
    for (const std::string action : {"UPDATE", "custom", "cUsToM"}) {
        const ProcessResult result = RunVxlSql(Positional("NoSuchRepositoryDsn", action));
        // Calling rfind with position 0 tests for a prefix. The rest of the line is left open
        // because its wording comes from the ODBC installation. Reaching a connection error proves
        // that the action was accepted.
        EXPECT_EQ(result.standardOutput.rfind("-2\r\nODBC Connection Error. ", 0), 0u) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
    }
    // The names may come in an order unlike the positional one. The architecture is left out here,
    // so it is optional.
    const ProcessResult named = RunVxlSql({"--obj-key", "5", "--obj-type", "6", "--process-type", "Update",
                                           "--meta-dsn", "NoSuchRepositoryDsn", "--meta-user-name", "u",
                                           "--meta-password", "p", "--meta-schema", "dbo.", "--sequence", "1",
                                           "--event-level", "3", "--work-dir", "/tmp", "--output-file", "o"});
    EXPECT_EQ(named.standardOutput.rfind("-2\r\nODBC Connection Error. ", 0), 0u) << named.standardOutput;
}

TEST(VxlSqlProcessTest, CredentialsExpandEnvironmentReferencesButAreNeverLogged) {
    // Event level 9 replaces the helper's default of 3, and the connection lines checked below are
    // expected at that level.
    std::vector<std::string> arguments = Positional("VXENV~VXL_TEST_DSN~", "Update", "9");
    arguments[1] = "VXENV~VXL_TEST_USER~";
    arguments[2] = "VXENV~VXL_TEST_PWD~";
    ProcessOptions options;
    // These variables are set for the child process. A value written as VXENV~NAME~ is replaced by
    // the variable of that name, so VXENV~VXL_TEST_DSN~ becomes ExpandedDsn.
    options.environment = {{"VXL_TEST_DSN", "ExpandedDsn"}, {"VXL_TEST_USER", "expanded_user"},
                           {"VXL_TEST_PWD", "TopSecretPwd"}};
    const ProcessResult result = RunVxlSql(arguments, options);
    EXPECT_NE(result.standardOutput.find("Connection. ExpandedDsn\r\n"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("DSN Architecture. 64\r\n"),  std::string::npos);
    EXPECT_NE(result.standardOutput.find("Connecting to ExpandedDsn as user expanded_user\r\n"),
              std::string::npos);
    // Both forms must be absent: the expanded password, and the unexpanded reference, which would
    // show that a value was logged before its replacement.
    EXPECT_EQ(result.standardOutput.find("TopSecretPwd"), std::string::npos);
    EXPECT_EQ(result.standardOutput.find("VXENV~"), std::string::npos);
}

TEST(VxlSqlProcessTest, ValuesLongerThanTheirFieldAreRefused) {
    struct Case {
        // Index into the list built by Positional, so it must change along with the order there.
        size_t position;
        size_t length;
        std::string message;
    };
    // Each length is one above the limit in its message, for example 129 against 128, which pins
    // the exact boundary.
    const Case cases[] = {
        {0, 129, "Connection name is too long; maximum allowed length is 128.\r\n"},
        {2, 1028, "Password is too long; maximum allowed length is 1027.\r\n"},
        {3, 260, "Meta schema is too long; maximum allowed length is 259.\r\n"},
        {6, 1027, "Work directory is too long; maximum allowed length is 1026.\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = Positional("Dsn", "Update");
        arguments[c.position] = std::string(c.length, 'a');
        const ProcessResult result = RunVxlSql(arguments);
        EXPECT_EQ(result.standardOutput, "-2\r\n" + c.message + c.message);
        EXPECT_EQ(result.exitStatus, 1);
    }
    // The other side of the boundary: 128 characters still fit. Just the absence of the length
    // message is checked, as the run goes on to other output.
    std::vector<std::string> fits = Positional(std::string(128, 'a'), "Update");
    EXPECT_EQ(RunVxlSql(fits).standardOutput.find("too long"), std::string::npos);
}

TEST(VxlSqlProcessTest, PromptsReadThroughAPipe) {
    ProcessOptions options;
    // Five lines answer six prompts because the tab also ends an answer: the data source is empty,
    // the user is empty, the password is "pw", the schema is empty, the key is "12abc" and the
    // type is 7. The key is accepted despite its letters, since the run goes on to connect.
    options.standardInput = "\n\tpw\n\n12abc\n7\n";
    // unixODBC looks up user data sources in the file named by ODBCINI, so a missing file keeps
    // the developer's own settings out of the test.
    options.environment = {{"ODBCINI", "/nonexistent/odbc.ini"}};
    const ProcessResult result = RunVxlSql({}, options);
    // The prompts follow one another directly, because answers read from a pipe are not echoed
    // between them.
    const std::string prompts = "Running ONLINE: \r\nODBC Data Warehouse Connect: Database User: Password: "
                                "Meta Schema : Object KEY : Object TYPE : ";
    EXPECT_EQ(result.standardOutput.rfind(prompts, 0), 0u) << result.standardOutput;
    // Empty answers give the default data source and schema.
    EXPECT_NE(result.standardOutput.find("Running ONLINE:\r\n Data Warehouse Connection: Connecting to "
                                         "VxlWarehouse as user \r\n"),
              std::string::npos)
        << result.standardOutput;
    const std::string done = "All Done. any key to continue!\r\n";
    EXPECT_EQ(result.standardOutput.substr(result.standardOutput.size() - done.size()), done);
    EXPECT_EQ(result.exitStatus, 1);
}

TEST(VxlSqlProcessTest, PromptFailuresAreReportedAfterAllPrompts) {
    struct Case {
        std::string input;
        std::string message;
    };
    // An empty line leaves the key unanswered, and input that ends after the key leaves the type
    // unanswered. In the long case the six leftover characters serve as the user name, which is
    // why its input has no line for the user.
    const Case cases[] = {
        {"Dsn\nu\np\ns\n\n6\n", "Object key required\r\n \r\n"},
        {"Dsn\nu\np\ns\n5\n", "Object type required\r\n \r\n"},
        // 135 characters: the first 128 fill the field, the 129th is dropped,
        // the last six answer the next prompt.
        {std::string(135, 'd') + "\np\ns\n5\n6\n", "Connection name is too long; maximum allowed length is 128.\r\n"},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        options.standardInput = c.input;
        const ProcessResult result = RunVxlSql({}, options);
        // The line break comes before the space here, while the opening banner has the space
        // first, so this search cannot match the banner.
        const std::string echoed = "Running ONLINE:\r\n " + c.message;
        // The message is thus expected three times: once after the second banner and twice after
        // the -2 line.
        const std::string tail = "-2\r\n" + c.message + c.message + "All Done. any key to continue!\r\n";
        EXPECT_NE(result.standardOutput.find(echoed), std::string::npos) << result.standardOutput;
        EXPECT_EQ(result.standardOutput.substr(result.standardOutput.size() - tail.size()), tail)
            << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
    }
}
