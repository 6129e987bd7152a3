// Values past what the bridge carries are refused as a driver refuses, and the program goes on, on both servers.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>

#include "BridgeRoads.h"
#include "OdbcBridgeCommonLib/BridgeCaps.h"

namespace VxlTest {
namespace {

// Bytes the application holds without their pages ever being made: a value
// of them costs nothing until it is read.
class UntouchedBytes {
public:
    explicit UntouchedBytes(std::size_t size)
        : size_(size), bytes_(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    ~UntouchedBytes() {
        if (bytes_ != MAP_FAILED) {
            ::munmap(bytes_, size_);
        }
    }
    UntouchedBytes(const UntouchedBytes&) = delete;
    UntouchedBytes& operator=(const UntouchedBytes&) = delete;

    void* Data() const { return bytes_ == MAP_FAILED ? nullptr : bytes_; }

private:
    std::size_t size_;
    void* bytes_;
};

class BridgeCapsRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override { UseSmallChannels(); }
};

// An input value one byte longer than the bridge carries, which would go
// ahead of its execution in pieces: the execution fails with SQL_ERROR and
// its record, as a driver's refusal does, nothing of the value travels, and
// the same statement runs the next execution.
TEST_P(BridgeCapsRoadTest, AValuePastTheCapIsRefusedAndTheProgramGoesOn) {
    const auto size = static_cast<std::size_t>(Orlevant::BridgeValueMostBytes) + 1;
    const UntouchedBytes value(size);
    ASSERT_NE(value.Data(), nullptr);
    const auto session = ThroughTheBridge();
    SQLLEN length = static_cast<SQLLEN>(size);
    // An input value is as long as its length says, whatever buffer length is bound.
    ASSERT_EQ(SQLBindParameter(session->Statement(), 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, size, 0,
                               value.Data(), 0, &length),
              SQL_SUCCESS);
    const char* const sql = IsPostgreSql() ? "SELECT length(CAST(? AS BYTEA))" : "SELECT length(?)";
    EXPECT_EQ(SQLExecDirect(session->Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS),
              SQL_ERROR);
    const OdbcDiagnostic refusal = session->Error();
    EXPECT_EQ(refusal.state, "S1001");
    EXPECT_NE(refusal.message.find("1073741824"), std::string::npos) << refusal.message;

    // The same value at a length the bridge carries.
    length = 5;
    ASSERT_EQ(SQLExecDirect(session->Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS),
              SQL_SUCCESS)
        << session->Error().message;
    SQLINTEGER counted = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLBindCol(session->Statement(), 1, SQL_C_SLONG, &counted, 0, &indicator), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(session->Statement()), SQL_SUCCESS);
    EXPECT_EQ(counted, 5);
    SQLFreeStmt(session->Statement(), SQL_CLOSE);
    SQLFreeStmt(session->Statement(), SQL_RESET_PARAMS);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BridgeCapsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest
