// Object names by key and short names in use, read from the test repositories.
#include <gtest/gtest.h>

#include "ObjectMetadataFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::ObjectMetadataTest;

constexpr int kDimension = 6;

class ObjectQueriesTest : public ObjectMetadataTest {
protected:
    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(7621, 'DIM_CUST', 6), (7622, 'DIM_CUST2', 6), (7623, 'DIM_OB', 6), (7624, '', 6)");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_short_name, dt_table_name) VALUES "
                    "(7621, 'vxt7cust', 'DIM_CUST'), (7622, ' VXT7Cust  ', 'DIM_CUST2'), "
                    "(7623, 'vxt7o''b', 'DIM_OB'), (7624, NULL, NULL)");
    }
};

TEST_P(ObjectQueriesTest, NameByKey) {
    CString name = "kept";
    EXPECT_FALSE(meta.GetObjectNameByKey(0, name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(meta.GetObjectNameByKey(7699, name));  // no such object
    EXPECT_EQ(name, "kept");
    ASSERT_TRUE(meta.GetObjectNameByKey(7621, name)) << meta.lastError.str();
    EXPECT_EQ(name, "DIM_CUST");
    EXPECT_FALSE(meta.GetObjectNameByKey(7624, name));  // found, but without a name
    EXPECT_EQ(name, "");
}

TEST_P(ObjectQueriesTest, ShortNamesMatchWithoutCaseAndEdgeBlanks) {
    for (const int repositoryType : {DbTeradata, DbOther}) {
        if (repositoryType == DbTeradata && !IsPostgreSql()) {
            continue;  // TRIM(BOTH FROM ...) is not known to SQLite
        }
        MetaDatabaseType = repositoryType;
        int key = 0;
        CString table = "dim_cust";  // the object itself does not count
        ASSERT_TRUE(meta.FindObjectByShortName(" vxt7CUST", kDimension, &table, &key))
            << repositoryType << ": " << meta.lastError.str();
        EXPECT_EQ(key, 7622) << repositoryType;
        EXPECT_EQ(table, "DIM_CUST2") << repositoryType;

        key = 0;
        EXPECT_TRUE(meta.FindObjectByShortName("VXT7O'B", kDimension, nullptr, &key)) << meta.lastError.str();
        EXPECT_EQ(key, 7623) << repositoryType;

        table = "DIM_OB";
        EXPECT_FALSE(meta.FindObjectByShortName("vxt7o'b", kDimension, &table, nullptr)) << repositoryType;
        EXPECT_FALSE(meta.FindObjectByShortName("vxt7none' OR 'a'='a", kDimension, nullptr, nullptr))
            << repositoryType;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ObjectQueriesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
