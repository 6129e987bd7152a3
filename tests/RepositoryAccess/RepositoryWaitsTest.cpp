// Every repository wait ends: reads give their database back, and statements end within the wait bound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ProcessRunner.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "TestDatabases.h"

namespace {

using VxlTest::TestDatabase;

constexpr VxlTest::KeyRange kWaitsKeys = VxlTest::RepositoryKeys("RepositoryWaitsTest");
constexpr int kWaitsTable = kWaitsKeys.Key(1);
constexpr int kWaitsView = kWaitsKeys.Key(2);

// The SQLite repository read through a driver that steps a result a row at a time
// as it is fetched: a result left open keeps its read lock on the database file.
const VxlTest::TestDataSource kSteppedSqlite{TestDatabase::Sqlite, "SqliteStepped", L"VxlTestSqliteStep", L"", L""};

class SteppedReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxlTest::UseTestRepository(kSteppedSqlite);
        db = std::make_unique<VxlTest::DirectConnection>(kSteppedSqlite, kWaitsKeys);
        Cleanup();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'WAIT_FACT', 5)");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@2, 'WAIT_VIEW', 18)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_gen_spec, ft_where) VALUES (@1, 'spec', 'a = 1')");
        db->Execute("INSERT INTO vx_view_tab (vt_obj_key, vt_type_ind) VALUES (@2, 'U')");
        // Two rows where the readers take one: each stops before the end of its result.
        for (const char* type : {"'S'", "'C'"}) {
            for (const char* key : {"@1", "@1"}) {
                db->Execute(std::string("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1, ta_text_4) "
                                        "VALUES (") + key + ", " + type + ", 'one', 'b = 2')");
            }
        }
    }
    void TearDown() override {
        meta.ReleaseAllMetaConnections(true);
        Cleanup();
    }

    void Cleanup() {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key IN (@1, @2)");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @1");
        db->Execute("DELETE FROM vx_view_tab WHERE vt_obj_key = @2");
    }

    // Another program writes to the database while this one idles.
    static VxlTest::ProcessResult WriteFromAnotherProcess() {
        const std::string file = (VxlTest::TestDataSourceFolder() / "sqlite" / "vxltest.db").string();
        return VxlTest::RunProcess("/usr/bin/sqlite3", {"-cmd", ".timeout 3000", file,
                                               "UPDATE vx_obj_object SET oo_name = oo_name WHERE oo_obj_key = " +
                                                   std::to_string(kWaitsTable)});
    }

    std::unique_ptr<VxlTest::DirectConnection> db;
    CVxlMetaCom meta;
};

TEST_F(SteppedReadsTest, AReadThatStopsAtItsFirstRowLeavesTheDatabaseToOthers) {
    const struct {
        const char* reader;
        std::function<bool(CVxlMetaCom&)> read;
    } readers[] = {
        {"GetGenerationSpec", [](CVxlMetaCom& m) { CString t; return m.GetGenerationSpec(5, kWaitsTable, t, true); }},
        {"GetWhereClause", [](CVxlMetaCom& m) { CString t; return m.GetWhereClause(5, kWaitsTable, t, true); }},
        {"GetTableAttribute",
         [](CVxlMetaCom& m) { CString t; int found = 0; return m.GetTableAttribute(kWaitsTable, 4, t, found); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.reader);
        ASSERT_TRUE(reader.read(meta)) << meta.lastError.str();
        const VxlTest::ProcessResult written = WriteFromAnotherProcess();
        EXPECT_EQ(written.exitStatus, 0) << written.standardError;
    }
}

}  // namespace
