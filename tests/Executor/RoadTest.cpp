// VxlSQL from end to end on real repositories: report, exit status and output file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/WideString.h"
#include "ProcessRunner.h"
#include "TempDir.h"
#include "TestRepository.h"

namespace {

using VxlTest::DirectConnection;
using VxlTest::ProcessOptions;
using VxlTest::ProcessResult;
using VxlTest::TestDatabase;
using VxlTest::TestDataSource;

constexpr int kConnection = 7701;
constexpr int kTarget = 7702;
constexpr int kStageTable = 7710;
constexpr int kLoadTable = 7711;
constexpr int kExport = 7712;
constexpr int kProcedureObject = 7720;

std::string Utf8(const std::wstring& text) { return Orlevant::Utf16ToUtf8(text); }

// One repository and target database, reached through one architecture: "64" in
// process, "32" through the 32-bit ODBC server. Both must give the same bytes.
struct RoadParameter {
    TestDataSource source;
    std::string architecture;
};

std::vector<RoadParameter> RoadParameters() {
    std::vector<RoadParameter> parameters;
    for (const auto& source : VxlTest::TestDataSources()) {
        for (const char* architecture : {"64", "32"}) {
            parameters.push_back({source, architecture});
        }
    }
    return parameters;
}

class RoadTest : public ::testing::TestWithParam<RoadParameter> {
protected:
    const TestDataSource& Source() const { return GetParam().source; }

    void SetUp() override {
        VxlTest::UseTestDataSources();
        db = std::make_unique<DirectConnection>(Source());
        Cleanup();
        const bool postgres = Source().database == TestDatabase::PostgreSql;
        // The target is the test database itself; on PostgreSQL its type is Greenplum's,
        // whose catalog queries PostgreSQL answers.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                    "dc_extract_pwd, dc_work_dir, dc_db_type_ind, dc_attributes) VALUES (" +
                    std::to_string(kConnection) + ", 'Road Target', 'O', '" + Utf8(Source().dsn) + "', '" +
                    Utf8(Source().user) + "', '" + Utf8(Source().password) + "', '" + work.path().string() +
                    "', " + (postgres ? "7" : "1") + ", 'OdbcDsnArch~=02;" + GetParam().architecture + ";" + notes + "')");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) "
                    "VALUES (" + std::to_string(kTarget) + ", " + std::to_string(kConnection) + ", 'road', 'roaddb', " +
                    (postgres ? "'public'" : "''") + ")");
        AddObject(kStageTable, "road_stage", 7);
        db->Execute("INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_update_key) VALUES (" +
                    std::to_string(kStageTable) + ", 'rs', 7801)");
        AddObject(kLoadTable, "road_load", 8);
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_procedure_key) VALUES (" + std::to_string(kLoadTable) +
                    ", 7802)");
        AddObject(kExport, "road_export", 13);
        db->Execute("INSERT INTO vx_export_tab (et_obj_key, et_procedure_key) VALUES (" + std::to_string(kExport) +
                    ", 7803)");
        db->Execute("DROP TABLE IF EXISTS road_stage");
    }

    void TearDown() override {
        Cleanup();
        db->Execute("DROP TABLE IF EXISTS road_stage");
    }

    void Cleanup() {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_stage_tab WHERE st_obj_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_export_tab WHERE et_obj_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key BETWEEN 7700 AND 7899");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key BETWEEN 7700 AND 7899");
    }

    void AddObject(int key, const std::string& name, int type) {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                    std::to_string(key) + ", '" + name + "', " + std::to_string(type) + ", " +
                    std::to_string(kTarget) + ")");
    }

    // A procedure with its lines; its own connection is the road target unless 0.
    void AddProcedure(int key, const std::string& name, const std::vector<std::string>& lines,
                      const std::string& type = "B", int connection = kConnection) {
        db->Execute("INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key) VALUES (" +
                    std::to_string(key) + ", '" + name + "', '" + type + "', " + std::to_string(connection) + ")");
        int number = 1;
        for (std::string line : lines) {
            std::string quoted;
            for (char ch : line) {
                quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
            }
            db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (" + std::to_string(key) +
                        ", " + std::to_string(number++) + ", '" + quoted + "')");
        }
    }

    ProcessResult RunVxlSql(const std::string& action, int key, int type, const std::string& outputFile,
                            const std::string& password = "", const ProcessOptions& extra = {}) {
        // The child inherits ODBCINI and ODBCSYSINI of the test data sources.
        return VxlTest::RunProcess(VXLSQL_PATH,
                                   {Utf8(Source().dsn), Utf8(Source().user),
                                    password.empty() ? Utf8(Source().password) : password, "", "42", "3", "",
                                    outputFile, action, std::to_string(key), std::to_string(type),
                                    GetParam().architecture},
                                   extra);
    }

    std::string Output() const { return VxlTest::ReadFileBytes(work / "out.dat"); }
    std::string OutputPath() const { return (work / "out.dat").string(); }

    bool Postgres() const { return Source().database == TestDatabase::PostgreSql; }
    // The row count the drivers give for a select: PostgreSQL counts the rows,
    // SQLite3 ODBC 0.9998 answers 0.
    std::string SelectCount(int rows) const {
        return std::to_string(Postgres() ? rows : 0) + " rows selected.\r\n";
    }

    static std::string Success(const std::string& procedure) {
        return "1\r\nProcedure SQL Block(" + procedure + ") completed successfully.\r\n";
    }

    std::string notes;
    VxlTest::TempDir work;
    std::unique_ptr<DirectConnection> db;
};

}  // namespace

TEST_P(RoadTest, MultiStatementBlockWithTokensAndNulls) {
    AddProcedure(7801, "road_update",
                 {"-- builds $TABLE$ for run $JOB_SEQ$", "CREATE TABLE $TABLE$ (a INTEGER, b VARCHAR(10))", "<EOS>",
                  "INSERT INTO $TABLE$ SELECT 1, NULL UNION ALL SELECT 2, 'x$JOB_SEQ$'  -- two rows", "<EOS>",
                  "  SELECT a, b, '<EOS>' AS c FROM $TABLE$ ORDER BY a"});
    const ProcessResult result = RunVxlSql("Update", kStageTable, 7, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(Output(), "CREATE TABLE road_stage (a INTEGER, b VARCHAR(10))\r\n<EOS>\r\n0 rows create.\r\n"
                            "INSERT INTO road_stage SELECT 1, NULL UNION ALL SELECT 2, 'x42'  -- two rows\r\n"
                            "<EOS>\r\n2 rows inserted.\r\n"
                            "SELECT a, b, '<EOS>' AS c FROM road_stage ORDER BY a\r\n"
                            "1\t\t<EOS>\r\n2\tx42\t<EOS>\r\n" +
                            SelectCount(2));
}

TEST_P(RoadTest, FailingMiddleStatementStopsTheRun) {
    AddProcedure(7801, "road_update", {"CREATE TABLE $TABLE$ (a INTEGER)", "<EOS>", "INSERT INTO road_missing VALUES (1)",
                                       "<EOS>", "INSERT INTO $TABLE$ VALUES (2)"});
    const ProcessResult result = RunVxlSql("Update", kStageTable, 7, OutputPath());
    EXPECT_EQ(result.standardOutput.rfind("-2\r\n", 0), 0u) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("INSERT INTO road_missing VALUES (1)"), std::string::npos);
    EXPECT_NE(result.standardOutput.find("SQL Exec error. "), std::string::npos);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(Output(), "CREATE TABLE road_stage (a INTEGER)\r\n<EOS>\r\n0 rows create.\r\n"
                            "INSERT INTO road_missing VALUES (1)\r\n<EOS>\r\n");
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM road_stage"), "0");
}

TEST_P(RoadTest, FailingLastStatementIsReportedAndFails) {
    AddProcedure(7801, "road_update", {"CREATE TABLE $TABLE$ (a INTEGER)", "<EOS> SELECT nothing FROM road_missing"});
    const ProcessResult result = RunVxlSql("Update", kStageTable, 7, OutputPath());
    EXPECT_EQ(result.standardOutput.rfind("-2\r\nSQL Exec error. ", 0), 0u) << result.standardOutput;
    EXPECT_EQ(result.exitStatus, 1);
}

TEST_P(RoadTest, CustomModeRunsTheProcedureOfLoadTablesAndExports) {
    AddProcedure(7802, "road_load_custom", {"SELECT '$TABLE$' AS t"});
    AddProcedure(7803, "road_export_custom", {"SELECT '$TABLE$' AS t"});
    ProcessResult result = RunVxlSql("custom", kLoadTable, 8, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_load_custom"));
    EXPECT_EQ(Output(), "SELECT 'road_load' AS t\r\nroad_load\r\n" + SelectCount(1));
    result = RunVxlSql("CUSTOM", kExport, 13, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_export_custom"));
    EXPECT_EQ(Output(), "SELECT 'road_export' AS t\r\nroad_export\r\n" + SelectCount(1));
}

TEST_P(RoadTest, ProcedureObjectTakesTheVariablesOfItsOneUser) {
    AddProcedure(7801, "road_update", {"SELECT '$TABLE$' AS t"});
    AddObject(7801, "road_update", 1);
    const ProcessResult result = RunVxlSql("Update", 7801, 1, OutputPath());
    EXPECT_EQ(result.standardOutput, Success("road_update"));
    EXPECT_EQ(Output(), "SELECT 'road_stage' AS t\r\nroad_stage\r\n" + SelectCount(1));
}

TEST_P(RoadTest, RefusedLookups) {
    AddProcedure(7801, "road_update", {"SELECT 1"}, "T");
    struct Case {
        const char* action;
        int key;
        int type;
        std::string message;
    };
    const Case cases[] = {
        {"Update", 7799, 7, "No procedure for object with a key of 7799 could be found\r\n"},
        {"Update", kStageTable, 7, "Only code with a type of ODBC SQL is currently supported\r\n"},
        {"Custom", 7801, 1, "No update procedures for object with a key of 7801 could be found\r\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = RunVxlSql(c.action, c.key, c.type, OutputPath());
        EXPECT_EQ(result.standardOutput.rfind("-2\r\n", 0), 0u) << result.standardOutput;
        EXPECT_NE(result.standardOutput.find(c.message), std::string::npos) << result.standardOutput;
        EXPECT_EQ(result.exitStatus, 1);
    }
}

TEST_P(RoadTest, EnvironmentPasswordFullLogAndOutputInTheConnectionsWorkDirectory) {
    notes = "Notes~=007;FULLLOG;";
    TearDown();
    SetUp();
    AddProcedure(7801, "road_update", {"SELECT 1 AS one"});
    ProcessOptions options;
    options.environment.emplace("VXL_ROAD_PASSWORD", Utf8(Source().password));
    const ProcessResult result = RunVxlSql("Update", kStageTable, 7, "", "VXENV~VXL_ROAD_PASSWORD~", options);
    EXPECT_EQ(result.standardOutput.rfind(Success("road_update") + "FULL Logging Requested\r\n", 0), 0u)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("Source Connection: Connecting to " + Utf8(Source().dsn)),
              std::string::npos);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(VxlTest::ReadFileBytes(work / "vxl__42.dat"), "SELECT 1 AS one\r\n1\r\n" + SelectCount(1));
}

INSTANTIATE_TEST_SUITE_P(Databases, RoadTest, ::testing::ValuesIn(RoadParameters()),
                         [](const ::testing::TestParamInfo<RoadParameter>& parameter) {
                             return VxlTest::DataSourceName(parameter.param.source) + "_" +
                                    parameter.param.architecture;
                         });
