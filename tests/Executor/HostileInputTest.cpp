// VxlSQL under hostile input: nothing is run cut, refused input is reported, text comes through whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BuildOutputs.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/WideString.h"
#include "ProcessRunner.h"
#include "RepeatedText.h"
#include "RepositoryKeyRanges.h"
#include "TempDir.h"
#include "TestRepository.h"

namespace {

using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;
using VxlTest::Repeated;
using VxlTest::TestDatabase;
using VxlTest::TestDataSource;

constexpr VxlTest::KeyRange kHostileInputKeys = VxlTest::RepositoryKeys("HostileInputTest");

constexpr int kHostileInputConnection = kHostileInputKeys.Key(1);
constexpr int kHostileInputTarget = kHostileInputKeys.Key(2);
constexpr int kHostileInputProcedure = kHostileInputKeys.Key(10);

const std::string kUmlaut = "\xC3\xBC";

std::string HostileInputUtf8(const std::wstring& text) { return Orlevant::Utf16ToUtf8(text); }

std::string SqlLiteral(const std::string& text) {
    std::string quoted = "'";
    for (const char ch : text) {
        quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    }
    return quoted + "'";
}

ProcessResult RunVxlSql(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) {
    return VxlTest::RunProcess(VxlTest::VxlSqlProgram(), arguments, options);
}

struct HostileParameter {
    TestDataSource source;
    std::string architecture;
};

void PrintTo(const HostileParameter& parameter, std::ostream* out) {
    *out << parameter.source.name << "_" << parameter.architecture;
}

std::vector<HostileParameter> HostileParameters() {
    std::vector<HostileParameter> parameters;
    for (const auto& source : VxlTest::TestDataSources()) {
        for (const char* architecture : {"64", "32"}) {
            parameters.push_back({source, architecture});
        }
    }
    return parameters;
}

// One procedure object (type 1, run in update mode) on one connection whose data
// source is the test database itself.
class HostileInputTest : public ::testing::TestWithParam<HostileParameter> {
protected:
    void SetUp() override {
        VxlTest::UseTestDataSources();
        db = std::make_unique<VxlTest::DirectConnection>(GetParam().source, kHostileInputKeys);
        Cleanup();
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (" +
                    std::to_string(kHostileInputTarget) + ", " + std::to_string(kHostileInputConnection) +
                    ", 'hostile')");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                    std::to_string(kHostileInputProcedure) + ", 'hostile', 1, " + std::to_string(kHostileInputTarget) +
                    ")");
    }

    void TearDown() override { Cleanup(); }

    void Cleanup() {
        for (const char* table : {"vx_dbc_connect WHERE dc_obj_key", "vx_dbc_target WHERE dt_target_key",
                                  "vx_obj_object WHERE oo_obj_key", "vx_pro_header WHERE ph_obj_key",
                                  "vx_pro_line WHERE pl_obj_key"}) {
            db->Execute(std::string("DELETE FROM ") + table + " BETWEEN @0 AND @99");
        }
        db->Execute("DROP TABLE IF EXISTS hostile_t");
    }

    bool Postgres() const { return GetParam().source.database == TestDatabase::PostgreSql; }

    // The connection the statements run on; attributes such as "DataWarehouse;" mark it.
    void AddConnection(const std::string& workDirectory, const std::string& attributes = "") {
        const TestDataSource& source = GetParam().source;
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                    "dc_extract_pwd, dc_work_dir, dc_db_type_ind, dc_attributes) VALUES (" +
                    std::to_string(kHostileInputConnection) + ", 'Hostile', 'O', '" + HostileInputUtf8(source.dsn) +
                    "', '" + HostileInputUtf8(source.user) + "', '" + HostileInputUtf8(source.password) + "', " +
                    SqlLiteral(workDirectory) + ", " + std::to_string(Postgres() ? DbGreenplum : DbOther) + ", '" +
                    attributes + "OdbcDsnArch~=02;" + GetParam().architecture + ";')");
    }

    void AddProcedure(const std::vector<std::string>& lines, int connection = kHostileInputConnection,
                      const std::string& name = "hostile") {
        db->Execute("INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key) VALUES (" +
                    std::to_string(kHostileInputProcedure) + ", " + SqlLiteral(name) + ", 'B', " +
                    std::to_string(connection) + ")");
        int number = 1;
        for (const std::string& line : lines) {
            db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (" +
                        std::to_string(kHostileInputProcedure) + ", " + std::to_string(number++) + ", " +
                        SqlLiteral(line) + ")");
        }
    }

    ProcessResult Run(const std::string& outputFile, const std::string& eventLevel = "3") {
        const TestDataSource& source = GetParam().source;
        return RunVxlSql({HostileInputUtf8(source.dsn), HostileInputUtf8(source.user),
                          HostileInputUtf8(source.password), "", "42", eventLevel, "", outputFile, "Update",
                          std::to_string(kHostileInputProcedure), "1", GetParam().architecture});
    }

    std::string OutputPath() const { return (work / "out.dat").string(); }

    std::string ColumnB() {
        std::string values;
        for (const auto& row : db->Query("SELECT b FROM hostile_t ORDER BY a")) {
            values += row.front().value_or("NULL") + ";";
        }
        return values;
    }

    VxlTest::TempDir work;
    std::unique_ptr<VxlTest::DirectConnection> db;
};

const std::string kSuccess = "1\r\nProcedure SQL Block(hostile) completed successfully.\r\n";

}  // namespace

// PostgreSQL counts the column's 4,000 in characters: a line of two-byte
// characters must reach the database whole, WHERE clause included.
TEST_P(HostileInputTest, LineOfMultibyteCharactersRunsWhole) {
    AddConnection(work.path().string());
    const std::string update = "UPDATE hostile_t SET b = 'y' /* " + Repeated(kUmlaut, 3900) + " */ WHERE a = 2";
    AddProcedure({"CREATE TABLE hostile_t (a INTEGER, b VARCHAR(10))", "<EOS>",
                  "INSERT INTO hostile_t VALUES (1, 'x')", "<EOS>", "INSERT INTO hostile_t VALUES (2, 'x')", "<EOS>",
                  update});
    const ProcessResult result = Run(OutputPath());
    EXPECT_EQ(result.standardOutput, kSuccess);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(ColumnB(), "x;y;");
    const std::string output = VxlTest::ReadFileBytes(work / "out.dat");
    EXPECT_NE(output.find(update + "\r\n"), std::string::npos);
}

// SQLite stores what its column would refuse; such a line fails the run before any
// statement runs.
TEST_P(HostileInputTest, LineLongerThanItsColumnFailsTheRun) {
    if (Postgres()) {
        GTEST_SKIP() << "PostgreSQL itself refuses a line longer than its column";
    }
    AddConnection(work.path().string());
    AddProcedure({"CREATE TABLE hostile_t (a INTEGER, b VARCHAR(10))", "<EOS>",
                  "DELETE FROM hostile_t" + std::string(3990, ' ') + "WHERE a = 2"});
    const ProcessResult result = Run(OutputPath());
    EXPECT_EQ(result.standardOutput.rfind(kHostileInputKeys.Fill(
                                              "-2\r\nUnable to read the code of procedure hostile. Line 3 of "
                                              "procedure @10 is longer than 4000 characters; it is never run "
                                              "cut.\r\n"),
                                          0),
              0u)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_FALSE(std::filesystem::exists(work / "out.dat"));
    EXPECT_TRUE(db->Query("SELECT name FROM sqlite_master WHERE name = 'hostile_t'").empty());
}

TEST_P(HostileInputTest, WorkDirectoryLongerThanItsColumnIsRefused) {
    if (Postgres()) {
        GTEST_SKIP() << "PostgreSQL itself refuses a work directory longer than its column";
    }
    AddConnection(work.path().string() + "/" + std::string(300, 'w'));
    AddProcedure({"SELECT 1"});
    const ProcessResult result = Run("");
    EXPECT_EQ(result.standardOutput.rfind(kHostileInputKeys.Fill(
                                              "-2\r\nWork directory of connection @1 is too long; maximum "
                                              "allowed length is 256.\r\n"),
                                          0),
              0u)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
}

// 120 two-byte characters: within the column's 256 characters, beyond its bytes.
TEST_P(HostileInputTest, WorkDirectoryOfMultibyteCharactersIsReadWhole) {
    const std::filesystem::path directory = work / Repeated(kUmlaut, 120);
    std::filesystem::create_directory(directory);
    AddConnection(directory.string());
    AddProcedure({"SELECT 1 AS one"});
    const ProcessResult result = Run("");
    EXPECT_EQ(result.standardOutput, kSuccess);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(std::filesystem::exists(directory / "vxl__42.dat"));
}

// 64 characters in 127 bytes: the success line names the procedure whole.
TEST_P(HostileInputTest, ProcedureNameOfMultibyteCharactersIsReportedWhole) {
    AddConnection(work.path().string());
    const std::string name = "a" + Repeated(kUmlaut, 63);
    AddProcedure({"SELECT 1 AS one"}, kHostileInputConnection, name);
    const ProcessResult result = Run(OutputPath());
    EXPECT_EQ(result.standardOutput, "1\r\nProcedure SQL Block(" + name + ") completed successfully.\r\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A procedure without a connection runs on the connection marked as the data
// warehouse's own; without "FULLLOG" in its notes the event level falls to 3.
TEST_P(HostileInputTest, RunsOnTheDataWarehousesOwnConnectionAtLevelThree) {
    AddConnection(work.path().string(), "DataWarehouse;");
    AddProcedure({"SELECT 7 AS seven"}, 0);
    const ProcessResult result = Run(OutputPath(), "9");
    EXPECT_EQ(result.standardOutput.rfind(kSuccess, 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("Data Warehouse Connection: Connected (2)...\r\n"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("No Connection Set. Defaulting to execute on Data Warehouse.\r\n"),
              std::string::npos);
    EXPECT_EQ(result.standardOutput.find("Source Connection: Connected (1)..."), std::string::npos);
    EXPECT_EQ(result.standardOutput.find("FULL Logging Requested"), std::string::npos);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(VxlTest::ReadFileBytes(work / "out.dat").rfind("SELECT 7 AS seven\r\n7\r\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Databases, HostileInputTest, ::testing::ValuesIn(HostileParameters()),
                         [](const ::testing::TestParamInfo<HostileParameter>& parameter) {
                             return VxlTest::DataSourceName(parameter.param.source) + "_" +
                                    parameter.param.architecture;
                         });

// Prompt answers that would name another object, hang the prompts or shift the
// answers are refused or read as meant.
TEST(HostilePromptTest, AnswersAreReadAsMeant) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;  // in the detail log
    };
    const Case cases[] = {
        {"key beyond 32 bits", "Dsn\nu\np\ns\n4294975006\n1\n",
         "Object key 4294975006 is not a number in the range of a 32-bit integer.\r\n"},
        {"type beyond 32 bits", "Dsn\nu\np\ns\n5\n-2147483649\n",
         "Object type -2147483649 is not a number in the range of a 32-bit integer.\r\n"},
        {"NUL bytes end every field", std::string(200000, '\0'), "Object key required\r\n \r\n"},
        {"CR LF is one line end", "NoSuchDsn\r\nuser\r\npw\r\ns\r\n5\r\n6\r\n",
         "Data Warehouse Connection: Connecting to NoSuchDsn as user user\r\n"},
    };
    for (const auto& c : cases) {
        ProcessOptions options;
        options.standardInput = c.input + "\n";
        options.environment = {{"ODBCINI", "/nonexistent/odbc.ini"}};
        const ProcessResult result = RunVxlSql({}, options);
        EXPECT_NE(result.standardOutput.find(c.expected), std::string::npos) << c.name << ": " << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1) << c.name;
    }
}

// Quotes, blanks and backslashes in a value reach the program as given.
TEST(HostileCommandLineTest, ValuesComeThroughExactly) {
    const std::string user = "us\"er name\\";
    const std::string dsn = "No\\Such \"Dsn\"";
    const ProcessResult result = RunVxlSql({dsn, user, "pa\"ss word", "", "1", "4", "/tmp", "out.dat", "Update",
                                            "5", "6", "64"},
                                           {{}, {{"ODBCINI", "/nonexistent/odbc.ini"}}});
    EXPECT_NE(result.standardOutput.find("Data Warehouse Connection: Connecting to " + dsn + " as user " + user +
                                         "\r\n"),
              std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
}
