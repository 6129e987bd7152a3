// Database type names and what each database type supports.
#include "_COMMON/DatabaseTypes.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositorySettingsGuard.h"

using Orlevant::ObjectType;

// Pins the database type numbers, their names and the capability predicates built on them. Type 0,
// DbLocal, is the special value: several predicates answer it with the type of the current
// repository, so those tests set up a RepositorySettingsGuard before they ask. Explicit types are
// answered from the argument instead. Numbers outside the known types must still give a defined
// result, such as the name "Unknown".
TEST(DatabaseTypesTest, TheNumbersStoredInRepositories) {
    // Repositories and connections hold these numbers; renumbering one would misread them.
    const struct {
        DatabaseType type;
        int stored;
    } cases[] = {
        {DbLocal, 0},     {DbOther, 1},   {DbSqlServer, 2}, {DbDb2, 3},     {DbTeradata, 4},
        {DbOracle, 5},    {DbNetezza, 6}, {DbGreenplum, 7}, {DbHive, 8},    {DbMultidimensional, 9},
        {DbParAccel, 10}, {DbPdw, 11},    {DbTabular, 12},  {DbCustom, 13},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.stored) << DatabaseTypeName(c.type).GetString();
    }
}

TEST(DatabaseTypesTest, NamesAndTheirReverse) {
    EXPECT_EQ(DatabaseTypeName(DbLocal), "(local)");
    EXPECT_EQ(DatabaseTypeName(DbSqlServer), "SQL Server");
    EXPECT_EQ(DatabaseTypeName(DbTabular), "Tabular");
    EXPECT_EQ(DatabaseTypeName(DbCustom), "Custom*");
    // 14 and -1 are no database type.
    EXPECT_EQ(DatabaseTypeName(14), "Unknown");
    EXPECT_EQ(DatabaseTypeName(-1), "Unknown");
    // DbLocal, DbOther and DbCustom stay out of the loop because their names do not read back:
    // "(local)" gives -1, not 0.
    for (int type = DbSqlServer; type <= DbTabular; ++type) {
        EXPECT_EQ(DatabaseTypeFromName(DatabaseTypeName(type)), type) << type;
    }
    // Only the named target types 2-12 are recognised, in their exact letter case.
    for (const char* name : {"(local)", "Other", "Custom*", "Custom", "oracle", "Unknown", ""}) {
        EXPECT_EQ(DatabaseTypeFromName(name), -1) << name;
    }
}

TEST(DatabaseTypesTest, ZeroStandsForTheRepositoryWhereDocumented) {
    // Each row holds the answers expected for DbLocal while the repository has the given type.
    // With an Oracle repository, for example, the last two columns are 22 and 30, and with DB2
    // they are 12 and 64.
    struct Case {
        int repository;
        bool sequence;
        bool sqlServerDb2OrOracle;
        bool comments;
        int value12Or22;
        int value30Or64;
    };
    const Case cases[] = {
        {DbSqlServer, false, true, true, 22, 64},
        {DbDb2, false, true, true, 12, 64},
        {DbOracle, true, true, true, 22, 30},
        {DbGreenplum, true, false, true, 22, 64},
        {DbPdw, false, false, false, 22, 64},
        {DbTabular, false, false, false, 22, 64},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the calls of each pass run under the repository type of
        // their own row.
        RepositorySettingsGuard repository(c.repository, "");
        EXPECT_EQ(IsSequenceDatabaseType(DbLocal), c.sequence) << c.repository;
        EXPECT_EQ(IsSqlServerDb2OrOracle(DbLocal), c.sqlServerDb2OrOracle) << c.repository;
        EXPECT_EQ(SupportsObjectComments(DbLocal, static_cast<int>(ObjectType::FactTable)), c.comments) << c.repository;
        EXPECT_EQ(ValueForDatabaseType12Or22(DbLocal), c.value12Or22) << c.repository;
        EXPECT_EQ(ValueForDatabaseType30Or64(DbLocal), c.value30Or64) << c.repository;
    }
    // A given type wins over the repository's.
    RepositorySettingsGuard repository(DbPdw, "");
    // The PDW repository makes the source of each answer visible: DbLocal would give no comments
    // and 64 here, as the table shows, so true and 30 can come only from the argument. Export is
    // refused on the same SQL Server type, so the object type counts as well.
    EXPECT_TRUE(SupportsObjectComments(DbSqlServer, static_cast<int>(ObjectType::View)));
    EXPECT_FALSE(SupportsObjectComments(DbSqlServer, static_cast<int>(ObjectType::Export)));
    EXPECT_EQ(ValueForDatabaseType30Or64(DbOracle), 30);
}

TEST(DatabaseTypesTest, RepositoryPredicates) {
    {
        // The inner block ends this guard before the Oracle one is made, so the two settings do
        // not overlap.
        RepositorySettingsGuard repository(DbTeradata, "");
        EXPECT_FALSE(IsRepositoryNotTeradata());
        EXPECT_FALSE(IsCode13OnSqlServerOrOracleRepository(13));
    }
    RepositorySettingsGuard repository(DbOracle, "");
    EXPECT_TRUE(IsRepositoryNotTeradata());
    // Both conditions are needed: 13 fails on Teradata above, and 12 fails on Oracle below.
    EXPECT_TRUE(IsCode13OnSqlServerOrOracleRepository(13));
    EXPECT_FALSE(IsCode13OnSqlServerOrOracleRepository(12));
}

TEST(DatabaseTypesTest, Capabilities) {
    const int fact = static_cast<int>(ObjectType::FactTable);
    const int dimension = static_cast<int>(ObjectType::Dimension);
    // The answer depends on the pair: Oracle partitions fact tables but not dimensions, Hive takes
    // dimensions too, and Teradata refuses even fact tables.
    EXPECT_TRUE(SupportsPartitioning(fact, DbOracle));
    EXPECT_FALSE(SupportsPartitioning(dimension, DbOracle));
    EXPECT_TRUE(SupportsPartitioning(dimension, DbHive));
    EXPECT_FALSE(SupportsPartitioning(fact, DbTeradata));
    // Every type and one number beyond each end.
    for (int type = DbLocal - 1; type <= DbCustom + 1; ++type) {
        // The two "not" predicates are also true for -1 and 14, since a number that is no type is
        // not an OLAP type either.
        const bool olap = type == DbMultidimensional || type == DbTabular;
        EXPECT_EQ(IsNotOlapDatabaseType(type), !olap) << type;
        EXPECT_EQ(IsNotNetezzaOrOlapDatabaseType(type), !olap && type != DbNetezza) << type;
        // Types 2 to 7 and 10 qualify. Hive (8) and Multidimensional (9) lie between them and must
        // stay out, so one plain range would not do.
        EXPECT_EQ(IsStatisticsSupported(type), (type >= DbSqlServer && type <= DbGreenplum) || type == DbParAccel)
            << type;
        EXPECT_EQ(IsGreenplumOrParAccel(type), type == DbGreenplum || type == DbParAccel) << type;
    }
    // The bound itself is included.
    EXPECT_TRUE(IsCodeAtLeast8004(8004));
    EXPECT_FALSE(IsCodeAtLeast8004(8003));
}
