// Storage read-back of the ParAccel and Greenplum forms on PostgreSQL, and driver keyword lists on both databases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace {

// The keys this test may use in the repository, given under the test's own name; the connection
// and the unknown key below are both taken from this range.
constexpr VxlTest::KeyRange kStorageOnDatabasesKeys = VxlTest::RepositoryKeys("StorageOnDatabasesTest");

constexpr int kStorageOnDatabasesConnection = kStorageOnDatabasesKeys.Key(10);

class StorageOnDatabasesTest : public VxlTest::RealTargetTest {
protected:
    StorageOnDatabasesTest() : RealTargetTest(kStorageOnDatabasesKeys, kStorageOnDatabasesConnection) {}

    // Creates the table in the real target. The bare name has no schema, so PostgreSQL puts it in
    // the current one, and Cleanup removes it with IF EXISTS so that a table never created is no
    // error.
    void Arrange() override {
        db->Execute("CREATE TABLE vxl_t78 (a integer, b varchar(10))");
    }

    void Cleanup() override {
        db->Execute("DROP TABLE IF EXISTS vxl_t78");
    }

    // dbType is the type the operations are told, not the type of the server: ParAccel and
    // Greenplum forms run here against another database. An empty schema leaves the qualified name
    // without a dot.
    static structVxlObject Table(int dbType, const char* name, const char* schema) {
        structVxlObject object;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kStorageOnDatabasesConnection;
        object.effectiveDbType = dbType;
        object.dbType = dbType;
        object.typeName = "Fact Table";
        object.name = name;
        object.schema = schema;
        object.qualifiedName = *schema == '\0' ? CString(name) : CString(schema) + "." + name;
        object.terminator = ";";
        // A value that no catalog here gives, so a test can tell a tablespace that was read, even
        // as empty, from one left alone.
        object.tablespace = "metadata_ts";
        return object;
    }
};

// These read the PostgreSQL catalog, so they run on PostgreSQL alone.
using StorageOnDatabasesOnPostgreSqlTest = StorageOnDatabasesTest;

TEST_P(StorageOnDatabasesOnPostgreSqlTest, ParAccelTableInTheDefaultTablespace) {
    // An empty schema means the current one. Both the name and "PUBLIC" are in capitals while the
    // table was created in lower case, so the lookup has to match without regard to case.
    for (const char* schema : {"", "PUBLIC"}) {
        SCOPED_TRACE(schema);
        structVxlObject table = Table(DbParAccel, "VXL_T78", schema);
        structVxlStorage storage;
        // Filled beforehand to show that the ParAccel form clears both fields.
        storage.distributionKind = "Hash";
        storage.distributionColumns = "a";
        ASSERT_TRUE(operations->GetTargetTableStorage(table, storage)) << operations->lastError.str();
        EXPECT_TRUE(storage.loaded);
        // The default tablespace has no row of its own and reads as empty.
        EXPECT_EQ(std::string(table.tablespace), "");
        EXPECT_EQ(std::string(storage.distributionKind), "");
        EXPECT_EQ(std::string(storage.distributionColumns), "");
    }
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(StorageOnDatabasesOnPostgreSqlTest, MissingTablesAreReportedEvenWhenTheNameIsAnInjection) {
    // The second name would close the literal and make the condition true if it were put in raw.
    // It has to count as a plain name that no table has, so both give the same message.
    for (const char* name : {"vxl_t78_missing", "x') OR ('1' = '1"}) {
        SCOPED_TRACE(name);
        view.calls.clear();
        structVxlObject table = Table(DbParAccel, name, "public");
        structVxlStorage storage;
        EXPECT_FALSE(operations->GetTargetTableStorage(table, storage));
        EXPECT_FALSE(storage.loaded);
        // A failed read leaves the tablespace from the metadata in place.
        EXPECT_EQ(std::string(table.tablespace), "metadata_ts");
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"),
                  std::vector<std::string>{"Attempt to fetch Object ID has failed for Fact Table public." +
                                           std::string(name) + ".\n "});
    }
}

// PostgreSQL has no distribution policy: Greenplum's third query fails after the
// tablespace has been read.
TEST_P(StorageOnDatabasesOnPostgreSqlTest, GreenplumFormStopsAtTheDistributionPolicy) {
    structVxlObject table = Table(DbGreenplum, "vxl_t78", "public");
    structVxlStorage storage;
    EXPECT_FALSE(operations->GetTargetTableStorage(table, storage));
    EXPECT_FALSE(storage.loaded);
    EXPECT_EQ(std::string(table.tablespace), "");
    const std::vector<std::string> errors = view.CallsOf("ShowErrorMessage");
    ASSERT_EQ(errors.size(), 1u);
    // Compares just the beginning, because the rest is the server's own error text. rfind with
    // position 0 gives 0 when the text starts this way.
    EXPECT_EQ(errors[0].rfind("Attempt to Get Distribution Info has failed for Fact Table public.vxl_t78 has failed.\n ",
                              0),
              0u)
        << errors[0];
    // The pool still serves the connection afterwards.
    structVxlObject parAccel = Table(DbParAccel, "vxl_t78", "public");
    EXPECT_TRUE(operations->GetTargetTableStorage(parAccel, storage)) << operations->lastError.str();
}

TEST_P(StorageOnDatabasesTest, KeywordListIsAQuotedInList) {
    CString keywords;
    // A driver may report no keywords; then the call gives false, the list must be empty, and the
    // format has nothing to check.
    if (!operations->GetTargetKeywordList(kStorageOnDatabasesConnection, keywords)) {
        EXPECT_TRUE(keywords.IsEmpty());
        return;
    }
    const std::string list(keywords);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front(), '\'');
    EXPECT_EQ(list.back(), '\'');
    // Every comma separates two quoted keywords, and nothing is lower case.
    for (std::size_t comma = list.find(','); comma != std::string::npos; comma = list.find(',', comma + 1)) {
        // The three characters around a comma must be quote, comma, quote. The walk resumes one
        // place after each comma, so it ends when none is left.
        EXPECT_EQ(list.substr(comma - 1, 3), "','") << list;
    }
    for (const char c : list) {
        EXPECT_FALSE(c >= 'a' && c <= 'z') << list;
    }
}

TEST_P(StorageOnDatabasesTest, KeywordListNeedsAConnection) {
    CString keywords = "";
    // Key 99 belongs to the range but no connection is set up under it here.
    EXPECT_FALSE(operations->GetTargetKeywordList(kStorageOnDatabasesKeys.Key(99), keywords));
    EXPECT_TRUE(keywords.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, StorageOnDatabasesTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
// The alias names the same fixture under a second suite name, which lets its tests have a
// different set of sources than the tests above.
INSTANTIATE_TEST_SUITE_P(PostgreSql, StorageOnDatabasesOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
