// The in-process back end and the loading of the driver manager.
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/VxOdbcDispatcher.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

using Orlevant::OdbcArchitecture;

// Looks for the module as a plain substring of this process's memory map, where a mapped library
// is listed by path. If the map cannot be opened the text stays empty and the answer is false.
bool ProcessHasLoaded(const std::string& module) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(module) != std::string::npos;
}

TEST(VxOdbcDirectBackEndTest, HasNoRowSizeLimitAndArchitecture64) {
    Orlevant::VxOdbcDirectBackEnd backEnd;
    EXPECT_EQ(backEnd.GetArchitecture(), OdbcArchitecture::Bits64);
    // 65535 is the largest value a SQLUSMALLINT holds, so both ends of the range are tried.
    for (SQLUSMALLINT columns : {0, 1, 65535}) {
        EXPECT_EQ(backEnd.GetMaxRowSize(columns), std::nullopt) << columns;
    }
}

// Run in a process of its own so that no other test has loaded the driver manager.
TEST(VxOdbcDirectBackEndDeathTest, AMissingInstallerFailsAndUnloadsTheDriverManagerAgain) {
    // The threadsafe style starts the test binary afresh for the child, so libraries loaded by
    // earlier tests are not mapped there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            try {
                Orlevant::VxOdbcDirectBackEnd backEnd("libodbc.so.2", "libvxl-no-such-installer.so.2");
            } catch (const std::runtime_error& error) {
                const bool named =
                    std::string(error.what()).starts_with("Error loading libvxl-no-such-installer.so.2: ");
                // The exit status is the child's result: 0 for the right text and an unloaded
                // driver manager, 1 if either is wrong, 2 if nothing was thrown.
                std::exit(named && !ProcessHasLoaded("libodbc.so.2") ? 0 : 1);
            }
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(VxOdbcDirectBackEndTest, AMissingDriverManagerNamesItAndTheLoaderText) {
    try {
        Orlevant::VxOdbcDirectBackEnd backEnd("libvxl-no-such-manager.so.2", "libodbcinst.so.2");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        // The prefix is the back end's own, the rest the dynamic loader's text.
        EXPECT_THAT(error.what(), ::testing::StartsWith("Error loading libvxl-no-such-manager.so.2: "));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("cannot open shared object file"));
    }
}

}  // namespace
}  // namespace VxlTest
