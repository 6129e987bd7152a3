// Database type names and what each database type supports.
#include "_COMMON/DatabaseTypes.h"

#include <gtest/gtest.h>

#include "RepositorySettingsGuard.h"

TEST(DatabaseTypesTest, NamesAndTheirReverse) {
    EXPECT_EQ(DatabaseTypeName(0), "(local)");
    EXPECT_EQ(DatabaseTypeName(2), "SQL Server");
    EXPECT_EQ(DatabaseTypeName(12), "Tabular");
    EXPECT_EQ(DatabaseTypeName(13), "Custom*");
    EXPECT_EQ(DatabaseTypeName(14), "Unknown");
    EXPECT_EQ(DatabaseTypeName(-1), "Unknown");
    for (int type = DbSqlServer; type <= DbTabular; ++type) {
        EXPECT_EQ(DatabaseTypeFromName(DatabaseTypeName(type)), type) << type;
    }
    // Only the named target types 2-12 are recognised, in their exact letter case.
    for (const char* name : {"(local)", "Other", "Custom*", "Custom", "oracle", "Unknown", ""}) {
        EXPECT_EQ(DatabaseTypeFromName(name), -1) << name;
    }
}

TEST(DatabaseTypesTest, ZeroStandsForTheRepositoryWhereDocumented) {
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
        RepositorySettingsGuard repository(c.repository, "");
        EXPECT_EQ(IsSequenceDatabaseType(0), c.sequence) << c.repository;
        EXPECT_EQ(IsSqlServerDb2OrOracle(0), c.sqlServerDb2OrOracle) << c.repository;
        EXPECT_EQ(SupportsObjectComments(0, 5), c.comments) << c.repository;
        EXPECT_EQ(ValueForDatabaseType12Or22(0), c.value12Or22) << c.repository;
        EXPECT_EQ(ValueForDatabaseType30Or64(0), c.value30Or64) << c.repository;
    }
    // A given type wins over the repository's.
    RepositorySettingsGuard repository(DbPdw, "");
    EXPECT_TRUE(SupportsObjectComments(DbSqlServer, 18));
    EXPECT_FALSE(SupportsObjectComments(DbSqlServer, 13));
    EXPECT_EQ(ValueForDatabaseType30Or64(DbOracle), 30);
}

TEST(DatabaseTypesTest, RepositoryPredicates) {
    {
        RepositorySettingsGuard repository(DbTeradata, "");
        EXPECT_FALSE(IsRepositoryNotTeradata());
        EXPECT_FALSE(IsCode13OnSqlServerOrOracleRepository(13));
    }
    RepositorySettingsGuard repository(DbOracle, "");
    EXPECT_TRUE(IsRepositoryNotTeradata());
    EXPECT_TRUE(IsCode13OnSqlServerOrOracleRepository(13));
    EXPECT_FALSE(IsCode13OnSqlServerOrOracleRepository(12));
}

TEST(DatabaseTypesTest, Capabilities) {
    EXPECT_TRUE(SupportsPartitioning(5, DbOracle));
    EXPECT_FALSE(SupportsPartitioning(6, DbOracle));
    EXPECT_TRUE(SupportsPartitioning(6, DbHive));
    EXPECT_FALSE(SupportsPartitioning(5, DbTeradata));
    for (int type = -1; type <= 14; ++type) {
        const bool olap = type == DbMultidimensional || type == DbTabular;
        EXPECT_EQ(IsNotOlapDatabaseType(type), !olap) << type;
        EXPECT_EQ(IsNotNetezzaOrOlapDatabaseType(type), !olap && type != DbNetezza) << type;
        EXPECT_EQ(IsStatisticsSupported(type), (type >= DbSqlServer && type <= DbGreenplum) || type == DbParAccel)
            << type;
        EXPECT_EQ(IsGreenplumOrParAccel(type), type == DbGreenplum || type == DbParAccel) << type;
    }
    EXPECT_TRUE(IsCodeAtLeast8004(8004));
    EXPECT_FALSE(IsCodeAtLeast8004(8003));
}
