// The in-process back end's connect never lets the driver manager read past a text.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

// A text whose terminator is the last thing before a page that cannot be read, so
// that any read past it faults at once instead of depending on the heap's layout.
class GuardedText {
public:
    explicit GuardedText(std::u16string_view text)
        : pageSize_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
        const std::size_t bytes = (text.size() + 1) * sizeof(SQLWCHAR);
        if (bytes > pageSize_) {
            throw std::length_error("text longer than a page");
        }
        mapping_ = ::mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping_ == MAP_FAILED) {
            throw std::runtime_error("mmap failed");
        }
        char* guard = static_cast<char*>(mapping_) + pageSize_;
        if (::mprotect(guard, pageSize_, PROT_NONE) != 0) {
            ::munmap(mapping_, 2 * pageSize_);
            throw std::runtime_error("mprotect failed");
        }
        text_ = reinterpret_cast<SQLWCHAR*>(guard - bytes);
        std::copy(text.begin(), text.end(), text_);
        text_[text.size()] = 0;
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    ~GuardedText() { ::munmap(mapping_, 2 * pageSize_); }

    const SQLWCHAR* Text() const { return text_; }

private:
    std::size_t pageSize_;
    void* mapping_ = nullptr;
    SQLWCHAR* text_ = nullptr;
};

struct CredentialCase {
    const char* name;
    std::u16string user;
    std::u16string password;
};

void PrintTo(const CredentialCase& credentials, std::ostream* out) { *out << credentials.name; }

class ConnectTextBoundsTest : public ::testing::TestWithParam<CredentialCase> {};

// The SQLite3 driver has no wide connect, so the driver manager converts the texts
// itself: the path that read past short credentials.
TEST_P(ConnectTextBoundsTest, ShortTextsBeforeAGuardPageConnectToANarrowDriver) {
    UseTestDataSources();
    Orlevant::VxOdbcDirectBackEnd backEnd;
    Orlevant::VxOdbcHandle environment = 0;
    Orlevant::VxOdbcHandle connection = 0;
    ASSERT_EQ(backEnd.SQLAllocEnv(&environment), SQL_SUCCESS);
    ASSERT_EQ(backEnd.SQLAllocConnect(environment, &connection), SQL_SUCCESS);

    const GuardedText dataSource(u"VxlTestSqlite");
    const GuardedText user(GetParam().user);
    const GuardedText password(GetParam().password);
    const SQLRETURN result = backEnd.SQLConnectW(connection, dataSource.Text(), user.Text(), password.Text());
    EXPECT_TRUE(SQL_SUCCEEDED(result)) << result;

    if (SQL_SUCCEEDED(result)) {
        backEnd.SQLDisconnect(connection);
    }
    backEnd.SQLFreeConnect(connection);
    backEnd.SQLFreeEnv(environment);
}

INSTANTIATE_TEST_SUITE_P(Credentials, ConnectTextBoundsTest,
                         ::testing::Values(CredentialCase{"Empty", u"", u""},
                                           CredentialCase{"Short", u"u", u"pw"},
                                           CredentialCase{"NonAscii", u"\u00fcser", u"p\u00e4ss"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace VxlTest
