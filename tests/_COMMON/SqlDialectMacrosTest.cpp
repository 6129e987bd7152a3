// Dialect macros and the VARCHAR cast per database type.
#include "_COMMON/SqlDialectMacros.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositorySettingsGuard.h"

namespace {

// For macros with arguments only the name is replaced and the bracketed arguments stay, so
// %VXSUBSTRING%(a, 1, 2) becomes substr(a, 1, 2). The null macro is different: its type stands
// inside the percent signs and is consumed with it.
const char* const kAllMacros =
    "select %VXNOW%, %VXSUBSTRING%(a, 1, 2), %VXCOALESCE%(b, 'x'), %VXLENGTH%(c), %VXNULL(varchar(10))%";

// Shared by the macro and cast tests, whose input is the same for every row, so a row needs only
// the type and the expected text.
struct DialectCase {
    int dbType;
    const char* translated;
};

}  // namespace

TEST(SqlDialectMacrosTest, EveryMacroPerDatabaseType) {
    const DialectCase cases[] = {
        {DbSqlServer, "select getdate(), substring(a, 1, 2), coalesce(b, 'x'), len(c), NULL"},
        {DbDb2, "select current timestamp, substr(a, 1, 2), coalesce(b, 'x'), length(c), cast(null as varchar(10))"},
        {DbTeradata, "select current_timestamp, substr(a, 1, 2), coalesce(b, 'x'), character_length(c), NULL"},
        {DbOracle, "select sysdate, substr(a, 1, 2), nvl(b, 'x'), length(c), NULL"},
        {DbOther, "select current_timestamp, substr(a, 1, 2), coalesce(b, 'x'), length(c), NULL"},
        {DbGreenplum, "select current_timestamp, substr(a, 1, 2), coalesce(b, 'x'), length(c), NULL"},
    };
    for (const DialectCase& c : cases) {
        // This call comes before the guard exists, so the argument alone has to select the
        // dialect.
        EXPECT_EQ(TranslateSqlDialectMacros(kAllMacros, c.dbType), c.translated) << c.dbType;
        // -1 is the repository's own type.
        RepositorySettingsGuard repository(c.dbType, "");
        EXPECT_EQ(TranslateSqlDialectMacros(kAllMacros, -1), c.translated) << c.dbType;
    }
}

// The type's own closing bracket must not end the macro: %VXNULL(char(1))% yields char(1) whole. A
// macro that is never closed stays as it is, even after one that was replaced.
TEST(SqlDialectMacrosTest, NullMacros) {
    const struct {
        int dbType;
        const char* sql;
        const char* translated;
    } cases[] = {
        // Each pass handles one null type, so different types all get their turn.
        {DbDb2, "%VXNULL(char(1))%, %VXNULL(int)%, %VXNULL(char(1))%",
         "cast(null as char(1)), cast(null as int), cast(null as char(1))"},
        {DbSqlServer, "%VXNULL(char(1))%, %VXNULL(int)%", "NULL, NULL"},
        {DbDb2, "%VXNULL(int)% and %VXNULL(int", "cast(null as int) and %VXNULL(int"},
        {DbDb2, "%VXNULL(int", "%VXNULL(int"},                  // never closed
        {DbDb2, "%VXNULL()%", "%VXNULL()%"},                    // no type to cast to
        {DbSqlServer, "%vxnow% %VXNOW%", "%vxnow% getdate()"},  // macros are case-sensitive
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslateSqlDialectMacros(c.sql, c.dbType), c.translated) << c.sql;
    }
}

// Oracle and Hive get the expression back unchanged, so the length of 30 has no effect there. SQL
// Server uses CONVERT with the type first, DB2 and Teradata use CAST.
TEST(SqlDialectMacrosTest, CastToVarchar) {
    const DialectCase cases[] = {
        {DbSqlServer, "CONVERT(VARCHAR(30), t.col)"},
        {DbDb2, "CAST(t.col AS VARCHAR(30))"},
        {DbTeradata, "CAST(t.col AS VARCHAR(30))"},
        {DbOracle, "t.col"},
        {DbHive, "t.col"},
    };
    for (const DialectCase& c : cases) {
        EXPECT_EQ(CastToVarchar("t.col", c.dbType, 30), c.translated) << c.dbType;
        RepositorySettingsGuard repository(c.dbType, "");
        // With -1 the type comes from the guard's setting and the text must match the explicit
        // call.
        EXPECT_EQ(CastToVarchar("t.col", -1, 30), c.translated) << c.dbType;
    }
}
