// Readers that bind their text columns after their query ran, or fetch past the holder's check, refuse a text
// the SQLite driver would hand on cut at a NUL, or a BLOB in a text column, as every reader does.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/VxlConnectionTargetEntry.h"
#include "RepositoryAccess/VxlTypeTablespaces.h"
#include "RepositorySuite.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

constexpr VxlTest::KeyRange kStoredTextReadersKeys = VxlTest::RepositoryKeys("StoredTextReadersTest");

// Only SQLite stores a NUL inside a text or a BLOB in a text column; PostgreSQL
// refuses both, so there is nothing to read.
std::vector<VxlTest::TestDataSource> StoredTextReadersSources() {
    std::vector<VxlTest::TestDataSource> sources;
    for (const VxlTest::TestDataSource& source : VxlTest::TestDataSources()) {
        if (source.database == VxlTest::TestDatabase::Sqlite) {
            sources.push_back(source);
        }
    }
    return sources;
}

class StoredTextReadersTest : public VxlTest::RepositorySuite {
protected:
    StoredTextReadersTest() : RepositorySuite(kStoredTextReadersKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_db_type_ind, "
                    "dc_attributes) VALUES (@1, 'good', 'O', 'WhDsn', 0, 'DataWarehouse;')");
        db->Execute("INSERT INTO vx_dbc_target VALUES (@2, @1, 'tgt', 'whdb', 'dbo', '', '', '')");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@3, 'readers_script', 3)");
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type) VALUES (@3, 'readers_script', 'B')");
        db->Execute("INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
                    "('vxl_readers_@1', 'whole')");
        // The tablespaces are read of the built-in types, whose rows the repository may lack.
        typeRowAdded = db->Scalar("SELECT COUNT(*) FROM vx_obj_type WHERE ot_type_key = 5") == "0";
        if (typeRowAdded) {
            db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_position, ot_options, ot_tablespace) "
                        "VALUES (5, 'S', 5, '', 'ts')");
        }
        tablespace = db->Scalar("SELECT ot_tablespace FROM vx_obj_type WHERE ot_type_key = 5");
    }
    void Cleanup() override {
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name = 'vxl_readers_@1'");
        if (typeRowAdded) {
            db->Execute("DELETE FROM vx_obj_type WHERE ot_type_key = 5");
            typeRowAdded = false;
        } else if (planted) {
            db->Execute("UPDATE vx_obj_type SET ot_tablespace = " +
                        (tablespace ? "'" + *tablespace + "'" : std::string("NULL")) + " WHERE ot_type_key = 5");
        }
    }

    std::optional<std::string> tablespace;
    bool typeRowAdded = false;
    bool planted = false;
    CVxlMetaCom meta;
};

// Each reader, given a row whose text holds a NUL (read up to it, it is another,
// whole-looking value) or a text column holding a BLOB, fails and says which value.
TEST_P(StoredTextReadersTest, EveryReaderRefusesATextItsDriverWouldCut) {
    const std::string nul = "holds a NUL character; it is never used cut.";
    const std::string bytes = "is stored as bytes, not as text; it is never used as text.";
    struct Case {
        const char* name;
        std::string plant;
        std::function<bool()> read;  // true when the reader succeeded
        std::string refusal;         // the end of lastError
    };
    const std::vector<Case> cases = {
        {"connection name in the full list",
         "UPDATE vx_dbc_connect SET dc_name = 'good' || char(0) || 'tail' WHERE dc_obj_key = @1",
         [this] {
             std::vector<structVxlConnectionTargetEntry> list;
             return meta.GetConnectionTargetList(list);
         },
         nul},
        // Read up to the NUL, the connection is not the data warehouse's own.
        {"connection attributes in the full list",
         "UPDATE vx_dbc_connect SET dc_attributes = 'x' || char(0) || 'DataWarehouse;' WHERE dc_obj_key = @1",
         [this] {
             std::vector<structVxlConnectionTargetEntry> list;
             return meta.GetConnectionTargetList(list);
         },
         nul},
        {"connection name in the database list",
         "UPDATE vx_dbc_connect SET dc_name = 'good' || char(0) || 'tail' WHERE dc_obj_key = @1",
         [this] {
             std::vector<structVxlConnectionTargetEntry> list;
             return meta.GetDatabaseConnectionTargetList(list, true, true);
         },
         nul},
        {"target database of a connection",
         "UPDATE vx_dbc_target SET dt_database = 'whdb' || char(0) || '_other' WHERE dt_target_key = @2",
         [this] {
             std::vector<structVxlTarget> targets;
             std::vector<int> counts;
             return meta.GetConnectionTargets(kStoredTextReadersKeys.Key(1), targets, counts);
         },
         nul},
        {"parameter value",
         "UPDATE dss_parameter SET dss_parameter_value = 'wh' || char(0) || 'ole' "
         "WHERE dss_parameter_name = 'vxl_readers_@1'",
         [this] {
             // The tests point the repository core at SQLite as the type 4, whose
             // parameter query SQLite cannot run; SQL Server's runs on it.
             const int savedType = std::exchange(MetaDatabaseType, static_cast<int>(DbSqlServer));
             const bool read =
                 !meta.GetParametersLike(CString(kStoredTextReadersKeys.Fill("vxl_readers_@1").c_str())).empty();
             MetaDatabaseType = savedType;
             return read;
         },
         nul},
        {"tablespace of a type", "UPDATE vx_obj_type SET ot_tablespace = 'ts' || char(0) || 'x' WHERE ot_type_key = 5",
         [this] { return !meta.GetTablespaces().empty(); }, nul},
        // Read up to the NUL, the type is the batch file's, answering its extension.
        {"type of a script", "UPDATE vx_scr_header SET sh_type = 'B' || char(0) || 'x' WHERE sh_obj_key = @3",
         [this] {
             CString extension;
             return meta.GetScriptFileExtension(kStoredTextReadersKeys.Key(3), extension);
         },
         nul},
        {"connection name stored as a BLOB", "UPDATE vx_dbc_connect SET dc_name = X'676F6F64' WHERE dc_obj_key = @1",
         [this] {
             std::vector<structVxlConnectionTargetEntry> list;
             return meta.GetConnectionTargetList(list);
         },
         bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cleanup();
        Arrange();
        planted = true;
        ASSERT_TRUE(c.read()) << "the whole rows: " << meta.lastError.str();
        db->Execute(c.plant);
        meta.lastError = "";
        EXPECT_FALSE(c.read());
        const std::string lastError = meta.lastError.str();
        EXPECT_TRUE(lastError.size() >= c.refusal.size() &&
                    lastError.compare(lastError.size() - c.refusal.size(), c.refusal.size(), c.refusal) == 0)
            << lastError;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredTextReadersTest, ::testing::ValuesIn(StoredTextReadersSources()),
                         VxlTest::DatabaseName);

}  // namespace
