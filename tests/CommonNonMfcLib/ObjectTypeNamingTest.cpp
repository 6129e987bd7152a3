// Repository table and column-prefix names per object type.
#include "CommonNonMfcLib/ObjectTypeNaming.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/WideString.h"

namespace {

using enum Orlevant::ObjectType;

// One object type with the six names expected for it. The fields after the type stand in the order
// in which NamesAre lists its calls, since the two are compared by position.
struct NamingCase {
    Orlevant::ObjectType type;
    const wchar_t* stem;
    const wchar_t* letters;
    const wchar_t* table;
    const wchar_t* columnTable;
    const wchar_t* tablePrefix;
    const wchar_t* columnPrefix;
};

::testing::AssertionResult NamesAre(const NamingCase& c) {
    using namespace Orlevant;
    const int type = static_cast<int>(c.type);
    const std::wstring got[] = {GetObjectTypeTableStem(type),   GetObjectTypeStemLetters(type),
                                GetObjectTypeTableName(type),   GetObjectTypeColumnTableName(type),
                                GetObjectTypeTablePrefix(type), GetObjectTypeColumnPrefix(type)};
    // Must keep the order of the calls above: entry i here is checked against entry i there, and
    // the failure text reports that i. For KpiFactTable, name #2 is the table name, "vx_fact_tab".
    const std::wstring want[] = {c.stem, c.letters, c.table, c.columnTable, c.tablePrefix, c.columnPrefix};
    for (int i = 0; i < 6; ++i) {
        if (got[i] != want[i]) {
            return ::testing::AssertionFailure()
                   << "type " << type << " name #" << i << ": got \"" << Orlevant::Utf16ToUtf8(got[i]) << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// The types whose table name must be found; for any other number tried below, all six naming
// functions must throw. A type that gains a table has to be added here, or the sweep expects it to
// throw and fails.
const std::set<Orlevant::ObjectType> kTypesWithTables = {
    KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate,     DimensionView, Export,
    View,         JoinIndex, Retro,     RetroCopy,  OlapCube,  OlapDimension, DataStore,     Edw3Nf,
    Hub,          Satellite, Link,      Custom1,    Custom2,   SourceMapping};

}  // namespace

TEST(ObjectTypeNamingTest, TheNumbersStoredInRepositories) {
    // Repositories hold these numbers; renumbering one would misread them.
    const struct {
        Orlevant::ObjectType type;
        int stored;
    } cases[] = {
        {Procedure, 1},  {KpiFactTable, 2}, {HostScript, 3}, {Template, 4},       {FactTable, 5},   {Dimension, 6},
        {StageTable, 7}, {LoadTable, 8},    {Aggregate, 9},  {Index, 10},         {Connection, 11}, {DimensionView, 12},
        {Export, 13},    {Group, 14},       {Cube, 15},      {CubeVirtual, 16},   {Report, 17},     {View, 18},
        {File, 19},      {JoinIndex, 20},   {Retro, 21},     {RetroCopy, 22},     {OlapCube, 23},   {OlapDimension, 24},
        {OlapRole, 25},  {DataStore, 26},   {Edw3Nf, 27},    {Hub, 28},           {Satellite, 29},  {Link, 30},
        {Custom1, 31},   {Custom2, 32},     {ViewAlias, 68}, {SourceMapping, 69},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.stored);
    }
}

TEST(ObjectTypeNamingTest, NamesFollowTheStem) {
    // The expected names follow from stem and letters. For LoadTable, "vx_" + "load" + "_tab" is
    // the table and "_col" in place of "_tab" the column table, while the letter "l" followed by
    // "t" or "c" gives the two prefixes.
    const NamingCase cases[] = {
        {LoadTable, L"load", L"l", L"vx_load_tab", L"vx_load_col", L"lt", L"lc"},
        // KPI fact tables share the fact tables' tables.
        {KpiFactTable, L"fact", L"f", L"vx_fact_tab", L"vx_fact_col", L"ft", L"fc"},
        // Dimension views share the dimensions' tables.
        {DimensionView, L"dim", L"d", L"vx_dim_tab", L"vx_dim_col", L"dt", L"dc"},
        {RetroCopy, L"retro", L"r", L"vx_retro_tab", L"vx_retro_col", L"rt", L"rc"},
        {DataStore, L"ods", L"o", L"vx_ods_tab", L"vx_ods_col", L"ot", L"oc"},
        // OLAP tables have no "_tab" suffix and their own column-table suffix.
        {OlapCube, L"olap_mgp", L"om", L"vx_olap_mgp", L"vx_olap_mgp_mea", L"om", L"omm"},
        {OlapDimension, L"olap_dim", L"od", L"vx_olap_dim", L"vx_olap_dim_att", L"od", L"oda"},
        {SourceMapping, L"source_mapping", L"sm", L"vx_source_mapping_tab", L"vx_source_mapping_col", L"smt", L"smc"},
    };
    for (const NamingCase& c : cases) {
        EXPECT_TRUE(NamesAre(c));
    }
    // These six types share one set of tables, so the table name alone does not tell a Hub from a
    // Link.
    for (Orlevant::ObjectType type : {Edw3Nf, Hub, Satellite, Link, Custom1, Custom2}) {
        EXPECT_TRUE(NamesAre({type, L"normal", L"n", L"vx_normal_tab", L"vx_normal_col", L"nt", L"nc"}));
    }
    EXPECT_EQ(Orlevant::GetRepositoryTablePrefix(), L"vx_");
}

TEST(ObjectTypeNamingTest, TypesWithoutTablesThrow) {
    using namespace Orlevant;
    // The sweep runs past both ends of the stored numbers and through the gap from 33 to 67, so
    // negative, zero and unassigned values are tried as well as known types without a table, such
    // as Procedure (1).
    for (int type = -2; type <= 100; ++type) {
        if (kTypesWithTables.count(static_cast<Orlevant::ObjectType>(type)) != 0) {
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
        // OlapRole is a real type, number 25, but has no table, so the wording is checked for a
        // known number rather than a made-up one.
        GetObjectTypeTableName(static_cast<int>(OlapRole));
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Object type does not correspond to a table in the MetaData repository");
    }
}

TEST(ObjectTypeNamingTest, ListedTableTypes) {
    std::vector<int> listed;
    for (Orlevant::ObjectType type :
         {FactTable, Dimension, StageTable, Aggregate, DataStore, Edw3Nf, Hub, Satellite, Link, Custom1, Custom2}) {
        listed.push_back(static_cast<int>(type));
    }
    // Vectors compare element by element, so the order counts too: ascending stored numbers, from
    // FactTable (5) to Custom2 (32).
    EXPECT_EQ(Orlevant::ListedTableObjectTypes(), listed);
    struct Case {
        int dbType;
        Orlevant::ObjectType type;
        bool listed;
    };
    const Case cases[] = {
        {DbSqlServer, FactTable, true},
        {DbLocal, Custom2, true},             // the database type only excludes, so 0 lists too
        {DbSqlServer, LoadTable, false},      // load tables are not listed
        {DbSqlServer, SourceMapping, false},  // nor source mappings
        {DbMultidimensional, FactTable, false},
        {DbTabular, FactTable, false},
    };
    for (const Case& c : cases) {
        const int type = static_cast<int>(c.type);
        // Both arguments matter: the type must be a listed one and the database type must not
        // exclude it. FactTable is listed for DbSqlServer but not for DbTabular.
        EXPECT_EQ(Orlevant::IsListedTableObjectType(c.dbType, type), c.listed) << c.dbType << "/" << type;
    }
}
