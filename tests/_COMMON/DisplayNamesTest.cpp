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
