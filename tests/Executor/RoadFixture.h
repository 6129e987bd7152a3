// The road's fixture: a repository with a connection, target, objects and procedures
// on each test database, reached through either architecture, and VxlSQL run on it.
#pragma once

#include <gtest/gtest.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "BuildOutputs.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/WideString.h"
#include "ProcessRunner.h"
#include "RepositoryKeyRanges.h"
#include "TempDir.h"
#include "TestRepository.h"

namespace VxlTest {

// Every road suite writes the fixture's keys.
inline constexpr KeyRange kRoadKeys = RepositoryKeys("RoadFixture");
inline constexpr int kConnection = kRoadKeys.Key(1);
inline constexpr int kTarget = kRoadKeys.Key(2);
inline constexpr int kStageTable = kRoadKeys.Key(10);
inline constexpr int kLoadTable = kRoadKeys.Key(11);
inline constexpr int kExport = kRoadKeys.Key(12);
inline constexpr int kProcedureObject = kRoadKeys.Key(20);
// The procedures the stage table, the load table and the export name.
inline constexpr int kUpdateProcedure = kRoadKeys.Key(101);
inline constexpr int kLoadProcedure = kRoadKeys.Key(102);
inline constexpr int kExportProcedure = kRoadKeys.Key(103);

inline std::string Utf8(const std::wstring& text) { return Orlevant::Utf16ToUtf8(text); }

// One repository and target database, reached through one architecture: "64" in
// process, "32" through the 32-bit ODBC server. Both must give the same bytes.
struct RoadParameter {
    TestDataSource source;
    std::string architecture;
};

std::vector<RoadParameter> RoadParameters();
// The SQLite roads: SQLite keeps whatever a column is given (a NUL inside a text,
// a text in a key column), where PostgreSQL refuses it when it is written.
std::vector<RoadParameter> SqliteRoads();
// The PostgreSQL roads, of one architecture unless it is empty.
std::vector<RoadParameter> PostgresRoads(const std::string& architecture = "");
void PrintTo(const RoadParameter& parameter, std::ostream* out);
std::string RoadParameterName(const ::testing::TestParamInfo<RoadParameter>& parameter);

class RoadFixture : public ::testing::TestWithParam<RoadParameter> {
protected:
    using ObjectType = Orlevant::ObjectType;

    const TestDataSource& Source() const { return GetParam().source; }

    void SetUp() override {
        VxlTest::UseTestDataSources();
        db = std::make_unique<DirectConnection>(Source(), kRoadKeys);
        Cleanup();
        const bool postgres = Source().database == TestDatabase::PostgreSql;
        // The target is the test database itself; on PostgreSQL its type is Greenplum's,
        // whose catalog queries PostgreSQL answers.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                    "dc_extract_pwd, dc_work_dir, dc_db_type_ind, dc_attributes) VALUES (" +
                    std::to_string(kConnection) + ", 'Road Target', 'O', '" + Utf8(Source().dsn) + "', '" +
                    Utf8(Source().user) + "', '" + Utf8(Source().password) + "', '" + work.path().string() +
                    "', " + std::to_string(postgres ? DbGreenplum : DbOther) + ", 'OdbcDsnArch~=02;" +
                    (sourceArchitecture.empty() ? GetParam().architecture : sourceArchitecture) + ";" + notes + "')");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database, dt_schema) "
                    "VALUES (" + std::to_string(kTarget) + ", " + std::to_string(kConnection) + ", 'road', 'roaddb', " +
                    (postgres ? "'public'" : "''") + ")");
        AddObject(kStageTable, "road_stage", ObjectType::StageTable);
        db->Execute("INSERT INTO vx_stage_tab (st_obj_key, st_short_name, st_update_key) VALUES (" +
                    std::to_string(kStageTable) + ", 'rs', " + std::to_string(kUpdateProcedure) + ")");
        AddObject(kLoadTable, "road_load", ObjectType::LoadTable);
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_procedure_key) VALUES (" + std::to_string(kLoadTable) +
                    ", " + std::to_string(kLoadProcedure) + ")");
        AddObject(kExport, "road_export", ObjectType::Export);
        db->Execute("INSERT INTO vx_export_tab (et_obj_key, et_procedure_key) VALUES (" + std::to_string(kExport) +
                    ", " + std::to_string(kExportProcedure) + ")");
        db->Execute("DROP TABLE IF EXISTS road_stage");
    }

    void TearDown() override {
        Cleanup();
        db->Execute("DROP TABLE IF EXISTS road_stage");
    }

    void Cleanup() {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_stage_tab WHERE st_obj_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_export_tab WHERE et_obj_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key " + kRoadKeys.Between());
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key " + kRoadKeys.Between());
    }

    void AddObject(int key, const std::string& name, ObjectType type) {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (" +
                    std::to_string(key) + ", '" + name + "', " + std::to_string(static_cast<int>(type)) + ", " +
                    std::to_string(kTarget) + ")");
    }

    // A procedure with its lines; its own connection is the road target unless 0.
    // The lines go in a few inserts of many rows: a long procedure stored a line a
    // transaction would take most of its test's time on a disk that syncs each.
    void AddProcedure(int key, const std::string& name, const std::vector<std::string>& lines,
                      const std::string& type = "B", int connection = kConnection) {
        db->Execute("INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_connect_key) VALUES (" +
                    std::to_string(key) + ", '" + name + "', '" + type + "', " + std::to_string(connection) + ")");
        constexpr size_t kLinesPerInsert = 500;
        for (size_t first = 0; first < lines.size(); first += kLinesPerInsert) {
            std::string insert = "INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES ";
            for (size_t at = first; at < lines.size() && at < first + kLinesPerInsert; ++at) {
                std::string quoted;
                for (char ch : lines[at]) {
                    quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
                }
                insert += (at == first ? "(" : ", (") + std::to_string(key) + ", " + std::to_string(at + 1) + ", '" +
                          quoted + "')";
            }
            db->Execute(insert);
        }
    }

    // The positional arguments of a run on the repository: data source, user and
    // password first, the object last.
    std::vector<std::string> VxlSqlArguments(const std::string& action, int key, ObjectType type,
                                             const std::string& outputFile, const std::string& password = "") const {
        return {Utf8(Source().dsn), Utf8(Source().user), password.empty() ? Utf8(Source().password) : password,
                "", "42", "3", "", outputFile, action, std::to_string(key), std::to_string(static_cast<int>(type)),
                GetParam().architecture};
    }

    ProcessResult RunVxlSql(const std::string& action, int key, ObjectType type, const std::string& outputFile,
                            const std::string& password = "", const ProcessOptions& extra = {}) {
        // The child inherits ODBCINI and ODBCSYSINI of the test data sources.
        return VxlTest::RunProcess(program, VxlSqlArguments(action, key, type, outputFile, password), extra);
    }

    std::string Output() const { return VxlTest::ReadFileBytes(work / "out.dat"); }
    std::string OutputPath() const { return (work / "out.dat").string(); }

    bool Postgres() const { return Source().database == TestDatabase::PostgreSql; }
    // The row-count line under a select's rows: the rows it returned, on every road.
    static std::string SelectCount(int rows) { return std::to_string(rows) + " rows selected.\r\n"; }

    static std::string Success(const std::string& procedure) {
        return "1\r\nProcedure SQL Block(" + procedure + ") completed successfully.\r\n";
    }

    std::string notes;
    std::string sourceArchitecture;  // of the road's connection; the run's own when empty
    std::string program = VxlTest::VxlSqlProgram();
    VxlTest::TempDir work;
    std::unique_ptr<DirectConnection> db;
};

}  // namespace VxlTest
