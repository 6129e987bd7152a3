// Repository table and column-prefix names per object type.
#include "CommonNonMfcLib/ObjectTypeNaming.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "CommonNonMfcLib/WideString.h"

namespace {

struct NamingCase {
    int type;
    const wchar_t* stem;
    const wchar_t* letters;
    const wchar_t* table;
    const wchar_t* columnTable;
    const wchar_t* tablePrefix;
    const wchar_t* columnPrefix;
};

::testing::AssertionResult NamesAre(const NamingCase& c) {
    using namespace Orlevant;
    const std::wstring got[] = {GetObjectTypeTableStem(c.type),  GetObjectTypeStemLetters(c.type),
                                GetObjectTypeTableName(c.type),  GetObjectTypeColumnTableName(c.type),
                                GetObjectTypeTablePrefix(c.type), GetObjectTypeColumnPrefix(c.type)};
    const std::wstring want[] = {c.stem, c.letters, c.table, c.columnTable, c.tablePrefix, c.columnPrefix};
    for (int i = 0; i < 6; ++i) {
        if (got[i] != want[i]) {
            return ::testing::AssertionFailure() << "type " << c.type << " name #" << i << ": got \""
                                                 << Orlevant::Utf16ToUtf8(got[i]) << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

const std::set<int> kTypesWithTables = {2, 5, 6, 7, 8, 9, 12, 13, 18, 20, 21, 22, 23, 24,
                                        26, 27, 28, 29, 30, 31, 32, 69};

}  // namespace

TEST(ObjectTypeNamingTest, NamesFollowTheStem) {
    const NamingCase cases[] = {
        {8, L"load", L"l", L"vx_load_tab", L"vx_load_col", L"lt", L"lc"},
        // KPI fact tables share the fact tables' tables.
        {2, L"fact", L"f", L"vx_fact_tab", L"vx_fact_col", L"ft", L"fc"},
        // Dimension views share the dimensions' tables.
        {12, L"dim", L"d", L"vx_dim_tab", L"vx_dim_col", L"dt", L"dc"},
        {22, L"retro", L"r", L"vx_retro_tab", L"vx_retro_col", L"rt", L"rc"},
        {26, L"ods", L"o", L"vx_ods_tab", L"vx_ods_col", L"ot", L"oc"},
        // OLAP tables have no "_tab" suffix and their own column-table suffix.
        {23, L"olap_mgp", L"om", L"vx_olap_mgp", L"vx_olap_mgp_mea", L"om", L"omm"},
        {24, L"olap_dim", L"od", L"vx_olap_dim", L"vx_olap_dim_att", L"od", L"oda"},
        {69, L"source_mapping", L"sm", L"vx_source_mapping_tab", L"vx_source_mapping_col", L"smt", L"smc"},
    };
    for (const NamingCase& c : cases) {
        EXPECT_TRUE(NamesAre(c));
    }
    for (int type = 27; type <= 32; ++type) {
        EXPECT_TRUE(NamesAre({type, L"normal", L"n", L"vx_normal_tab", L"vx_normal_col", L"nt", L"nc"}));
    }
    EXPECT_EQ(Orlevant::GetRepositoryTablePrefix(), L"vx_");
}

TEST(ObjectTypeNamingTest, TypesWithoutTablesThrow) {
    using namespace Orlevant;
    for (int type = -2; type <= 100; ++type) {
        if (kTypesWithTables.count(type) != 0) {
            EXPECT_NO_THROW(GetObjectTypeTableName(type)) << type;
            continue;
        }
        EXPECT_THROW(GetObjectTypeTableStem(type), std::logic_error) << type;
        EXPECT_THROW(GetObjectTypeStemLetters(type), std::logic_error) << type;
        EXPECT_THROW(GetObjectTypeTableName(type), std::logic_error) << type;
        EXPECT_THROW(GetObjectTypeColumnTableName(type), std::logic_error) << type;
        EXPECT_THROW(GetObjectTypeTablePrefix(type), std::logic_error) << type;
        EXPECT_THROW(GetObjectTypeColumnPrefix(type), std::logic_error) << type;
    }
    try {
        GetObjectTypeTableName(static_cast<int>(ObjectType::OlapRole));
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Object type does not correspond to a table in the MetaData repository");
    }
}

TEST(ObjectTypeNamingTest, ListedTableTypes) {
    EXPECT_EQ(Orlevant::ListedTableObjectTypes(), (std::vector<int>{5, 6, 7, 9, 26, 27, 28, 29, 30, 31, 32}));
    struct Case {
        int dbType;
        int type;
        bool listed;
    };
    const Case cases[] = {
        {2, 5, true},    // SQL Server fact table
        {0, 32, true},   // the database type only excludes, so 0 lists too
        {2, 8, false},   // load tables are not listed
        {2, 69, false},  // nor source mappings
        {9, 5, false},   // Multidimensional
        {12, 5, false},  // Tabular
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Orlevant::IsListedTableObjectType(c.dbType, c.type), c.listed) << c.dbType << "/" << c.type;
    }
}
