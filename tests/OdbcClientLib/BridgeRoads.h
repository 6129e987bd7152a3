// BridgeRoads: one session through each bridge road and in process, for suites over both drivers and servers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "NativeServerRoad.h"
#include "OdbcClientLib/OdbcClient.h"
#include "TestDatabases.h"

namespace VxlTest {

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
        connected_ = Orlevant::OdbcClient::Connect(connection_, source.dsn.c_str(), source.user.c_str(),
                                                   source.password.c_str(), architecture) == SQL_SUCCESS;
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
        return std::make_unique<RoadSession>(Source(), Orlevant::OdbcArchitecture::Bits64);
    }
    std::unique_ptr<RoadSession> ThroughTheBridge() {
        if (std::get<1>(GetParam()) == Road::I386Server) {
            return std::make_unique<RoadSession>(Source(), Orlevant::OdbcArchitecture::Bits32);
        }
        road_.emplace(Orlevant::OdbcArchitecture::Bits64);
        return std::make_unique<RoadSession>(Source(), Orlevant::OdbcArchitecture::Bits64);
    }
    // Back to in process for what follows the bridge's part.
    void LeaveTheBridge() { road_.reset(); }

private:
    std::optional<NativeServerRoad> road_;
};

}  // namespace VxlTest
