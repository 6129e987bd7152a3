// Data-type comparison per target type, Teradata's type codes and the pairing of database and repository columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TargetAccess/TargetColumnFields.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlColumn.h"

namespace {

using Orlevant::TargetAccess::TargetOperations;

// The repository side carries its sizes inside the type text, while the database side gives a bare
// type name with the sizes in three separate numbers. A comparison has to bring the two forms
// together.
struct DataTypeCase {
    const char* name = "";
    int dbType = 0;
    const char* repositoryType = "";
    const char* databaseType = "";
    // For some types this counts bytes: Oracle's NVARCHAR2 and PDW's nvarchar of 10 characters
    // both come with 20 here.
    int length = 0;
    // SQL Server character types are compared by this number and not by the length: nchar of 5 has
    // a length of 10 and a precision of 5. A value of -1 stands for MAX.
    int precision = 0;
    // Besides decimal places this holds the fraction digits of a timestamp or datetime2, and in
    // the Teradata DECIMAL(5) row the digits themselves.
    int scale = 0;
    bool same = false;
};

// Which number counts depends on the target type. A VARCHAR of 20 or 30 is checked by its length
// on Oracle and ParAccel, but by its precision on Netezza. DATETIME2(3) matches on the scale of 3
// and ignores the precision of 27. The rows that expect false mark where a rule ends, often by
// changing one size of the row before them, so a new synonym or size rule should come with both
// kinds.
const DataTypeCase kDataTypeCases[] = {
    {"identical texts", DbSqlServer, "varchar(10)", "VARCHAR(10)", 0, 0, 0, true},
    {"oracle varchar2 of the length", DbOracle, "VARCHAR2(30)", "VARCHAR2", 30, 0, 0, true},
    {"oracle varchar2 of another length", DbOracle, "VARCHAR2(30)", "VARCHAR2", 40, 0, 0, false},
    {"oracle varchar is varchar2", DbOracle, "varchar(30)", "VARCHAR2", 30, 0, 0, true},
    {"oracle nvarchar2 counts characters", DbOracle, "NATIONAL CHAR VARYING(10)", "NVARCHAR2", 20, 0, 0, true},
    {"oracle integer is number", DbOracle, "INTEGER", "NUMBER", 22, 0, 0, true},
    {"oracle decimal keeps its sizes", DbOracle, "DECIMAL(12,3)", "NUMBER", 22, 12, 3, true},
    {"oracle decimal of another scale", DbOracle, "DECIMAL(12,3)", "NUMBER", 22, 12, 2, false},
    {"oracle timestamp has six digits", DbOracle, "TIMESTAMP", "TIMESTAMP(6)", 11, 0, 6, true},
    {"oracle timestamp with zone", DbOracle, "TIMESTAMP WITH TIME ZONE", "TIMESTAMP(6) WITH TIME ZONE", 13, 0, 6,
     true},
    {"oracle binary_float is real", DbOracle, "BINARY_FLOAT", "REAL", 4, 0, 0, true},
    {"sql server nvarchar(max)", DbSqlServer, "NVARCHAR(MAX)", "nvarchar", 0, -1, 0, true},
    {"sql server nvarchar(max) against a size", DbSqlServer, "NVARCHAR(MAX)", "nvarchar", 0, 100, 0, false},
    {"sql server datetime2 fraction in the scale", DbSqlServer, "DATETIME2(3)", "datetime2", 8, 27, 3, true},
    {"sql server datetime2 of another fraction", DbSqlServer, "DATETIME2(3)", "datetime2", 8, 27, 7, false},
    {"sql server integer is int", DbSqlServer, "INTEGER", "int", 4, 10, 0, true},
    {"sql server identity clause cut", DbSqlServer, "INT IDENTITY(1,1)", "int", 4, 10, 0, true},
    {"sql server sized float meets an unsized real", DbSqlServer, "FLOAT(10)", "real", 4, 10, 0, false},
    {"sql server character varying", DbSqlServer, "CHARACTER VARYING(20)", "varchar", 20, 20, 0, true},
    {"sql server national character", DbSqlServer, "NATIONAL CHARACTER(5)", "nchar", 10, 5, 0, true},
    {"greenplum serial is integer", DbGreenplum, "SERIAL", "integer", 0, 32, 0, true},
    {"greenplum bigserial is bigint", DbGreenplum, "bigserial", "BIGINT", 0, 64, 0, true},
    {"greenplum timestamp keeps its zone words", DbGreenplum, "TIMESTAMP(3) WITHOUT TIME ZONE",
     "timestamp without time zone", 0, 3, 0, true},
    {"paraccel varchar by its length", DbParAccel, "VARCHAR(20)", "character varying", 20, 0, 0, true},
    {"paraccel varchar of another length", DbParAccel, "VARCHAR(20)", "character varying", 30, 0, 0, false},
    {"paraccel decimal is numeric", DbParAccel, "DECIMAL(12,3)", "numeric", 0, 12, 3, true},
    {"paraccel int4 ignores the precision", DbParAccel, "INT4", "integer", 0, 32, 0, true},
    {"paraccel char is character", DbParAccel, "CHAR(1)", "character", 1, 0, 0, true},
    {"paraccel different types", DbParAccel, "DATE", "integer", 0, 32, 0, false},
    {"db2 float is double", DbDb2, "FLOAT", "DOUBLE", 8, 8, 0, true},
    {"db2 small float is real but sized", DbDb2, "FLOAT(10)", "REAL", 4, 4, 0, false},
    {"db2 numeric is decimal", DbDb2, "NUMERIC(9,2)", "DECIMAL", 9, 9, 2, true},
    {"teradata byteint", DbTeradata, "BYTEINT", "TINYINT", 1, 0, 0, true},
    {"teradata varchar by length", DbTeradata, "VARCHAR(40)", "VARCHAR", 40, 0, 0, true},
    {"teradata decimal digits in the scale", DbTeradata, "DECIMAL(5)", "DECIMAL", 0, 0, 5, true},
    {"netezza int8 is bigint", DbNetezza, "INT8", "BIGINT", 0, 0, 0, true},
    {"netezza varchar", DbNetezza, "VARCHAR(20)", "CHARACTER VARYING", 0, 20, 0, true},
    {"pdw nvarchar counts bytes", DbPdw, "NVARCHAR(10)", "nvarchar", 20, 0, 0, true},
    {"pdw nvarchar of another size", DbPdw, "NVARCHAR(10)", "nvarchar", 40, 0, 0, false},
    {"custom integer is int", DbCustom, "INTEGER", "INT", 0, 0, 0, true},
    {"custom shares sql server's character rules", DbCustom, "CHARACTER VARYING(8)", "VARCHAR", 0, 8, 0, true},
    {"custom has no float rule", DbCustom, "DOUBLE PRECISION", "FLOAT", 0, 0, 0, false},
    {"other types have no synonyms", DbOther, "INTEGER", "INT", 0, 0, 0, false},
};

// DbCustom and DbOther part ways here although they share their CREATE TABLE text: INTEGER equals
// INT for the first and not for the second. Treating the two as one type in the comparison would
// break the last rows.
TEST(DataTypeComparisonTest, TypesAreComparedWithSynonymsAndSizes) {
    for (const DataTypeCase& c : kDataTypeCases) {
        // The repository type comes before the database type, and the sizes belong to the database
        // type. Both types are texts, so swapping them would still compile.
        EXPECT_EQ(TargetOperations::IsSameDataType(c.dbType, c.repositoryType, c.databaseType, c.length, c.precision,
                                                   c.scale),
                  c.same)
            << c.name;
    }
}

struct CodeCase {
    int dbType = 0;
    const char* code = "";
    const char* type = "";
};

// Blanks around a code and its case are ignored, so " cv " reads as CV. Anything else that is not
// a code becomes "Unknown", even a type name that is already decoded. Decoding twice therefore
// loses the type: CV becomes VARCHAR, and VARCHAR becomes Unknown.
const CodeCase kCodeCases[] = {
    {DbTeradata, "CV", "VARCHAR"},
    {DbTeradata, " cv ", "VARCHAR"},
    {DbTeradata, "I", "INTEGER"},
    {DbTeradata, "I8", "BIGINT"},
    {DbTeradata, "D", "DECIMAL"},
    {DbTeradata, "PM", "PERIOD(TIMESTAMP WITH TIME ZONE)"},
    {DbTeradata, "UT", "USER DEFINED DATA TYPE"},
    {DbTeradata, "YR", "INTERVAL YEAR"},
    {DbTeradata, "XX", "Unknown"},
    {DbTeradata, "", "Unknown"},
    {DbTeradata, "VARCHAR", "Unknown"},
    {DbOracle, "CV", "CV"},  // other types keep their text
};

TEST(DataTypeComparisonTest, TeradataTypeCodesAreDecoded) {
    for (const CodeCase& c : kCodeCases) {
        // The decoder overwrites its argument, so it gets a copy and the table keeps its code for
        // the failure message.
        CString type = c.code;
        TargetOperations::DecodeTeradataTypeCode(c.dbType, type);
        EXPECT_EQ(type, c.type) << c.code;
    }
}

TEST(DataTypeComparisonTest, TypeZeroDecodesOnlyOnATeradataRepository) {
    // MetaDatabaseType is a global that outlives this test, so its value is kept and put back at
    // the end. The checks in between are EXPECT and not ASSERT, because a failed ASSERT would
    // return before the value is restored.
    const int repositoryType = MetaDatabaseType;
    MetaDatabaseType = DbTeradata;
    CString type = "DA";
    TargetOperations::DecodeTeradataTypeCode(DbLocal, type);
    EXPECT_EQ(type, "DATE");
    MetaDatabaseType = DbSqlServer;
    // The first call left "DATE" in the variable, so the code has to be set again before the
    // second call.
    type = "DA";
    TargetOperations::DecodeTeradataTypeCode(DbLocal, type);
    EXPECT_EQ(type, "DA");
    MetaDatabaseType = repositoryType;
}

// The length may be left out, and is then 0, for types that are compared without one.
struct ColumnSpec {
    const char* name;
    const char* type;
    int length = 0;
};

// Columns fill the list from slot 1, in the order given, which matters because pairing can go by
// position. Only the length is set among the sizes, so the specs suit ParAccel types that are
// compared by length or by name alone.
std::unique_ptr<structVxlColumnList> ListOf(std::initializer_list<ColumnSpec> specs) {
    auto list = MakeColumnList();
    for (const ColumnSpec& spec : specs) {
        structVxlColumn& column = list->columns[++list->count];
        column.colName = spec.name;
        column.dataType = spec.type;
        Orlevant::TargetAccess::LengthOf(column) = spec.length;
    }
    return list;
}

// The owning pointers make this type movable but not copyable, so the cases sit in a plain array,
// which builds them in place. A vector filled from a braced list would have to copy them.
struct MatchCase {
    const char* name = "";
    std::unique_ptr<structVxlColumnList> database;
    std::unique_ptr<structVxlColumnList> repository;
    // Element i holds the number of the repository column paired with database column i, and 0
    // means no partner. Columns count from 1, so element 0 is unused and stays 0, and the size is
    // the column count plus one. The other vector holds the same pairs seen from the repository
    // side.
    std::vector<int> databaseMatches;
    std::vector<int> repositoryMatches;
};

// Names are paired first, and position with type only serves columns still free on both sides.
// With a, b against b, c, the name pairs database column 2 with repository column 1. Database
// column a then finds its position taken, as does repository column c, so both stay 0 although all
// types agree. In the last case "more" stands third, where the database has no column, and stays
// unpaired too.
TEST(DataTypeComparisonTest, ColumnsPairByNameThenByPositionAndType) {
    MatchCase cases[] = {
        {"names ignore case and order", ListOf({{"ID", "integer"}, {"Name", "character varying", 20}}),
         ListOf({{"name", "VARCHAR(20)"}, {"id", "INT"}}), {0, 2, 1}, {0, 2, 1}},
        {"a renamed column pairs by position and type",
         ListOf({{"id", "integer"}, {"old_name", "character varying", 20}}),
         ListOf({{"id", "INT"}, {"new_name", "VARCHAR(20)"}}), {0, 1, 2}, {0, 1, 2}},
        {"a retyped and renamed column stays unpaired",
         ListOf({{"id", "integer"}, {"old_name", "character varying", 20}}),
         ListOf({{"id", "INT"}, {"new_name", "VARCHAR(30)"}}), {0, 1, 0}, {0, 1, 0}},
        {"a name match wins over the position", ListOf({{"a", "integer"}, {"b", "integer"}}),
         ListOf({{"b", "INT"}, {"c", "INT"}}), {0, 0, 1}, {0, 2, 0}},
        {"a dropped and an added column of one type pair as a rename", ListOf({{"id", "integer"}, {"gone", "date"}}),
         ListOf({{"id", "INT"}, {"added", "DATE"}, {"more", "DATE"}}), {0, 1, 2}, {0, 1, 2, 0}},
    };
    for (MatchCase& c : cases) {
        // Old contents must be replaced and not added to. The vector starts with two sevens, while
        // each expected result has three elements and no seven.
        std::vector<int> databaseMatches{7, 7};
        std::vector<int> repositoryMatches;
        TargetOperations::MatchColumns(DbParAccel, *c.database, *c.repository, databaseMatches, repositoryMatches);
        EXPECT_EQ(databaseMatches, c.databaseMatches) << c.name;
        EXPECT_EQ(repositoryMatches, c.repositoryMatches) << c.name;
    }
}

TEST(DataTypeComparisonTest, AnUnreadListGivesEmptyMatches) {
    auto unread = MakeColumnList();
    // A count of -1 marks a list that was not read, which is not the same as 0 for a table without
    // columns.
    unread->count = -1;
    auto repository = ListOf({{"id", "INT"}});
    std::vector<int> databaseMatches{3};
    std::vector<int> repositoryMatches;
    TargetOperations::MatchColumns(DbParAccel, *unread, *repository, databaseMatches, repositoryMatches);
    // The database side has no element at all, not even the unused element 0, so a caller must not
    // index it after an unread list. The repository side still gets its full size, here two zeros
    // for one column.
    EXPECT_TRUE(databaseMatches.empty());
    EXPECT_EQ(repositoryMatches, (std::vector<int>{0, 0}));
}

}  // namespace
