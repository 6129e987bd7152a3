// Export definitions and the lookups around them, on real repositories.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlExport.h"

namespace {

// The @n marks in the SQL below stand for Key(n) of this range, so the constants and the
// statements must be changed together: kOracleConnection is Key(4) and appears as @4.
constexpr VxlTest::KeyRange kExportsKeys = VxlTest::RepositoryKeys("ExportsTest");

constexpr int kExport = kExportsKeys.Key(0);
constexpr int kTwinLower = kExportsKeys.Key(1);
constexpr int kTwinUpper = kExportsKeys.Key(2);
constexpr int kSqlServerConnection = kExportsKeys.Key(3);
constexpr int kOracleConnection = kExportsKeys.Key(4);

// Runs each test against a real repository, once per data source. Arrange fills exports,
// connections, targets and source objects under keys of this suite's own range, and Cleanup
// deletes by those same keys, so a row added under a new key needs its place in both. Source
// columns are left to SetSourceTables, as they differ from test to test.
class ExportsTest : public VxlTest::RepositorySuite {
protected:
    ExportsTest() : RepositorySuite(kExportsKeys) {}

    void Arrange() override {
        // The clause, file name, path and trigger name carry stray tabs, spaces, line ends and
        // semicolons on purpose, so that the cleaning done by the reader shows.
        db->Execute(
            "INSERT INTO vx_export_tab (et_obj_key, et_table_name, et_type, et_connect_key, et_where_clause, "
            "et_file_name, et_file_path, et_trig_name, et_file_delimiter, et_attributes, et_active, et_doc_16, "
            "et_trig_param_3, et_initial_kb) VALUES (@0, 'Sales''s Export', 'F', @3, "
            "'\tregion = ''north'';\nAND year = 2026;\r\n', ' sales.csv\t', '\n/data/out ', ' trig.ok ', '\t', "
            "'UseTempTable=true;SSISBATCH=3;500;TGTCASE=LOWER;', 'Y', 'last doc', 'third', NULL)");
        // The two names become equal once upper-cased, so a lookup by name finds two rows.
        db->Execute("INSERT INTO vx_export_tab (et_obj_key, et_table_name, et_file_delimiter, et_attributes) VALUES "
                    "(@1, 'twin', ' | ', 'UseTempTable=true'), (@2, 'TWIN', NULL, NULL)");
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_work_dir, dc_db_type_ind) VALUES "
                    "(@3, 'mssql', '/work/exports', 2), (@4, 'ora', NULL, 5)");
        // The first connection has two targets and the second has one, which lets two source
        // tables share a connection without sharing a target.
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES "
                    "(@5, @3, 'mssql tgt'), (@6, @3, 'mssql tgt 2'), (@7, @4, 'ora tgt')");
        // 'expXsrc_a' would match 'exp_src_a' if the underscore were taken as a LIKE wildcard. It
        // sits on the Oracle target, so such a match would change the results. 'exp_src_d' has no
        // target at all.
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                    "(@10, 'exp_src_a', 5, @5), (@11, 'exp_src_b', 5, @6), (@12, 'exp_src_c', 5, @7), "
                    "(@13, 'exp_src_d', 5, NULL), (@14, 'expXsrc_a', 5, @7)");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_export_tab WHERE et_obj_key BETWEEN @0 AND @2");
        // Source columns are deleted by their export's key, so their own column keys need not be
        // listed here.
        db->Execute("DELETE FROM vx_export_col WHERE ec_obj_key BETWEEN @0 AND @2");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key IN (@3, @4)");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @5 AND @7");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @10 AND @14");
    }
    // The export's columns come from these source tables, in this order (NULL for nullptr).
    void SetSourceTables(std::initializer_list<const char*> tables) {
        // Clearing the earlier rows first lets a test call this repeatedly, as the loop over cases
        // does.
        db->Execute("DELETE FROM vx_export_col WHERE ec_obj_key = @0");
        int order = 0;
        for (const char* table : tables) {
            ++order;
            // The name goes between the quotes as it stands, so it must not contain a quote
            // itself. An empty string is stored as '' and stays distinct from NULL.
            const std::string value = table ? std::string("'") + table + "'" : "NULL";
            // Column keys start at Key(21), away from the keys used in Arrange: the first table
            // becomes column 'c1' with order 1, the second 'c2' with order 2.
            db->Execute("INSERT INTO vx_export_col (ec_col_key, ec_obj_key, ec_col_name, ec_src_table, ec_order) "
                        "VALUES (" +
                        std::to_string(kExportsKeys.Key(20 + order)) + ", @0, 'c" + std::to_string(order) + "', " +
                        value + ", " + std::to_string(order) + ")");
        }
    }

    CVxlMetaCom meta;
};

TEST_P(ExportsTest, ReadByKeyCleansWhereClauseAndFileTexts) {
    structVxlExport record;
    record.objectKey = kExport;
    ASSERT_TRUE(meta.GetVxlExportInfo(record)) << meta.lastError;
    EXPECT_EQ(record.name, "Sales's Export");
    EXPECT_EQ(record.exportType, 'F');
    EXPECT_EQ(record.active, 'Y');
    EXPECT_EQ(record.compressInd, ' ') << "NULL letter";
    EXPECT_EQ(record.scriptKey, -1) << "NULL key";
    EXPECT_EQ(record.initialKb, 0) << "NULL number";
    EXPECT_EQ(record.connectKey, kSqlServerConnection);
    // The leading tab, both semicolons and the final line end are gone, and the line feed inside
    // the clause has become a single space.
    EXPECT_EQ(record.whereClause, "region = 'north' AND year = 2026");
    EXPECT_EQ(record.fileName, "sales.csv");
    EXPECT_EQ(record.filePath, "/data/out");
    EXPECT_EQ(record.triggerName, "trig.ok");
    EXPECT_EQ(record.fileDelimiter, "\t") << "a TAB delimiter is kept";
    // The columns count from 1 and the arrays from 0: et_doc_16 is doc[15], and et_trig_param_3
    // below is triggerParameters[2].
    EXPECT_EQ(record.doc[15], "last doc");
    EXPECT_EQ(record.triggerParameters[2], "third");
    EXPECT_EQ(record.useTempTable, 1);
    // The stored attribute reads SSISBATCH=3;500; and the batch size is the second part, not the
    // 3.
    EXPECT_EQ(record.ssis.batchSize, "500");
    EXPECT_EQ(record.ssis.targetCase, SsisCaseLower);
}

TEST_P(ExportsTest, ReadByNameIgnoresLetterCaseAndTakesQuotesAsData) {
    const struct {
        const char* name;
        const char* given;
        bool found;
        // The key is compared only when the export is found. The value -1 marks the twin names,
        // where either row may come last, so just membership of the pair is checked.
        int key;
        const char* nameAfter;
    } cases[] = {
        {"name with a quote, other case", "sales's export", true, kExport, "Sales's Export"},
        {"name wins over the key", "SALES'S EXPORT", true, kExport, "Sales's Export"},
        {"no match leaves the name upper-cased", "nobody's", false, 0, "NOBODY'S"},
        {"quote cannot end the literal", "x' OR '1'='1", false, 0, "X' OR '1'='1"},
        {"names differing in case only: the last row, false", "Twin", false, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        structVxlExport record;
        // Every case also carries the key of an existing export. Getting "Sales's Export" back
        // therefore proves that the name is used and the key ignored.
        record.objectKey = kTwinLower;
        record.name = c.given;
        EXPECT_EQ(meta.GetVxlExportInfo(record), c.found);
        if (c.key != -1) {
            EXPECT_EQ(record.name, c.nameAfter);
        } else {
            EXPECT_TRUE(record.objectKey == kTwinLower || record.objectKey == kTwinUpper);
        }
        if (c.found) {
            EXPECT_EQ(record.objectKey, c.key);
        }
    }
}

TEST_P(ExportsTest, DelimiterAndAttributeEdges) {
    structVxlExport record;
    record.objectKey = kTwinLower;
    ASSERT_TRUE(meta.GetVxlExportInfo(record));
    // The stored value is ' | '. Trimming applies here, but the lone tab of the other export must
    // survive, so a delimiter cannot simply be trimmed in every case.
    EXPECT_EQ(record.fileDelimiter, "|") << "a delimiter with text is trimmed";
    EXPECT_EQ(record.useTempTable, 0) << "the flag needs its ';'";
    EXPECT_EQ(record.ssis.targetCase, SsisCaseUnchanged);
}

TEST_P(ExportsTest, NeitherKeyNorNameIsRefused) {
    structVxlExport record;
    EXPECT_FALSE(meta.GetVxlExportInfo(record));
    EXPECT_EQ(meta.lastError, "No object key or name provided for GetVxlExportInfo");
    // Key(9) lies in the suite's range, but no row is inserted under it.
    record.objectKey = kExportsKeys.Key(9);
    EXPECT_FALSE(meta.GetVxlExportInfo(record)) << "no such export";
}

TEST_P(ExportsTest, SourceTablesConnectionAndWorkDirectory) {
    // The list holds a duplicate, a NULL and an empty name; only the two distinct real names may
    // come back.
    SetSourceTables({"exp_src_b", "exp_src_a", nullptr, "exp_src_b", ""});
    // With true as the last argument the old content is dropped, so "stale" must vanish. With
    // false, below, "kept" stays and the two names join it, making three.
    std::set<CString> tables{"stale"};
    EXPECT_TRUE(meta.GetExportSourceTables(kExport, tables, true));
    EXPECT_EQ(tables, (std::set<CString>{"exp_src_a", "exp_src_b"}));
    tables = {"kept"};
    EXPECT_TRUE(meta.GetExportSourceTables(kExport, tables, false));
    EXPECT_EQ(tables.size(), 3u);

    int connectKey = 99;
    EXPECT_TRUE(meta.GetExportConnectionKey(kExport, connectKey));
    EXPECT_EQ(connectKey, kSqlServerConnection);
    connectKey = 99;
    EXPECT_TRUE(meta.GetExportConnectionKey(kTwinLower, connectKey));
    EXPECT_EQ(connectKey, 99) << "NULL leaves the key";
    EXPECT_FALSE(meta.GetExportConnectionKey(kExportsKeys.Key(9), connectKey));

    CString directory = "before";
    EXPECT_TRUE(meta.GetExportWorkDirectory(kExport, directory));
    EXPECT_EQ(directory, "/work/exports");
    directory = "before";
    // This export has no connection, so there is no directory to read: the call fails and leaves
    // the caller's text alone.
    EXPECT_FALSE(meta.GetExportWorkDirectory(kTwinLower, directory));
    EXPECT_EQ(directory, "before");
}

// The two lookups differ in what they accept: the type needs exactly one source object, while the
// connection lookup can first narrow the objects to one database type. With one SQL Server and one
// Oracle table, the type is -1, yet asking for Oracle finds its connection.
TEST_P(ExportsTest, SourceDatabaseTypeAndConnection) {
    const struct {
        const char* name;
        std::initializer_list<const char*> tables;
        int dbType;          // asked of the connection lookup; -1: any
        int expectedDbType;  // -1: not exactly one object; -2: the repository's
        bool connectionFound;
        int connectKey;
        int targetKey;  // 0 with connectKey set: either target of that connection (rows come in no order)
    } cases[] = {
        {"two tables on SQL Server", {"exp_src_a", "EXP_SRC_B"}, DbSqlServer, -1, false, kSqlServerConnection, 0},
        {"one Oracle table among them", {"exp_src_a", "exp_src_c"}, DbOracle, -1, true, kOracleConnection,
         kExportsKeys.Key(7)},
        {"one Oracle table", {"exp_src_c"}, -1, DbOracle, true, kOracleConnection, kExportsKeys.Key(7)},
        {"no target: the repository's type", {"exp_src_d"}, -1, -2, true, 0, 0},
        {"'_' is no wildcard", {"exp_src_a"}, -1, DbSqlServer, true, kSqlServerConnection, kExportsKeys.Key(5)},
        {"no source tables", {}, -1, -1, false, 55, 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSourceTables(c.tables);
        // The repository's own type depends on the data source of the run, so the table holds -2
        // as a marker that is replaced here.
        const int expected = c.expectedDbType == -2 ? MetaDatabaseType : c.expectedDbType;
        EXPECT_EQ(meta.GetExportSourceDatabaseType(kExport), expected);
        // The starting values 55 and 66 show whether the keys were written. With no source tables
        // they stay; with two matching tables the call returns false but has still filled in the
        // keys.
        int connectKey = 55;
        int targetKey = 66;
        EXPECT_EQ(meta.GetExportSourceConnection(kExport, connectKey, targetKey, c.dbType), c.connectionFound);
        EXPECT_EQ(connectKey, c.connectKey);
        // A connection key of 0 means no target was found, so the target must be exactly 0 as well
        // and not one of several.
        if (c.targetKey != 0 || c.connectKey == 0) {
            EXPECT_EQ(targetKey, c.targetKey);
        } else {
            EXPECT_TRUE(targetKey == kExportsKeys.Key(5) || targetKey == kExportsKeys.Key(6)) << targetKey;
        }
    }
}

// The tests are repeated for each configured data source, and the name function puts the source
// into the test name, so a failure shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Databases, ExportsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
