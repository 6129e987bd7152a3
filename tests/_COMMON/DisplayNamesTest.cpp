// Display names of schedule frequencies, distributions and table sub-types.
#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositorySettingsGuard.h"
#include "_COMMON/DisplayNames.h"

namespace {

using enum Orlevant::ObjectType;

// Pins the words shown for codes of schedules, distributions, table sub-types, update processing,
// statistics, storage and indexes, and the lookups that turn some of those words back into codes.
// Many codes have no fixed meaning: the same letter or number reads differently by database type
// and object type. DbLocal stands for the repository's type, so checks that pass it need a
// RepositorySettingsGuard in scope first. Unknown codes mostly fall back to a general word or an
// empty string, and the tables fix which.
TEST(DisplayNamesTest, ScheduleFrequencies) {
    EXPECT_EQ(ScheduleFrequencyName(0), "Never");
    // Weekdays run from 2 for Monday to 8 for Sunday, so a day's code is one more than its place
    // in a week that starts on Monday.
    EXPECT_EQ(ScheduleFrequencyName(2), "Monday");
    EXPECT_EQ(ScheduleFrequencyName(8), "Sunday");
    EXPECT_EQ(ScheduleFrequencyName(10), "End Month");
    EXPECT_EQ(ScheduleFrequencyName(11), "Unknown Frequency");
    EXPECT_EQ(ScheduleFrequencyName(-1), "Unknown Frequency");
}

// A letter is read together with the database: R is "Replicate" on PDW but "Random (Round-Robin)"
// on Greenplum. An empty or unrecognised code falls back to a default, which on PDW also depends
// on the object type: "Hash" for FactTable, Aggregate and Edw3Nf, "Replicate" for Dimension. The
// codes "h" and "HH" land on that default, so a code must match as a whole and in upper case.
TEST(DisplayNamesTest, DistributionsByDatabaseType) {
    const struct {
        int dbType;
        Orlevant::ObjectType objectType;
        const char* code;
        const char* name;
    } cases[] = {
        {DbNetezza, FactTable, "N", "Netezza Designated"},
        {DbPdw, FactTable, "N", "Hash"},
        {DbPdw, Dimension, "E", "Round_Robin"},
        {DbNetezza, Dimension, "E", "Random (Round-Robin)"},
        {DbPdw, Dimension, "R", "Replicate"},
        {DbGreenplum, Dimension, "R", "Random (Round-Robin)"},
        {DbSqlServer, Dimension, "H", "Hash"},
        {DbPdw, FactTable, "", "Hash"},
        {DbPdw, Aggregate, "x", "Hash"},
        {DbPdw, Edw3Nf, "", "Hash"},
        {DbPdw, Dimension, "", "Replicate"},
        {DbSqlServer, Dimension, "", "Random (Round-Robin)"},
        {DbPdw, Dimension, "h", "Replicate"},
        {DbPdw, Dimension, "HH", "Replicate"},
    };
    for (const auto& c : cases) {
        const int objectType = static_cast<int>(c.objectType);
        EXPECT_EQ(NetezzaDistributionName(c.dbType, objectType, c.code), c.name)
            << c.dbType << "/" << objectType << "/" << c.code;
    }
}

TEST(DisplayNamesTest, TableSubTypesTakeTheFirstLetterUpperCased) {
    // Makes SQL Server the type behind DbLocal in the rows below.
    const RepositorySettingsGuard sqlServer(DbSqlServer, "");
    // A variable is needed because the call writes back through this argument: "ranged" is cut to
    // its first letter and upper-cased, leaving "R" for the caller.
    CString letter = "ranged";
    EXPECT_EQ(TableSubTypeName(static_cast<int>(Dimension), letter, DbLocal), "Ranged Dimension");
    EXPECT_EQ(letter, "R");
    // The rows cover how one letter changes with its surroundings and what an unknown one becomes.
    // T on a Dimension is "Time" on Teradata but "Time Dimension" on the SQL Server repository. An
    // unknown letter gives the general word of the type, so x is "KPI" on KpiFactTable and "Fact"
    // on FactTable. File shows the letter itself, so "q" comes out as "Q".
    const struct {
        Orlevant::ObjectType type;
        const char* letter;
        int dbType;
        const char* name;
    } cases[] = {
        {FactTable, "P", DbLocal, "Detail"},
        {KpiFactTable, "x", DbLocal, "KPI"},
        {FactTable, "x", DbLocal, "Fact"},
        {Dimension, "T", DbTeradata, "Time"},
        {Dimension, "T", DbLocal, "Time Dimension"},
        {DimensionView, "M", DbTeradata, "Model View"},
        {Dimension, "M", DbLocal, "Mapping Table"},
        {View, "V", DbLocal, "View"},
        {DimensionView, "V", DbLocal, "Dimension View"},
        {Dimension, "z", DbTeradata, "Model Table"},
        {View, "z", DbLocal, "View"},
        {StageTable, "", DbLocal, "Stage"},
        {LoadTable, "S", DbLocal, "Load Table"},
        {Export, "I", DbLocal, "Integration Services export"},
        {Retro, "C", DbLocal, "Copy"},
        {DataStore, "x", DbLocal, "Data Store"},
        {SourceMapping, "", DbLocal, "Source Mapping"},
        {File, "q", DbLocal, "Q"},
    };
    for (const auto& c : cases) {
        // A new copy for each row, since the call changes its text.
        CString text = c.letter;
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(TableSubTypeName(type, text, c.dbType), c.name) << type << "/" << c.letter;
    }
}

}  // namespace

namespace {

using enum Orlevant::ObjectType;

TEST(DisplayNamesTest, UpdateProcessingTypesBothWays) {
    const char* const names[] = {"Cursor", "Sorted Cursor", "Set", "Set+Cursor", "Merge", "Bulk Bind"};
    for (int type = 1; type <= 6; ++type) {
        // Codes start at 1 and the array at 0, so code 1 reads names[0], "Cursor", and code 6
        // reads names[5], "Bulk Bind".
        EXPECT_EQ(UpdateProcessingTypeName(type), names[type - 1]);
        EXPECT_EQ(UpdateProcessingTypeFromName(names[type - 1]), type);
    }
    EXPECT_EQ(UpdateProcessingTypeName(0), "");
    EXPECT_EQ(UpdateProcessingTypeName(7), "");
    // Lookup by name ignores letter case and blanks at both ends, but the rest must match in full:
    // "Merge Join" is -1 although "Merge" is 5. Blank text gives 7 and an unknown name gives -1,
    // so the two stay distinguishable. The 7 does not read back, because its own name is empty.
    const struct {
        const char* name;
        int type;
    } cases[] = {{"  merge ", 5}, {"SET+CURSOR", 4}, {"", 7}, {"   ", 7}, {"Sort", -1}, {"Merge Join", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateProcessingTypeFromName(c.name), c.type) << "'" << c.name << "'";
    }
}

TEST(DisplayNamesTest, StatisticsAndStorageWords) {
    EXPECT_EQ(StatisticsCommandName(11), "Analyze");
    EXPECT_EQ(StatisticsCommandName(12), "Quick Analyze");
    EXPECT_EQ(StatisticsCommandName(14), "Quick Statistics");
    // 13 lies between codes with words of their own, yet it gets the general word, just as 0 does.
    EXPECT_EQ(StatisticsCommandName(13), "Statistics");
    EXPECT_EQ(StatisticsCommandName(0), "Statistics");
    // The spelling is part of the result: DB2 has "Table space" in two words, while Oracle,
    // Greenplum and ParAccel have "Tablespace" in one. "Storage" is the fallback.
    const struct {
        int dbType;
        const char* name;
    } cases[] = {
        {DbSqlServer, "Filegroup"}, {DbDb2, "Table space"},      {DbTeradata, "Database"},
        {DbOracle, "Tablespace"},   {DbGreenplum, "Tablespace"}, {DbParAccel, "Tablespace"},
        {DbNetezza, "Storage"},     {DbPdw, "Storage"},          {-1, "Storage"},  // -1: no database type
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StorageLocationName(c.dbType), c.name) << c.dbType;
    }
    // DB2 is a telling choice because its wording differs from the fallback: had DbLocal not been
    // resolved through the repository, "Storage" would come back.
    const RepositorySettingsGuard db2(DbDb2, "");
    EXPECT_EQ(StorageLocationName(DbLocal), "Table space");
}

TEST(DisplayNamesTest, IndexKindsByDatabase) {
    // A kind number means nothing without its database: kind 2 is "COVERING" on SQL Server and DB2
    // but "BITMAP" on Oracle, Greenplum and ParAccel. An empty string marks a kind the database
    // does not have. PDW shares the first kind with SQL Server but not the other two.
    const struct {
        int dbType;
        const char* kind1;
        const char* kind2;
        const char* kind3;
    } cases[] = {
        {DbSqlServer, "Nonclustered Index", "COVERING", "COVERING ColumnStore Index"},
        {DbDb2, "Regular Index", "COVERING", ""},
        {DbTeradata, "Index", "", ""},
        {DbOracle, "B-Tree Index", "BITMAP", ""},
        {DbGreenplum, "B-Tree Index", "BITMAP", ""},
        {DbParAccel, "B-Tree Index", "BITMAP", ""},
        {DbHive, "Compact", "", ""},
        {DbPdw, "Nonclustered Index", "", ""},
        {DbNetezza, "", "", ""},
        {DbCustom, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndexTypeName(c.dbType, 1), c.kind1) << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 2), c.kind2) << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 3), c.kind3) << c.dbType;
        // 0 and 4 lie just outside the kinds and must give an empty name on each database in the
        // table.
        EXPECT_EQ(IndexTypeName(c.dbType, 0), "") << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 4), "") << c.dbType;
    }
    const RepositorySettingsGuard oracle(DbOracle, "");
    EXPECT_EQ(IndexTypeName(DbLocal, 1), "B-Tree Index");
}

TEST(DisplayNamesTest, DistributionCodes) {
    // The reverse lookup needs the database too: "Random (Round-Robin)" is E on PDW, where R is
    // taken by "Replicate", but R on SQL Server. PDW accepts two names for E, one of them shown
    // here in lower case. An empty name gives an empty code, not a default.
    const struct {
        int dbType;
        const char* name;
        const char* code;
    } cases[] = {
        {DbPdw, "Round_Robin", "E"},
        {DbPdw, "random (round-robin)", "E"},
        {DbPdw, "Hash", "H"},
        {DbPdw, "Replicate", "R"},
        {DbSqlServer, "Random (Round-Robin)", "R"},
        {DbNetezza, "Netezza Designated", "N"},
        {DbPdw, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DistributionCode(c.dbType, c.name), c.code) << c.dbType << "/" << c.name;
    }
    // On the repository's own type a name and its code read back into each other.
    const RepositorySettingsGuard pdw(DbPdw, "");
    // Only codes with a name of their own survive the round trip. An empty code would not: on a
    // PDW dimension it reads "Replicate", which goes back to R.
    for (const char* code : {"E", "R", "H"}) {
        EXPECT_EQ(DistributionCode(DbLocal, NetezzaDistributionName(DbLocal, static_cast<int>(Dimension), code)), code)
            << code;
    }
}

TEST(DisplayNamesTest, SubTypeLettersByTypeAndDatabase) {
    // The letters are compared as a string, so their order is fixed as well as their presence. The
    // database adds or removes some: a fact table has DRWE on SQL Server and Oracle, DRW on DB2
    // and only D on Teradata. An empty string means that the type has no sub-types to offer.
    const struct {
        int dbType;
        Orlevant::ObjectType type;
        const char* letters;
    } cases[] = {
        {DbSqlServer, FactTable, "DRWE"},   {DbOracle, FactTable, "DRWE"},
        {DbDb2, FactTable, "DRW"},          {DbTeradata, FactTable, "D"},
        {DbTeradata, Dimension, "DCPRHTW"}, {DbSqlServer, Dimension, "DCPRTMW"},
        {DbSqlServer, StageTable, "SDW"},   {DbTeradata, Aggregate, "DFJSW"},
        {DbSqlServer, Aggregate, "ASW"},    {DbSqlServer, DimensionView, "VFOWU"},
        {DbTeradata, View, "VWUF"},         {DbOracle, View, "VWU"},
        {DbSqlServer, JoinIndex, "J"},      {DbSqlServer, Retro, "DCW"},
        {DbSqlServer, RetroCopy, "DCW"},    {DbSqlServer, DataStore, "DH"},
        {DbSqlServer, Custom1, "DH"},       {DbSqlServer, Custom2, "DH"},
        {DbSqlServer, Edw3Nf, "NH"},        {DbSqlServer, Hub, "D"},
        {DbSqlServer, Link, "D"},           {DbSqlServer, Satellite, "H"},
        {DbSqlServer, LoadTable, ""},       {DbSqlServer, Export, ""},
        {DbSqlServer, Procedure, ""},
    };
    for (const auto& c : cases) {
        const int type = static_cast<int>(c.type);
        const std::vector<char> letters = TableSubTypeLetters(c.dbType, type);
        EXPECT_EQ(std::string(letters.begin(), letters.end()), c.letters) << c.dbType << "/" << type;
    }
    // Of the two explicit View rows above only Teradata's has the letter F, so "VWUF" proves that
    // DbLocal took the repository's type.
    const RepositorySettingsGuard teradata(DbTeradata, "");
    const std::vector<char> repository = TableSubTypeLetters(DbLocal, static_cast<int>(View));
    EXPECT_EQ(std::string(repository.begin(), repository.end()), "VWUF");
}

TEST(DisplayNamesTest, SubTypeCodesFromNames) {
    // The object type can decide before the name does: KpiFactTable gives S even for "Detail", and
    // "Dimension View" is V on Dimension and DimensionView but D on View. An empty name gives an
    // empty code.
    const struct {
        Orlevant::ObjectType type;
        const char* name;
        const char* code;
    } cases[] = {
        {FactTable, "KPI", "S"},
        {KpiFactTable, "Detail", "S"},
        {FactTable, "Rollup", "R"},
        {Dimension, "Dimension View", "V"},
        {DimensionView, "Dimension View", "V"},
        {View, "Dimension View", "D"},
        {Dimension, "Ranged Dimension", "R"},
        {StageTable, "Stage", "S"},
        {FactTable, "", ""},
        {Aggregate, "", ""},
    };
    for (const auto& c : cases) {
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(TableSubTypeCode(type, c.name), c.code) << type << "/" << c.name;
    }
    // The comparison is exact: a capital D in the second word is enough to make the name count as
    // something else.
    EXPECT_FALSE(IsNotDateDimensionName("Date dimension"));
    EXPECT_TRUE(IsNotDateDimensionName("Date Dimension"));
    EXPECT_TRUE(IsNotDateDimensionName(""));
}

TEST(DisplayNamesTest, ObjectTypeCharacters) {
    // The expected value is an int so that -1, for a type without a character, fits beside the
    // letters. Letter case is significant: upper and lower case are both in use, and folding them
    // would change codes such as the 'l' of RetroCopy.
    const struct {
        Orlevant::ObjectType type;
        int character;
    } cases[] = {
        {KpiFactTable, 'K'},  {FactTable, 'F'},     {Dimension, 'G'}, {StageTable, 'H'}, {LoadTable, 'I'},
        {Aggregate, 'J'},     {DimensionView, 'W'}, {Export, 'S'},    {View, 'T'},       {File, 'U'},
        {JoinIndex, 'V'},     {Retro, 'X'},         {RetroCopy, 'l'}, {DataStore, 'Y'},  {Edw3Nf, 'Z'},
        {Hub, 'm'},           {Satellite, 'n'},     {Link, 'o'},      {Custom1, 'p'},    {Custom2, 'q'},
        {SourceMapping, 'r'}, {Procedure, -1},      {Index, -1},
    };
    for (const auto& c : cases) {
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(ObjectTypeCharacterCode(type), c.character) << type;
    }
    EXPECT_EQ(ObjectTypeCharacterCode(33), -1);  // 33 is no type
}

TEST(DisplayNamesTest, PartitioningByTypeSubTypeAndEffectiveDatabase) {
    // Type, sub-type letter and database decide together. SQL Server, DB2 and Oracle take fact
    // tables, except those whose sub-type starts with W or E, as "Exchange" shows. The lower-case
    // "w" is not such a letter and passes. Hive accepts a dimension and even a W fact table, and
    // Teradata refuses.
    const struct {
        Orlevant::ObjectType type;
        const char* typeInd;
        int effectiveDbType;
        bool supported;
    } cases[] = {
        {FactTable, "D", DbSqlServer, true},      {FactTable, "", DbDb2, true},
        {FactTable, "R", DbOracle, true},         {FactTable, "W", DbSqlServer, false},
        {FactTable, "Exchange", DbOracle, false}, {FactTable, "D", DbTeradata, false},
        {Dimension, "D", DbSqlServer, false},     {FactTable, "W", DbHive, true},
        {Dimension, "D", DbHive, true},           {FactTable, "w", DbSqlServer, true},
    };
    for (const auto& c : cases) {
        // The effective database type is set on the object itself, so no repository guard is
        // needed here.
        structVxlObject object;
        object.objType = static_cast<int>(c.type);
        object.typeInd = c.typeInd;
        object.effectiveDbType = c.effectiveDbType;
        EXPECT_EQ(ObjectSupportsPartitioning(object), c.supported)
            << object.objType << "/" << c.typeInd << "/" << c.effectiveDbType;
    }
}

}  // namespace
