// BridgeRoads: one session through each bridge road and in process, for suites over both drivers and servers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "NativeServerRoad.h"
#include "OdbcClientLib/OdbcClient.h"
#include "TestDatabases.h"

namespace VxlTest {

// Bytes as hexadecimal digits, for failure messages.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

// The SQLSTATEs of the statement's diagnostic records, in order, joined by
// commas; reading them changes nothing.
inline std::string RecordStates(SQLHSTMT statement) {
    std::string states;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement, record, state, &nativeError, message,
                                         sizeof message, &length))) {
            return states;
        }
        states += (states.empty() ? "" : ",") + std::string(reinterpret_cast<const char*>(state));
    }
}

enum class Road { I386Server, NativeServer };

using DriverAndRoad = std::tuple<TestDataSource, Road>;

inline std::string DriverAndRoadName(const ::testing::TestParamInfo<DriverAndRoad>& parameter) {
    return DataSourceName(std::get<0>(parameter.param)) +
           (std::get<1>(parameter.param) == Road::I386Server ? "_i386Server" : "_NativeServer");
}

// One connection with one statement, freed in reverse order.
class RoadSession {
public:
    RoadSession(const TestDataSource& source, Orlevant::OdbcArchitecture architecture) {
        EXPECT_EQ(SQLAllocEnv(&environment_), SQL_SUCCESS);
        EXPECT_EQ(SQLAllocConnect(environment_, &connection_), SQL_SUCCESS);
        connected_ = Orlevant::OdbcClient::Connect(
                         connection_, source.dsn.c_str(), source.user.c_str(), source.password.c_str(), architecture,
                         Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))) == SQL_SUCCESS;
        EXPECT_TRUE(connected_) << ReadError(environment_, connection_, SQL_NULL_HSTMT).message;
        if (connected_) {
            EXPECT_EQ(SQLAllocStmt(connection_, &statement_), SQL_SUCCESS);
        }
    }
    ~RoadSession() {
        if (statement_ != SQL_NULL_HSTMT) {
            SQLFreeStmt(statement_, SQL_DROP);
        }
        if (connected_) {
            EXPECT_EQ(SQLDisconnect(connection_), SQL_SUCCESS);
        }
        SQLFreeConnect(connection_);
        SQLFreeEnv(environment_);
    }
    RoadSession(const RoadSession&) = delete;
    RoadSession& operator=(const RoadSession&) = delete;

    SQLHDBC Connection() const { return connection_; }
    SQLHSTMT Statement() const { return statement_; }
    OdbcDiagnostic Error() const { return ReadError(environment_, connection_, statement_); }
    OdbcDiagnostic ConnectionError() const { return ReadError(environment_, connection_, SQL_NULL_HSTMT); }

    // Runs the statement on a statement closed and unbound first.
    ::testing::AssertionResult Runs(const std::string& sql) {
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_UNBIND);
        const SQLRETURN result =
            SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
        if (SQL_SUCCEEDED(result)) {
            return ::testing::AssertionSuccess();
        }
        const OdbcDiagnostic diagnostic = Error();
        return ::testing::AssertionFailure() << sql << " gave " << result << ": " << diagnostic.state << " "
                                             << diagnostic.message;
    }

private:
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    bool connected_ = false;
};

// A suite over both drivers and both servers that compares the bridge with
// the same calls in process.
class DriverAndRoadTest : public ::testing::TestWithParam<DriverAndRoad> {
protected:
    static void SetUpTestSuite() { UseTestDataSources(); }

    const TestDataSource& Source() const { return std::get<0>(GetParam()); }
    bool IsPostgreSql() const { return Source().database == TestDatabase::PostgreSql; }

    // The same session in process first, then through the road's server; the
    // native server takes the place of the in-process back end only now.
    std::unique_ptr<RoadSession> InProcess() {
        // In process is the driver in this process: the native server of an
        // earlier comparison in the same test goes first, or that comparison's
        // bridge would stand on both sides of this one.
        LeaveTheBridge();
        return std::make_unique<RoadSession>(Source(), Orlevant::OdbcArchitecture::Bits64);
    }
    std::unique_ptr<RoadSession> ThroughTheBridge() {
        const Orlevant::OdbcArchitecture architecture = std::get<1>(GetParam()) == Road::I386Server
                                                            ? Orlevant::OdbcArchitecture::Bits32
                                                            : Orlevant::OdbcArchitecture::Bits64;
        road_.emplace(architecture, channelSize_);
        return std::make_unique<RoadSession>(Source(), architecture);
    }
    // The bridge of either road uses channels of SmallChannelSize from the next
    // ThroughTheBridge on: values of a few channels then take every path of
    // pieces that values past the default channel take.
    void UseSmallChannels() { channelSize_ = SmallChannelSize; }
    // The outcomes of the same calls in process, then through the road's server.
    template <class Run>
    auto InProcessThenBridged(Run&& run) {
        decltype(run(std::declval<RoadSession&>())) inProcess;
        {
            const auto session = InProcess();
            inProcess = run(*session);
        }
        const auto session = ThroughTheBridge();
        return std::make_pair(std::move(inProcess), run(*session));
    }
    // Back to in process for what follows the bridge's part.
    void LeaveTheBridge() { road_.reset(); }
    // The i386 server, started by this process's first "32" call, checks its
    // heap as glibc can (MALLOC_CHECK_ takes the debugging malloc since 2.34);
    // under qemu's user mode the preload is the emulated program's alone.
    void CheckTheI386ServersHeap() {
        if (std::get<1>(GetParam()) == Road::I386Server) {
            ::setenv("MALLOC_CHECK_", "3", 1);
            ::setenv("QEMU_SET_ENV", "LD_PRELOAD=/usr/lib/i386-linux-gnu/libc_malloc_debug.so.0", 1);
        }
    }

private:
    std::optional<std::uint32_t> channelSize_;
    std::optional<NativeServerRoad> road_;
};

}  // namespace VxlTest
