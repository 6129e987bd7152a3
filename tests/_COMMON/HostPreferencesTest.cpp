// Host preference codes and names.
#include "_COMMON/HostPreferences.h"

#include <gtest/gtest.h>

// Pins the lookups between host preference codes such as UANY and names such as "Unix Preferred".
// Letter case is ignored, but the whole text must match, so "WIN " with its blank finds nothing.
TEST(HostPreferencesTest, LookupsIgnoreLetterCase) {
    EXPECT_EQ(HostPreferenceName("wany"), "Windows Preferred");
    EXPECT_EQ(HostPreferenceName("UNIX"), "Unix Only");
    EXPECT_EQ(HostPreferenceCode("unix preferred"), "UANY");
    EXPECT_EQ(HostPreferenceName("WIN "), "");
    EXPECT_EQ(HostPreferenceCode("Windows"), "");
    EXPECT_TRUE(IsHostPreferenceCode("Win"));
    EXPECT_FALSE(IsHostPreferenceCode("Windows Only"));
    EXPECT_TRUE(IsHostPreferenceName("WINDOWS ONLY"));
    EXPECT_FALSE(IsHostPreferenceName("WIN"));
}
