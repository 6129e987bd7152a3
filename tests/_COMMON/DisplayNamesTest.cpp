// Display names of schedule frequencies, distributions and table sub-types.
#include <gtest/gtest.h>

#include "RepositorySettingsGuard.h"
#include "_COMMON/DisplayNames.h"

namespace {

TEST(DisplayNamesTest, ScheduleFrequencies) {
    EXPECT_EQ(ScheduleFrequencyName(0), "Never");
    EXPECT_EQ(ScheduleFrequencyName(2), "Monday");
    EXPECT_EQ(ScheduleFrequencyName(8), "Sunday");
    EXPECT_EQ(ScheduleFrequencyName(10), "End Month");
    EXPECT_EQ(ScheduleFrequencyName(11), "Unknown Frequency");
    EXPECT_EQ(ScheduleFrequencyName(-1), "Unknown Frequency");
}

TEST(DisplayNamesTest, DistributionsByDatabaseType) {
    const struct {
        int dbType, objectType;
        const char* code;
        const char* name;
    } cases[] = {
        {6, 5, "N", "Netezza Designated"}, {11, 5, "N", "Hash"},          {11, 6, "E", "Round_Robin"},
        {6, 6, "E", "Random (Round-Robin)"}, {11, 6, "R", "Replicate"},  {7, 6, "R", "Random (Round-Robin)"},
        {2, 6, "H", "Hash"},                {11, 5, "", "Hash"},          {11, 9, "x", "Hash"},
        {11, 27, "", "Hash"},               {11, 6, "", "Replicate"},     {2, 6, "", "Random (Round-Robin)"},
        {11, 6, "h", "Replicate"},          {11, 6, "HH", "Replicate"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetezzaDistributionName(c.dbType, c.objectType, c.code), c.name)
            << c.dbType << "/" << c.objectType << "/" << c.code;
    }
}

TEST(DisplayNamesTest, TableSubTypesTakeTheFirstLetterUpperCased) {
    const RepositorySettingsGuard sqlServer(2, "");
    CString letter = "ranged";
    EXPECT_EQ(TableSubTypeName(6, letter, 0), "Ranged Dimension");
    EXPECT_EQ(letter, "R");
    const struct {
        int type;
        const char* letter;
        int dbType;
        const char* name;
    } cases[] = {
        {5, "P", 0, "Detail"},         {2, "x", 0, "KPI"},          {5, "x", 0, "Fact"},
        {6, "T", 4, "Time"},           {6, "T", 0, "Time Dimension"}, {12, "M", 4, "Model View"},
        {6, "M", 0, "Mapping Table"},  {18, "V", 0, "View"},        {12, "V", 0, "Dimension View"},
        {6, "z", 4, "Model Table"},    {18, "z", 0, "View"},        {7, "", 0, "Stage"},
        {8, "S", 0, "Load Table"},     {13, "I", 0, "Integration Services export"},
        {21, "C", 0, "Copy"},          {26, "x", 0, "Data Store"},  {69, "", 0, "Source Mapping"},
        {19, "q", 0, "Q"},
    };
    for (const auto& c : cases) {
        CString text = c.letter;
        EXPECT_EQ(TableSubTypeName(c.type, text, c.dbType), c.name) << c.type << "/" << c.letter;
    }
}

}  // namespace

namespace {

TEST(DisplayNamesTest, UpdateProcessingTypesBothWays) {
    const char* const names[] = {"Cursor", "Sorted Cursor", "Set", "Set+Cursor", "Merge", "Bulk Bind"};
    for (int type = 1; type <= 6; ++type) {
        EXPECT_EQ(UpdateProcessingTypeName(type), names[type - 1]);
        EXPECT_EQ(UpdateProcessingTypeFromName(names[type - 1]), type);
    }
    EXPECT_EQ(UpdateProcessingTypeName(0), "");
    EXPECT_EQ(UpdateProcessingTypeName(7), "");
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
    EXPECT_EQ(StatisticsCommandName(13), "Statistics");
    EXPECT_EQ(StatisticsCommandName(0), "Statistics");
    const struct {
        int dbType;
        const char* name;
    } cases[] = {{2, "Filegroup"}, {3, "Table space"}, {4, "Database"}, {5, "Tablespace"}, {7, "Tablespace"},
                 {10, "Tablespace"}, {6, "Storage"}, {11, "Storage"}, {-1, "Storage"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StorageLocationName(c.dbType), c.name) << c.dbType;
    }
    const RepositorySettingsGuard db2(3, "");
    EXPECT_EQ(StorageLocationName(0), "Table space");
}

TEST(DisplayNamesTest, IndexKindsByDatabase) {
    const struct {
        int dbType;
        const char* kind1;
        const char* kind2;
        const char* kind3;
    } cases[] = {
        {2, "Nonclustered Index", "COVERING", "COVERING ColumnStore Index"},
        {3, "Regular Index", "COVERING", ""},
        {4, "Index", "", ""},
        {5, "B-Tree Index", "BITMAP", ""},
        {7, "B-Tree Index", "BITMAP", ""},
        {10, "B-Tree Index", "BITMAP", ""},
        {8, "Compact", "", ""},
        {11, "Nonclustered Index", "", ""},
        {6, "", "", ""},
        {13, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndexTypeName(c.dbType, 1), c.kind1) << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 2), c.kind2) << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 3), c.kind3) << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 0), "") << c.dbType;
        EXPECT_EQ(IndexTypeName(c.dbType, 4), "") << c.dbType;
    }
    const RepositorySettingsGuard oracle(5, "");
    EXPECT_EQ(IndexTypeName(0, 1), "B-Tree Index");
}

TEST(DisplayNamesTest, DistributionCodes) {
    const struct {
        int dbType;
        const char* name;
        const char* code;
    } cases[] = {
        {11, "Round_Robin", "E"}, {11, "random (round-robin)", "E"}, {11, "Hash", "H"},
        {11, "Replicate", "R"},   {2, "Random (Round-Robin)", "R"},  {6, "Netezza Designated", "N"},
        {11, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DistributionCode(c.dbType, c.name), c.code) << c.dbType << "/" << c.name;
    }
    // On the repository's own type a name and its code read back into each other.
    const RepositorySettingsGuard pdw(11, "");
    for (const char* code : {"E", "R", "H"}) {
        EXPECT_EQ(DistributionCode(0, NetezzaDistributionName(0, 6, code)), code) << code;
    }
}

TEST(DisplayNamesTest, SubTypeLettersByTypeAndDatabase) {
    const struct {
        int dbType, type;
        const char* letters;
    } cases[] = {
        {2, 5, "DRWE"}, {5, 5, "DRWE"}, {3, 5, "DRW"},    {4, 5, "D"},       {4, 6, "DCPRHTW"},
        {2, 6, "DCPRTMW"}, {2, 7, "SDW"}, {4, 9, "DFJSW"}, {2, 9, "ASW"},     {2, 12, "VFOWU"},
        {4, 18, "VWUF"}, {5, 18, "VWU"}, {2, 20, "J"},     {2, 21, "DCW"},    {2, 22, "DCW"},
        {2, 26, "DH"},   {2, 31, "DH"},  {2, 32, "DH"},    {2, 27, "NH"},     {2, 28, "D"},
        {2, 30, "D"},    {2, 29, "H"},   {2, 8, ""},       {2, 13, ""},       {2, 1, ""},
    };
    for (const auto& c : cases) {
        const std::vector<char> letters = TableSubTypeLetters(c.dbType, c.type);
        EXPECT_EQ(std::string(letters.begin(), letters.end()), c.letters) << c.dbType << "/" << c.type;
    }
    const RepositorySettingsGuard teradata(4, "");
    const std::vector<char> repository = TableSubTypeLetters(0, 18);
    EXPECT_EQ(std::string(repository.begin(), repository.end()), "VWUF");
}

TEST(DisplayNamesTest, SubTypeCodesFromNames) {
    const struct {
        int type;
        const char* name;
        const char* code;
    } cases[] = {
        {5, "KPI", "S"},   {2, "Detail", "S"}, {5, "Rollup", "R"},          {6, "Dimension View", "V"},
        {12, "Dimension View", "V"},          {18, "Dimension View", "D"}, {6, "Ranged Dimension", "R"},
        {7, "Stage", "S"}, {5, "", ""},        {9, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableSubTypeCode(c.type, c.name), c.code) << c.type << "/" << c.name;
    }
    EXPECT_FALSE(IsNotDateDimensionName("Date dimension"));
    EXPECT_TRUE(IsNotDateDimensionName("Date Dimension"));
    EXPECT_TRUE(IsNotDateDimensionName(""));
}

TEST(DisplayNamesTest, ObjectTypeCharacters) {
    const struct {
        int type;
        int character;
    } cases[] = {
        {2, 'K'},  {5, 'F'},  {6, 'G'},  {7, 'H'},  {8, 'I'},  {9, 'J'},  {12, 'W'}, {13, 'S'},
        {18, 'T'}, {19, 'U'}, {20, 'V'}, {21, 'X'}, {22, 'l'}, {26, 'Y'}, {27, 'Z'}, {28, 'm'},
        {29, 'n'}, {30, 'o'}, {31, 'p'}, {32, 'q'}, {69, 'r'}, {1, -1},   {10, -1},  {33, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ObjectTypeCharacterCode(c.type), c.character) << c.type;
    }
}

TEST(DisplayNamesTest, PartitioningByTypeSubTypeAndEffectiveDatabase) {
    const struct {
        int type;
        const char* typeInd;
        int effectiveDbType;
        bool supported;
    } cases[] = {
        {5, "D", 2, true},  {5, "", 3, true},   {5, "R", 5, true},  {5, "W", 2, false}, {5, "Exchange", 5, false},
        {5, "D", 4, false}, {6, "D", 2, false}, {5, "W", 8, true},  {6, "D", 8, true},  {5, "w", 2, true},
    };
    for (const auto& c : cases) {
        structVxlObject object;
        object.objType = c.type;
        object.typeInd = c.typeInd;
        object.effectiveDbType = c.effectiveDbType;
        EXPECT_EQ(ObjectSupportsPartitioning(object), c.supported) << c.type << "/" << c.typeInd << "/"
                                                                   << c.effectiveDbType;
    }
}

}  // namespace
