// The executor's two lookups by name, on real repositories.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/WideString.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/ProcedureLookup.h"
#include "Executor/RepositoryConnection.h"
#include "RepositoryKeyRanges.h"
#include "TestRepository.h"

namespace {

using VxlTest::TestDataSource;

// Each test calls LookupParameter or LookupObjectByName directly in the test process, over the
// connection that ConnectODBCDW opens from the global RunState. A second connection, db, writes
// and deletes the rows they read. SetUp must fill RunState before it connects, and a refused
// lookup is judged by its result together with the text in RunState.lastMessage. The object's key
// is written @71 in SQL and kLookupByNameKeys.Key(71) in code.
constexpr VxlTest::KeyRange kLookupByNameKeys = VxlTest::RepositoryKeys("LookupByNameTest");

class LookupByNameTest : public ::testing::TestWithParam<TestDataSource> {
protected:
    void SetUp() override {
        db = std::make_unique<VxlTest::DirectConnection>(GetParam(), kLookupByNameKeys);
        // Rows left by a run that was broken off would otherwise stand beside the ones inserted
        // next.
        Cleanup();
        db->Execute("INSERT INTO dss_parameter VALUES ('lookup_region', 'North')");
        // The two names differ only in case, so a lookup that ignores case finds both rows.
        db->Execute("INSERT INTO dss_parameter VALUES ('LOOKUP_REGION', 'South')");
        // The doubled quote stores the name O'Neil Loads, which the tests look up in small
        // letters.
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@71, 'O''Neil Loads', 8)");
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_schema, lt_tablespace) VALUES (@71, 'stage', NULL)");
        RunState.dataSourceName = Orlevant::Utf16ToUtf8(GetParam().dsn);
        RunState.user = Orlevant::Utf16ToUtf8(GetParam().user);
        RunState.password = Orlevant::Utf16ToUtf8(GetParam().password);
        RunState.schema = "";
        RunState.architecture = 1;
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(ConnectODBCDW()) << RunState.lastMessage.str();
    }

    void TearDown() override {
        DisconnectODBCDW();
        // RunState outlives the test, so what this connection left in it is dropped before the
        // next data source is used.
        RunState.targetOperations.reset();
        RunState.meta.reset();
        Cleanup();
    }

    void Cleanup() {
        // PostgreSQL's LIKE heeds case, hence both patterns. They also take the lookup_wide and
        // lookup_nul rows that single tests add.
        db->Execute("DELETE FROM dss_parameter WHERE dss_parameter_name LIKE '%lookup%' OR "
                    "dss_parameter_name LIKE '%LOOKUP%'");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @71");
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key = @71");
    }

    std::unique_ptr<VxlTest::DirectConnection> db;
};

}  // namespace

TEST_P(LookupByNameTest, ParameterValueOfTheLastRow) {
    CString value = "stale";
    LookupParameter("Lookup_Region", value);
    // Either row may come last, so both values are right; only the stale one is wrong.
    EXPECT_TRUE(value == "North" || value == "South") << value.str();
    // The quote in the name must not break the statement, and a name without a row must clear the
    // value found before.
    LookupParameter("it's missing", value);
    EXPECT_EQ(value, "");
}

TEST_P(LookupByNameTest, ObjectByNameWithItsLoadTableSettings) {
    ObjectNameRecord record;
    record.name = "o'neil loads";
    ASSERT_TRUE(LookupObjectByName(record)) << RunState.lastMessage.str();
    EXPECT_EQ(record.objectType, static_cast<int>(Orlevant::ObjectType::LoadTable));
    EXPECT_EQ(record.objectKey, kLookupByNameKeys.Key(71));
    EXPECT_EQ(record.schema, "stage");
    // The NULL tablespace is read as an empty text.
    EXPECT_EQ(record.tablespace, "");
    ObjectNameRecord missing;
    missing.name = "nobody";
    EXPECT_FALSE(LookupObjectByName(missing));
}

// A value its column holds is read whole, counted in characters rather than bytes.
TEST_P(LookupByNameTest, AParameterValueAsLongAsItsColumnIsReadWhole) {
    std::string wide;
    for (int i = 0; i < 4000; ++i) {
        // This is one character in two UTF-8 bytes, so the value has 4000 characters in 8000
        // bytes; a limit of 4000 bytes would cut it to 2000 characters.
        wide += "\xC3\xA9";
    }
    db->Execute("INSERT INTO dss_parameter VALUES ('lookup_wide', '" + wide + "')");
    CString value;
    LookupParameter("lookup_wide", value);
    EXPECT_EQ(value.str(), wide);
}

// A schema stored longer than its field is refused, not handed on cut. Only SQLite stores one.
TEST_P(LookupByNameTest, ALoadTableSchemaLongerThanItsFieldIsRefused) {
    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        GTEST_SKIP() << "PostgreSQL stores no schema longer than its column";
    }
    // 65 characters are one more than the 64 that the message allows.
    db->Execute("UPDATE vx_load_tab SET lt_schema = '" + std::string(65, 's') + "' WHERE lt_obj_key = @71");
    ObjectNameRecord record;
    record.name = "o'neil loads";
    EXPECT_FALSE(LookupObjectByName(record)) << record.schema.str();
    EXPECT_NE(RunState.lastMessage.str().find("Schema of load table " + std::to_string(kLookupByNameKeys.Key(71)) +
                                              " is too long; maximum allowed length is 64."),
              std::string::npos)
        << RunState.lastMessage.str();
}

// A parameter value or a load table's schema holding a NUL, at which the SQLite
// driver hands it on cut, is refused instead of used cut. Only SQLite stores one.
TEST_P(LookupByNameTest, AValueHoldingANulIsRefused) {
    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    db->Execute("INSERT INTO dss_parameter VALUES ('lookup_nul', 'North' || char(0) || 'South')");
    CString value = "stale";
    LookupParameter("lookup_nul", value);
    // Neither the stale value nor the cut "North", which looks like a good value, may come back.
    EXPECT_EQ(value, "");
    EXPECT_NE(RunState.lastMessage.str().find("The value of dss_parameter_value in row 1 holds a NUL character"),
              std::string::npos)
        << RunState.lastMessage.str();

    // Cut at the NUL this would read "stage", the very schema SetUp stores, so only the refusal
    // and its message reveal the fault.
    db->Execute("UPDATE vx_load_tab SET lt_schema = 'stage' || char(0) || 'old' WHERE lt_obj_key = @71");
    ObjectNameRecord record;
    record.name = "o'neil loads";
    EXPECT_FALSE(LookupObjectByName(record)) << record.schema.str();
    EXPECT_NE(RunState.lastMessage.str().find("The value of lt_schema in row 1 holds a NUL character"),
              std::string::npos)
        << RunState.lastMessage.str();
}

INSTANTIATE_TEST_SUITE_P(Databases, LookupByNameTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });
