// Object names by key and short names in use, read from the test repositories.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::ObjectMetadataTest;

constexpr VxlTest::KeyRange kObjectQueriesKeys = VxlTest::RepositoryKeys("ObjectQueriesTest");

class ObjectQueriesTest : public ObjectMetadataTest {
protected:
    ObjectQueriesTest() : ObjectMetadataTest(kObjectQueriesKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(@21, 'DIM_CUST', 6), (@22, 'DIM_CUST2', 6), (@23, 'DIM_OB', 6), (@24, '', 6)");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_short_name, dt_table_name) VALUES "
                    "(@21, 'vxt7cust', 'DIM_CUST'), (@22, ' VXT7Cust  ', 'DIM_CUST2'), "
                    "(@23, 'vxt7o''b', 'DIM_OB'), (@24, NULL, NULL)");
    }
};

TEST_P(ObjectQueriesTest, NameByKey) {
    CString name = "kept";
    EXPECT_FALSE(meta.GetObjectNameByKey(0, name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(meta.GetObjectNameByKey(kObjectQueriesKeys.Key(99), name));  // no such object
    EXPECT_EQ(name, "kept");
    ASSERT_TRUE(meta.GetObjectNameByKey(kObjectQueriesKeys.Key(21), name)) << meta.lastError.str();
    EXPECT_EQ(name, "DIM_CUST");
    EXPECT_FALSE(meta.GetObjectNameByKey(kObjectQueriesKeys.Key(24), name));  // found, but without a name
    EXPECT_EQ(name, "");
}

TEST_P(ObjectQueriesTest, ShortNamesMatchWithoutCaseAndEdgeBlanks) {
    const int dimension = static_cast<int>(Orlevant::ObjectType::Dimension);
    for (const int repositoryType : {DbTeradata, DbOther}) {
        if (repositoryType == DbTeradata && !IsPostgreSql()) {
            continue;  // TRIM(BOTH FROM ...) is not known to SQLite
        }
        MetaDatabaseType = repositoryType;
        int key = 0;
        CString table = "dim_cust";  // the object itself does not count
        ASSERT_TRUE(meta.FindObjectByShortName(" vxt7CUST", dimension, &table, &key))
            << repositoryType << ": " << meta.lastError.str();
        EXPECT_EQ(key, kObjectQueriesKeys.Key(22)) << repositoryType;
        EXPECT_EQ(table, "DIM_CUST2") << repositoryType;

        key = 0;
        EXPECT_TRUE(meta.FindObjectByShortName("VXT7O'B", dimension, nullptr, &key)) << meta.lastError.str();
        EXPECT_EQ(key, kObjectQueriesKeys.Key(23)) << repositoryType;

        table = "DIM_OB";
        EXPECT_FALSE(meta.FindObjectByShortName("vxt7o'b", dimension, &table, nullptr)) << repositoryType;
        EXPECT_FALSE(meta.FindObjectByShortName("vxt7none' OR 'a'='a", dimension, nullptr, nullptr)) << repositoryType;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ObjectQueriesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
