// Set-up shared by the target-operation tests: linked objects, test connections, a scripted target.
#pragma once

#include <gtest/gtest.h>
#include <sqlext.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "RecordingView.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetOperations.h"
#include "RepositoryKeyRanges.h"
#include "TestRepository.h"
#include "_COMMON/MetaGlobals.h"

namespace VxlTest {

// The test data source of that database; throws when there is none.
inline const TestDataSource& TestDataSourceOf(TestDatabase database) {
    for (const auto& source : TestDataSources()) {
        if (source.database == database) {
            return source;
        }
    }
    throw std::runtime_error("no test data source of the kind asked for");
}

// The statement that adds a connection of that database type reaching the test
// data source with the architecture.
inline std::string TestConnectionInsert(int key, const TestDataSource& source, int dbType,
                                        Orlevant::OdbcArchitecture architecture) {
    const auto utf8 = [](const std::wstring& text) { return Orlevant::Utf16ToUtf8(text); };
    return "INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
           "dc_extract_pwd, dc_db_type_ind, dc_attributes) VALUES (" + std::to_string(key) + ", 'C" +
           std::to_string(key) + "', 'O', '" + utf8(source.dsn) + "', '" + utf8(source.user) + "', '" +
           utf8(source.password) + "', " + std::to_string(dbType) + ", 'OdbcDsnArch~=02;" +
           (architecture == Orlevant::OdbcArchitecture::Bits64 ? "64" : "32") + ";')";
}

// A test database with the architecture it is reached by: the parameter of the
// suites that run on every real back end.
using SourceAndArchitecture = std::tuple<TestDataSource, Orlevant::OdbcArchitecture>;

// The parameter's test name: "<data source>_64" or "<data source>_32".
inline std::string SourceAndArchitectureName(const ::testing::TestParamInfo<SourceAndArchitecture>& parameter) {
    return DataSourceName(std::get<0>(parameter.param)) +
           (std::get<1>(parameter.param) == Orlevant::OdbcArchitecture::Bits64 ? "_64" : "_32");
}

// Every test database, each in process ("64") and through the bridge ("32").
inline auto EverySourceAndArchitecture() {
    return ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                              ::testing::Values(Orlevant::OdbcArchitecture::Bits64, Orlevant::OdbcArchitecture::Bits32));
}

// PostgreSQL alone, in process ("64") and through the bridge ("32"): for the statement
// forms of the PostgreSQL family, which SQLite cannot run.
inline auto PostgreSqlAndArchitecture() {
    return ::testing::Combine(::testing::Values(TestDataSourceOf(TestDatabase::PostgreSql)),
                              ::testing::Values(Orlevant::OdbcArchitecture::Bits64, Orlevant::OdbcArchitecture::Bits32));
}

// The run's repository core and target operations, linked both ways. Make it after
// the dispatcher and the repository settings are in place; the target side goes first.
struct LinkedOperations {
    explicit LinkedOperations(Orlevant::TargetAccess::IView& view)
        : meta(std::make_unique<CVxlMetaCom>()),
          operations(std::make_unique<Orlevant::TargetAccess::TargetOperations>(&view)) {
        operations->repositoryAccess = meta.get();
        meta->targetOperations = operations.get();
    }
    ~LinkedOperations() { operations.reset(); }
    LinkedOperations(const LinkedOperations&) = delete;
    LinkedOperations& operator=(const LinkedOperations&) = delete;

    std::unique_ptr<CVxlMetaCom> meta;
    std::unique_ptr<Orlevant::TargetAccess::TargetOperations> operations;
};

// A target-operation test on one real test database: the repository there, written
// with the suite's keys, a connection row (key connectKey, type Other) reaching it
// with the parameter's architecture, and the linked operations reporting to a
// recording view. A test makes its own objects in Arrange and removes them in
// Cleanup, which also runs before Arrange, so a run that was cut short leaves
// nothing in the way.
class RealTargetTest : public ::testing::TestWithParam<SourceAndArchitecture> {
protected:
    RealTargetTest(const KeyRange& keys, int connectKey) : keys_(keys), connectKey_(connectKey) {}

    void SetUp() override {
        const TestDataSource& source = std::get<0>(GetParam());
        UseTestRepository(source);
        db = std::make_unique<DirectConnection>(source, keys_);
        RemoveAll();
        db->Execute(TestConnectionInsert(connectKey_, source, DbOther, std::get<1>(GetParam())));
        Arrange();
        linked = std::make_unique<LinkedOperations>(view);
        operations = linked->operations.get();
    }

    void TearDown() override {
        linked.reset();
        RemoveAll();
    }

    virtual void Arrange() {}
    virtual void Cleanup() {}

    bool IsPostgreSql() const { return std::get<0>(GetParam()).database == TestDatabase::PostgreSql; }

    RecordingView view;
    std::unique_ptr<DirectConnection> db;
    std::unique_ptr<LinkedOperations> linked;
    Orlevant::TargetAccess::TargetOperations* operations = nullptr;

private:
    void RemoveAll() {
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key = " + std::to_string(connectKey_));
        Cleanup();
    }

    KeyRange keys_;
    int connectKey_;
};

// A scripted back end of that architecture (kept in scripted) that answers the
// driver texts the target pool reads.
inline std::unique_ptr<ScriptedBackEnd> ScriptedTarget(Orlevant::OdbcArchitecture architecture,
                                                       ScriptedBackEnd*& scripted) {
    auto backEnd = std::make_unique<ScriptedBackEnd>(architecture);
    scripted = backEnd.get();
    scripted->SetInfoText(SQL_DRIVER_NAME, "scripted.so");
    scripted->SetInfoText(SQL_DBMS_VER, "1.0");
    return backEnd;
}

// A dispatcher whose 32-bit data sources are answered by a scripted back end (kept
// in scripted) and whose 64-bit ones are real, in process.
inline std::unique_ptr<ScopedDispatcher> ScriptedTargets(ScriptedBackEnd*& scripted) {
    return std::make_unique<ScopedDispatcher>(BackEndList(ScriptedTarget(Orlevant::OdbcArchitecture::Bits32, scripted),
                                                          std::make_unique<Orlevant::VxOdbcDirectBackEnd>()));
}

// The data warehouse (connection key 0) and the repository as one scripted target,
// with the run's linked objects reporting to a recording view. The target is reached
// with the architecture given, on the dispatcher that targets makes.
struct ScriptedWarehouse {
    using TargetsMaker = std::unique_ptr<ScopedDispatcher> (*)(ScriptedBackEnd*& scripted);

    explicit ScriptedWarehouse(TargetsMaker targets = ScriptedTargets,
                               Orlevant::OdbcArchitecture architecture = Orlevant::OdbcArchitecture::Bits32)
        : dispatcher(targets(scripted)) {
        InitializeMetaGlobals("ScriptedDsn", "user", "pw", "dw", "", "user_name", DbTeradata, 1);
        MetaDsnArchitecture = static_cast<int>(architecture);
        linked = std::make_unique<LinkedOperations>(view);
        operations = linked->operations.get();
    }
    ~ScriptedWarehouse() { linked.reset(); }
    ScriptedWarehouse(const ScriptedWarehouse&) = delete;
    ScriptedWarehouse& operator=(const ScriptedWarehouse&) = delete;

    // The texts sent to the target that hold the marker, in order, each with the
    // values bound for it (ScriptedBackEnd::RecordedSqlWithParameters).
    std::vector<std::string> SqlWith(const std::string& marker) const {
        std::vector<std::string> found;
        for (const std::string& sql : scripted->RecordedSqlWithParameters()) {
            if (sql.find(marker) != std::string::npos) {
                found.push_back(sql);
            }
        }
        return found;
    }

    ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<ScopedDispatcher> dispatcher;
    RecordingView view;
    std::unique_ptr<LinkedOperations> linked;
    Orlevant::TargetAccess::TargetOperations* operations = nullptr;
};

}  // namespace VxlTest
