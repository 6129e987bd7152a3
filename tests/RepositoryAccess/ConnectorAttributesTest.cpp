// Hadoop connection pairs, their typed settings, connector names and the shared secret in a real repository.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "RepositoryAccess/ConnectorAttributes.h"

namespace {

using VxlTest::TestDatabase;

// Checks the settings that CVxlMetaCom keeps for a Hadoop connection as one text of name and value
// pairs, each part closed by the marker [VXH], in the type 'B' row of vx_table_attributes. Tests
// write and read that text directly with SQL on one side and through the typed getters and setters
// on the other, so both the parsing and the exact stored form are pinned. Two further tests cover
// the process-wide table of connector names and the shared secret, which sits in a type 'Z' row
// under key 0.
constexpr VxlTest::KeyRange kConnectorAttributesKeys = VxlTest::RepositoryKeys("ConnectorAttributesTest");

// The SQL texts write the same key as @1, so the two must stay in step for the helpers and the
// calls on meta to reach the same row.
constexpr int kConnectorAttributesConnection = kConnectorAttributesKeys.Key(1);

class ConnectorAttributesTest : public VxlTest::RepositorySuite {
protected:
    ConnectorAttributesTest() : RepositorySuite(kConnectorAttributesKeys) {}


    // Tests also call this between cases, because StorePairs inserts a new row instead of
    // replacing one. The secret's row has key 0, outside the suite's own keys, so it is named here
    // by its type.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_attributes WHERE (ta_obj_key = @1 AND ta_type = 'B') "
                    "OR (ta_obj_key = 0 AND ta_type = 'Z')");
    }
    // The text is placed between SQL quotes as it is, so a caller would have to double an
    // apostrophe in it.
    void StorePairs(const std::string& text) {
        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (@1, 'B', '" + text +
                    "')");
    }
    // The substitute text keeps a missing value apart from a stored empty text.
    std::string StoredPairs() {
        return db->Scalar("SELECT ta_text_1 FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'B'")
            .value_or("<NULL>");
    }

    CVxlMetaCom meta;
};

TEST_P(ConnectorAttributesTest, StoredPairTextsReadAsTheirPairsOrFailWithAReason) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no row
        bool result;
        HadoopAttributeMap pairs;
        const char* error;  // nullptr: as before the read
    };
    // A missing row is a success without pairs, while a row with an empty text is a failure. In
    // the missing terminator case a[VXH]1[VXH] is a complete pair, but the value 2 of b is never
    // closed: the read fails and still hands back a=1.
    const std::vector<Case> cases = {
        {"no row", nullptr, true, {}, nullptr},
        {"two pairs", "a[VXH]1[VXH]b[VXH][VXH]", true, {{"a", "1"}, {"b", ""}}, ""},
        {"later pair replaces", "a[VXH]1[VXH]a[VXH]2[VXH]", true, {{"a", "2"}}, ""},
        {"empty text", "", false, {}, "Empty Hadoop connection attributes"},
        {"missing terminator", "a[VXH]1[VXH]b[VXH]2", false, {{"a", "1"}},
         "Malformed Hadoop connection attributes; missing terminator following b'"},
        {"trailing text", "a[VXH]1[VXH]tail", false, {{"a", "1"}},
         "Malformed Hadoop connection attributes; text follows the last complete pair"},
        {"no marker", "plain", false, {}, "Malformed Hadoop connection attributes; text follows the last complete pair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cleanup();
        if (c.stored != nullptr) {
            StorePairs(c.stored);
        }
        HadoopAttributeMap attributes;
        // The error text is static and outlives a call. The case without a row expects it
        // unchanged, so its value has to be taken before the read.
        const CString before = CVxlMetaCom::GetHadoopAttributeError();
        EXPECT_EQ(meta.ReadHadoopAttributes(kConnectorAttributesConnection, attributes), c.result);
        // This holds for failing reads too: the pairs completed before the malformed part are in
        // the map.
        EXPECT_TRUE(attributes == c.pairs);
        EXPECT_EQ(CVxlMetaCom::GetHadoopAttributeError(), c.error == nullptr ? before : CString(c.error));
    }
}

TEST_P(ConnectorAttributesTest, EachGroupOfSettingsKeepsTheOthers) {
    // Without a row, the QRA members keep what the caller put there.
    structVxlQraConnectionSettings qra{"keep-host", "keep-port", "keep-context", "keep-dir"};
    ASSERT_TRUE(meta.GetQraConnectionSettings(kConnectorAttributesConnection, qra))
        << CVxlMetaCom::GetHadoopAttributeError().str();
    EXPECT_EQ(qra.host, "keep-host");

    // The members are, in order, omitDriver, connectionManager, qualifyTable and exportColumns, as
    // the reads further down show.
    const structVxlSqoopSettings sqoop{1, "org.Manager", 0, 1};
    ASSERT_TRUE(meta.SetSqoopSettings(kConnectorAttributesConnection, sqoop))
        << CVxlMetaCom::GetHadoopAttributeError().str();
    // Each setter replaces only its own pairs within the one shared text. The Sqoop pairs written
    // first must therefore survive all the setters that follow.
    ASSERT_TRUE(meta.SetQraConnectionSettings(kConnectorAttributesConnection, {"qra.host", "8443", "/qra", "/data"}))
        << CVxlMetaCom::GetHadoopAttributeError().str();
    ASSERT_TRUE(meta.SetOracleConnectorPaths(kConnectorAttributesConnection, "/admin", "/auth"));
    ASSERT_TRUE(meta.SetOracleLogPath(kConnectorAttributesConnection, "/log"));
    ASSERT_TRUE(meta.SetOracleConnectorObjects(kConnectorAttributesConnection, "BIN", "DATA", "LOG"));
    // The pairs are stored sorted by name, not in the order of the calls: Sqoop was set first and
    // comes last. Comparing the whole text also catches a pair that is lost, doubled or left
    // behind.
    EXPECT_EQ(StoredPairs(),
              "CP_ORA_AdminPath[VXH]/admin[VXH]CP_ORA_AuthPath[VXH]/auth[VXH]CP_ORA_BinObj[VXH]BIN[VXH]"
              "CP_ORA_DataObj[VXH]DATA[VXH]CP_ORA_LogObj[VXH]LOG[VXH]CP_ORA_LogPath[VXH]/log[VXH]"
              "CP_QRA_Context[VXH]/qra[VXH]CP_QRA_Host[VXH]qra.host[VXH]CP_QRA_Port[VXH]8443[VXH]"
              "CP_QRA_SqoopBaseTargetDir[VXH]/data[VXH]CP_Sqoop_ConnMgr[VXH]org.Manager[VXH]"
              "CP_Sqoop_ExportColumns[VXH]1[VXH]CP_Sqoop_OmitDriver[VXH]1[VXH]CP_Sqoop_QualifyTable[VXH]0[VXH]");

    // Every member starts with a value different from the stored one, so a member the getter skips
    // fails its expectation.
    structVxlSqoopSettings readSqoop{0, "", 1, 0};
    ASSERT_TRUE(meta.GetSqoopSettings(kConnectorAttributesConnection, readSqoop));
    EXPECT_EQ(readSqoop.omitDriver, 1);
    EXPECT_EQ(readSqoop.connectionManager, "org.Manager");
    EXPECT_EQ(readSqoop.qualifyTable, 0);
    EXPECT_EQ(readSqoop.exportColumns, 1);
    ASSERT_TRUE(meta.GetQraConnectionSettings(kConnectorAttributesConnection, qra));
    EXPECT_EQ(qra.port, "8443");
    EXPECT_EQ(qra.sqoopBaseTargetDir, "/data");
    // An output that a getter leaves alone would show up as an x in the joined text below.
    CString admin = "x", auth = "x", log = "x", bin = "x", data = "x", logObject = "x";
    ASSERT_TRUE(meta.GetOracleConnectorPaths(kConnectorAttributesConnection, admin, auth));
    ASSERT_TRUE(meta.GetOracleLogPath(kConnectorAttributesConnection, log));
    ASSERT_TRUE(meta.GetOracleConnectorObjects(kConnectorAttributesConnection, bin, data, logObject));
    EXPECT_EQ(admin + auth + log + bin + data + logObject, "/admin/auth/logBINDATALOG");

    // A stored "true" is not "1".
    Cleanup();
    StorePairs("CP_Sqoop_OmitDriver[VXH]true[VXH]");
    // Set to 1 beforehand so that the 0 expected below can only come from the read.
    readSqoop.omitDriver = 1;
    ASSERT_TRUE(meta.GetSqoopSettings(kConnectorAttributesConnection, readSqoop));
    EXPECT_EQ(readSqoop.omitDriver, 0);
    // Oracle outputs of absent pairs become empty.
    ASSERT_TRUE(meta.GetOracleConnectorPaths(kConnectorAttributesConnection, admin, auth));
    // The variable held /admin from the earlier read, so being empty shows that the getter cleared
    // it. The row exists here and only lacks the Oracle pairs.
    EXPECT_TRUE(admin.IsEmpty());
}

TEST_P(ConnectorAttributesTest, PairsThatWouldNotReadBackAreRefused) {
    // This row must come through every refused write unchanged, which shows that nothing is
    // written before the check.
    StorePairs("CP_QRA_Host[VXH]kept[VXH]");
    struct Case {
        const char* name;
        structVxlQraConnectionSettings settings;
        const char* error;
    };
    // Stored as it is, the value a[VXH]b would read back as the value a followed by the start of a
    // pair named b. In the second case the host alone has 4000 characters, so its name and markers
    // push the text past the limit.
    const std::vector<Case> cases = {
        {"value holding the marker", {"a[VXH]b", "1", "", ""}, "[VXH]"},
        {"name-value text past its column", {CString('h', 4000), "1", "", ""}, "4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(meta.SetQraConnectionSettings(kConnectorAttributesConnection, c.settings));
        // Find gives -1 when the text is absent, so 0 or more means that the message contains it.
        EXPECT_GE(CVxlMetaCom::GetHadoopAttributeError().Find(c.error), 0)
            << CVxlMetaCom::GetHadoopAttributeError().str();
        EXPECT_EQ(StoredPairs(), "CP_QRA_Host[VXH]kept[VXH]");
    }
}

TEST_P(ConnectorAttributesTest, NoSetterWritesOverPairsItCannotRead) {
    // The setters take different arguments, so each is wrapped in a call without any; this lets
    // the loop run all five over both unreadable texts.
    const std::vector<std::pair<const char*, std::function<bool()>>> setters = {
        {"QRA", [&] { return meta.SetQraConnectionSettings(kConnectorAttributesConnection, {"h", "1", "", ""}); }},
        {"Oracle paths",
         [&] { return meta.SetOracleConnectorPaths(kConnectorAttributesConnection, "/admin", "/auth"); }},
        {"Oracle log path", [&] { return meta.SetOracleLogPath(kConnectorAttributesConnection, "/log"); }},
        {"Oracle objects",
         [&] { return meta.SetOracleConnectorObjects(kConnectorAttributesConnection, "BIN", "DATA", "LOG"); }},
        {"Sqoop", [&] { return meta.SetSqoopSettings(kConnectorAttributesConnection, {1, "org.Manager", 0, 1}); }},
    };
    struct Stored {
        const char* text;
        const char* error;
    };
    const Stored unreadable[] = {
        // The Sqoop pair lost its terminator: writing back what was parsed would lose it.
        {"CP_QRA_Host[VXH]qra.host[VXH]CP_Sqoop_ConnMgr[VXH]org.Manager",
         "Malformed Hadoop connection attributes; missing terminator following CP_Sqoop_ConnMgr'"},
        {"CP_QRA_Host[VXH]qra.host[VXH]tail",
         "Malformed Hadoop connection attributes; text follows the last complete pair"},
    };
    for (const Stored& stored : unreadable) {
        for (const auto& [name, set] : setters) {
            SCOPED_TRACE(std::string(name) + " over " + stored.text);
            Cleanup();
            StorePairs(stored.text);
            // A setter is refused even when the damaged pair is not one of its own: setting the
            // Oracle log path fails over a broken Sqoop pair, because the whole text would be
            // written back.
            EXPECT_FALSE(set());
            EXPECT_EQ(CVxlMetaCom::GetHadoopAttributeError(), stored.error);
            EXPECT_EQ(StoredPairs(), stored.text);
        }
    }
}

TEST(HadoopConnectorNamesTest, CodesAndDisplayNamesAfterInitialisation) {
    // The names are process-wide; this is the only test that fills them.
    CString text = "untouched";
    // This lookup has to come before the initialisation, since the names stay filled for the rest
    // of the process. A failed lookup leaves the output as it was.
    EXPECT_FALSE(CVxlMetaCom::GetHadoopConnectorDisplayName("Oracle_OLH", text));
    EXPECT_EQ(text, "untouched");
    CVxlMetaCom::InitializeHadoopConnectorNames();
    // The second call checks that repeating the initialisation does no harm to the lookups below.
    CVxlMetaCom::InitializeHadoopConnectorNames();
    const std::vector<std::pair<const char*, const char*>> names = {
        {"NoConnector", "No Connector (Native SSH)"},
        {"Oracle_OSCH", "Oracle SQL Connector for HDFS"},
        {"Oracle_OLH", "Oracle Loader for Hadoop"},
    };
    for (const auto& [code, displayName] : names) {
        CString readName, readCode;
        EXPECT_TRUE(CVxlMetaCom::GetHadoopConnectorDisplayName(code, readName));
        EXPECT_EQ(readName, displayName);
        EXPECT_TRUE(CVxlMetaCom::GetHadoopConnectorCode(displayName, readCode));
        EXPECT_EQ(readCode, code);
    }
    // The display name is matched with its case: the same words in lower case are not found.
    EXPECT_FALSE(CVxlMetaCom::GetHadoopConnectorCode("oracle loader for hadoop", text));
}

TEST_P(ConnectorAttributesTest, SharedSecretIsReadWithoutShowingIt) {
    // Starting at -1 makes the later 0 recognisable as the result of reading a NULL.
    std::int32_t id = -1;
    CString secret = "before";
    EXPECT_FALSE(meta.GetLatestSharedSecret(id, secret));
    EXPECT_EQ(meta.lastError, "No shared secret found");

    // The doubled apostrophe is SQL quoting; the stored secret is s3cr'et, with one.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (0, 'Z', 's3cr''et')");
    ASSERT_TRUE(meta.GetLatestSharedSecret(id, secret)) << meta.lastError.str();
    EXPECT_EQ(id, 0);  // a NULL id
    EXPECT_EQ(secret, "s3cr'et");
    // The message of the failed read above must be gone after a successful one.
    EXPECT_TRUE(meta.lastError.IsEmpty());

    db->Execute("UPDATE vx_table_attributes SET ta_val_1 = 12 WHERE ta_obj_key = 0 AND ta_type = 'Z'");
    ASSERT_TRUE(meta.GetLatestSharedSecret(id, secret)) << meta.lastError.str();
    EXPECT_EQ(id, 12);

    if (!IsPostgreSql()) {
        // SQLite keeps a text longer than its declared column: it is refused, not cut,
        // and the message does not carry it.
        const std::string longSecret = "K" + std::string(4000, 'q');
        db->Execute("UPDATE vx_table_attributes SET ta_text_1 = '" + longSecret +
                    "' WHERE ta_obj_key = 0 AND ta_type = 'Z'");
        EXPECT_FALSE(meta.GetLatestSharedSecret(id, secret));
        // The variable still held the secret read before; a refused read empties it, so the caller
        // cannot go on with the old one.
        EXPECT_TRUE(secret.IsEmpty());
        EXPECT_EQ(meta.lastError, "The shared secret is too long; maximum allowed length is 4000.");
    }
}

// Each TEST_P above runs once for each configured data source, while the plain TEST for the
// connector names runs once.
INSTANTIATE_TEST_SUITE_P(BothDatabases, ConnectorAttributesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
