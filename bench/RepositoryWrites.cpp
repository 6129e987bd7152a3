// repository-writes: times 1,000 repository writes, each outside a caller's transaction, on the PostgreSQL test repository.
//
// repository-writes <folder> [32]: the folder holds an odbc.ini and odbcinst.ini naming
// the PostgreSQL test data source as tools/testenv/testenv.sh writes them, its server
// running. Each write adds one UI configuration named "bench_write_<n>"; they are
// removed before and after. With 32 the writes reach the repository through the
// i386 ODBC server, as VxlSQL's default road does. Prints the time of all writes on
// the clock, in milliseconds.
#include <chrono>
#include <cstdio>
#include <string>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/WideString.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TestDatabases.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr int kWrites = 1000;

}  // namespace

int main(int argc, char** argv) {
    const bool bridged = argc == 3 && std::string(argv[2]) == "32";
    if (argc != 2 && !bridged) {
        std::fprintf(stderr, "usage: repository-writes <testenv folder> [32]\n");
        return 2;
    }
    VxlTest::UseTestDataSources(argv[1]);
    const VxlTest::TestDataSource source = VxlTest::PostgreSqlSources().front();
    const std::string user = Orlevant::Utf16ToUtf8(source.user);
    InitializeMetaGlobals(
        Orlevant::Utf16ToUtf8(source.dsn).c_str(), user.c_str(), Orlevant::Utf16ToUtf8(source.password).c_str(), "",
        "", user.c_str(), 4,
        static_cast<int>(bridged ? Orlevant::OdbcArchitecture::Bits32 : Orlevant::OdbcArchitecture::Bits64));
    CVxlMetaCom meta;
    // The first write logs in; the writes are timed from the second on.
    if (!meta.InsertUiConfig("bench_write_0", "T", "bench", "{}")) {
        std::fprintf(stderr, "the first write failed: %s\n", meta.lastError.GetString());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int write = 1; write <= kWrites; ++write) {
        if (!meta.InsertUiConfig(("bench_write_" + std::to_string(write)).c_str(), "T", "bench", "{}")) {
            std::fprintf(stderr, "write %d failed: %s\n", write, meta.lastError.GetString());
            return 1;
        }
    }
    std::printf("%d writes: %.0f ms\n", kWrites,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
