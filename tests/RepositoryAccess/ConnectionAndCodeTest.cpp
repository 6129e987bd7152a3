// Reading connections and procedure code from a real repository.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "_COMMON/VxlConnection.h"

namespace {

// Offsets up to 6 are connections, 101 and 102 are targets, and 201 is a procedure; 299 stays
// without rows.
constexpr VxlTest::KeyRange kConnectionAndCodeKeys = VxlTest::RepositoryKeys("ConnectionAndCodeTest");

// Stores two connections, two targets and one procedure before a test and reads them back through
// meta. One test adds connections of its own under the keys that Cleanup also covers.
class ConnectionAndCodeTest : public VxlTest::RepositorySuite {
protected:
    ConnectionAndCodeTest() : RepositorySuite(kConnectionAndCodeKeys) {}

    void Arrange() override {
        // This row has database type 0 and the DataWarehouse attribute, the two things the default
        // lookup depends on. The 015 before the notes is the length of "keep FULLLOG on".
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_odbc_source, dc_extract_userid, "
                    "dc_extract_pwd, dc_work_dir, dc_db_type_ind, dc_attributes, dc_telnet_attributes) VALUES "
                    "(@1, 'Warehouse Conn', 'O', 'WarehouseDsn', 'etl', 'secret', '/work', 0, "
                    "'DataWarehouse;Notes~=015;keep FULLLOG on;', 'host1;SSHPATH~=/usr/bin/ssh;')");
        // The doubled quote is SQL notation; the stored name is O'Hare.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind) VALUES "
                    "(@2, 'O''Hare', 'M', 2)");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@101, @1, 't1')");
        db->Execute("INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@102, @1, 't2')");
        db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (@201, 2, 'second')");
        db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (@201, 1, 'first\r\n')");
        db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (@201, 3, '')");
        // One stored line may itself hold line breaks: here a bare LF inside and a bare CR at the
        // end.
        db->Execute("INSERT INTO vx_pro_line (pl_obj_key, pl_line_no, pl_line) VALUES (@201, 4, 'a\nb\r')");
    }

    void Cleanup() override {
        // The range reaches to @6 because the test of the host connections inserts @3 to @6. A new
        // connection key beyond it needs a wider range here.
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @1 AND @6");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key IN (@101, @102)");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key = @201");
    }

    CVxlMetaCom meta;
};

}  // namespace

TEST_P(ConnectionAndCodeTest, ReadsTheDataWarehouseConnectionWithItsParts) {
    structVxlConnection connection;  // key 0 and no name: the data warehouse's own
    ASSERT_TRUE(meta.GetConnection(connection, false)) << meta.lastError.str();
    EXPECT_EQ(connection.connectKey, kConnectionAndCodeKeys.Key(1));
    EXPECT_EQ(connection.name, "Warehouse Conn");
    EXPECT_EQ(connection.connectType, 2);
    EXPECT_EQ(connection.dbType, DbTeradata);  // stored 0: the repository's type
    EXPECT_EQ(connection.odbcSource, "WarehouseDsn");
    EXPECT_EQ(connection.credentials.connectUser, "etl");
    EXPECT_EQ(connection.credentials.connectPassword, "secret");
    EXPECT_TRUE(connection.attributes.dataWarehouse);
    // The notes of this connection contain the word FULLLOG within other text, and level 9 is
    // expected for it.
    EXPECT_EQ(meta.GetConnectionLogLevel(connection), 9);
    // The first telnet item has no key; it is the text before the first semicolon.
    EXPECT_EQ(connection.telnet.firstItem, "host1");
    EXPECT_EQ(connection.telnet.sshPath, "/usr/bin/ssh");
    // Both target rows point to this connection through dt_connect_key. The keys form a set, so
    // their order in the database does not matter.
    EXPECT_EQ(connection.targetKeys, (std::set<int>{kConnectionAndCodeKeys.Key(101), kConnectionAndCodeKeys.Key(102)}));
}

TEST_P(ConnectionAndCodeTest, ByNameWithAQuoteAndAnalysisServerType) {
    structVxlConnection connection;
    // The name is found regardless of letter case, and the quote in it must not end the SQL text.
    // Afterwards the member holds the stored spelling.
    connection.name = "o'hare";
    ASSERT_TRUE(meta.GetConnection(connection, false)) << meta.lastError.str();
    EXPECT_EQ(connection.name, "O'Hare");
    EXPECT_EQ(connection.dbTypeInd, DbMultidimensional);
    EXPECT_EQ(connection.dbType, DbMultidimensional);
    // No target row points to this connection, which gives an empty set and no error.
    EXPECT_TRUE(connection.targetKeys.empty());

    structVxlConnection missing;
    missing.name = "nobody's";
    EXPECT_FALSE(meta.GetConnection(missing, true));
    // The name is changed even though nothing was found: it comes back in upper case.
    EXPECT_EQ(missing.name, "NOBODY'S");
    EXPECT_EQ(meta.lastError, "The specified connection could not be found.");
}

TEST_P(ConnectionAndCodeTest, HostConnectionsActAsOtherAndOnlyTeradataConnectsWithTheWallet) {
    // The wallet is chosen, but only Teradata can use it.
    const char* const walletChosen = "DefODBCUser~= 2;TDWalletUser~=  2;wu;TDWalletStr~=  2;ws;";
    // Each case pairs what is stored with what GetConnection makes of it. All four rows store the
    // wallet choice 2, but the three host types become DbOther and fall back to 1 with the stored
    // user and password. Only the last row stays Teradata and takes user and password from the
    // wallet entries.
    const struct {
        int key;
        const char* type;
        int storedDbType;
        int effectiveDbType;
        int defOdbcUser;
        const char* connectUser;
        const char* connectPassword;
    } cases[] = {
        {kConnectionAndCodeKeys.Key(3), "U", DbSqlServer, DbOther, 1, "etl", "pw"},  // UNIX/Linux
        {kConnectionAndCodeKeys.Key(4), "W", DbSqlServer, DbOther, 1, "etl", "pw"},  // Windows
        // Hadoop: no longer Teradata, so no wallet
        {kConnectionAndCodeKeys.Key(5), "H", DbTeradata, DbOther, 1, "etl", "pw"},
        {kConnectionAndCodeKeys.Key(6), "O", DbTeradata, DbTeradata, 2, "wu", "$tdwallet(ws)"},
    };
    for (const auto& c : cases) {
        const std::string key = std::to_string(c.key);
        // The real key is written into the statement as a number, since it varies with the case
        // and is no fixed @ offset.
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type, dc_db_type_ind, dc_extract_userid, "
                    "dc_extract_pwd, dc_authentication) VALUES (" + key + ", 'Conn " + key + "', '" + c.type + "', " +
                    std::to_string(c.storedDbType) + ", 'etl', 'pw', '" + walletChosen + "')");
        structVxlConnection connection;
        connection.connectKey = c.key;
        ASSERT_TRUE(meta.GetConnection(connection, false)) << meta.lastError.str();
        // dbTypeInd keeps the type as stored, while dbType is the one the connection acts as. For
        // the Hadoop row these are DbTeradata and DbOther.
        EXPECT_EQ(connection.dbTypeInd, c.storedDbType) << c.key;
        EXPECT_EQ(connection.dbType, c.effectiveDbType) << c.key;
        EXPECT_EQ(connection.credentials.defOdbcUser, c.defOdbcUser) << c.key;
        EXPECT_EQ(connection.credentials.connectUser, CString(c.connectUser)) << c.key;
        // The wallet string ws is not the password itself but is wrapped as $tdwallet(ws).
        EXPECT_EQ(connection.credentials.connectPassword, CString(c.connectPassword)) << c.key;
    }
}

TEST_P(ConnectionAndCodeTest, ProcedureLinesEndInOneCrLf) {
    std::vector<CString> lines;
    ASSERT_TRUE(meta.GetVxlProcedureCode(kConnectionAndCodeKeys.Key(201), lines)) << meta.lastError.str();
    const std::vector<CString> expected = {"first\r\n", "second\r\n", "", "a\r\nb\r\n"};
    EXPECT_EQ(lines, expected);
    // This overload joins the lines as they are, so the empty third line leaves no trace in the
    // text.
    EXPECT_EQ(meta.GetVxlProcedureCode(kConnectionAndCodeKeys.Key(201)), "first\r\nsecond\r\na\r\nb\r\n");
    // A key without rows is no failure. The vector still holds the four lines of the earlier call,
    // so the read has to empty it.
    EXPECT_TRUE(meta.GetVxlProcedureCode(kConnectionAndCodeKeys.Key(299), lines));
    EXPECT_TRUE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionAndCodeTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });
