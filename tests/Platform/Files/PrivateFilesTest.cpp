// The private directory of a process: made on first use, gone with the process.
#include "Platform/Files/PrivateFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScopedVariable.h"
#include "TempDir.h"

namespace {

// A process without a usable runtime directory makes one of its own under the
// temporary directory; when it exits, the directory goes with the files in it.
TEST(PrivateFilesTest, ProcessDirectoryGoesWithTheProcess) {
    VxlTest::TempDir temporary;
    const VxlTest::ScopedVariable noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const VxlTest::ScopedVariable temporaryDirectory("TMPDIR", temporary.path().string());
    const std::string made = temporary.path().string() + "/vxlsql-";
    EXPECT_EXIT(
        {
            const std::string directory = Platform::Files::PrivateDirectory();
            std::string errorText;
            const bool written = Platform::Files::WriteNewFile(directory + "/page.htm", "<html></html>\n", errorText);
            std::fprintf(stderr, "%s %s\n", directory.c_str(), written ? "written" : errorText.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), made + "[A-Za-z0-9]{6} written");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

}  // namespace
