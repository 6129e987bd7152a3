// Set-up shared by the target-operation tests: linked objects, test connections, a scripted target.
#pragma once

#include <sqlext.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "RecordingView.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "TargetAccess/TargetOperations.h"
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

// A dispatcher whose 32-bit data sources are answered by a scripted back end (kept
// in scripted) and whose 64-bit ones are real, in process.
inline std::unique_ptr<ScopedDispatcher> ScriptedTargets(ScriptedBackEnd*& scripted) {
    auto backEnd = std::make_unique<ScriptedBackEnd>(Orlevant::OdbcArchitecture::Bits32);
    scripted = backEnd.get();
    scripted->SetInfoText(SQL_DRIVER_NAME, "scripted.so");
    scripted->SetInfoText(SQL_DBMS_VER, "1.0");
    return std::make_unique<ScopedDispatcher>(
        BackEndList(std::move(backEnd), std::make_unique<Orlevant::VxOdbcDirectBackEnd>()));
}

// The data warehouse (connection key 0) and the repository as one scripted 32-bit
// target, with the run's linked objects reporting to a recording view.
struct ScriptedWarehouse {
    ScriptedWarehouse() : dispatcher(ScriptedTargets(scripted)) {
        InitializeMetaGlobals("ScriptedDsn", "user", "pw", "dw", "", "user_name", 4, 1);
        MetaDsnArchitecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits32);
        linked = std::make_unique<LinkedOperations>(view);
        operations = linked->operations.get();
    }
    ~ScriptedWarehouse() { linked.reset(); }
    ScriptedWarehouse(const ScriptedWarehouse&) = delete;
    ScriptedWarehouse& operator=(const ScriptedWarehouse&) = delete;

    // The texts sent to the target that hold the marker, in order.
    std::vector<std::string> SqlWith(const std::string& marker) const {
        std::vector<std::string> found;
        for (const std::string& sql : scripted->RecordedSql()) {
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
