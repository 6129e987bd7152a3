// RealDriversTest: one test body over each real driver, in process ("64") and through the bridge ("32").
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "OdbcClientLib/OdbcClient.h"
#include "TestDatabases.h"

namespace VxlTest {

using Orlevant::OdbcArchitecture;

using DriverAndArchitecture = std::tuple<TestDataSource, OdbcArchitecture>;

inline std::string DriverAndArchitectureName(const ::testing::TestParamInfo<DriverAndArchitecture>& parameter) {
    return DataSourceName(std::get<0>(parameter.param)) +
           (std::get<1>(parameter.param) == OdbcArchitecture::Bits64 ? "_64" : "_32");
}

inline const auto BothArchitectures = ::testing::Values(OdbcArchitecture::Bits64, OdbcArchitecture::Bits32);

class RealDriversTest : public ::testing::TestWithParam<DriverAndArchitecture> {
protected:
    static void SetUpTestSuite() { UseTestDataSources(); }

    const TestDataSource& Source() const { return std::get<0>(GetParam()); }
    OdbcArchitecture Architecture() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        ASSERT_EQ(SQLAllocEnv(&environment_), SQL_SUCCESS);
        ASSERT_EQ(SQLAllocConnect(environment_, &connection_), SQL_SUCCESS);
        const TestDataSource& source = Source();
        ASSERT_EQ(
            Orlevant::OdbcClient::Connect(connection_, source.dsn.c_str(), source.user.c_str(), source.password.c_str(),
                                          Architecture(), Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30))),
            SQL_SUCCESS)
            << ReadError(environment_, connection_, SQL_NULL_HSTMT).message;
        ASSERT_EQ(SQLAllocStmt(connection_, &statement_), SQL_SUCCESS);
        // Each test owns its table; a run that died earlier may have left it behind.
        Execute("DROP TABLE IF EXISTS vxl_odbc_test");
    }

    void TearDown() override {
        if (statement_ != SQL_NULL_HSTMT) {
            Execute("DROP TABLE IF EXISTS vxl_odbc_test");
            SQLFreeStmt(statement_, SQL_DROP);
        }
        // A connection left open would hold SQLite's file lock and stall later tests.
        EXPECT_EQ(SQLDisconnect(connection_), SQL_SUCCESS)
            << ReadError(environment_, connection_, SQL_NULL_HSTMT).message;
        EXPECT_EQ(SQLFreeConnect(connection_), SQL_SUCCESS);
        EXPECT_EQ(SQLFreeEnv(environment_), SQL_SUCCESS);
    }

    bool IsPostgreSql() const { return Source().database == TestDatabase::PostgreSql; }

    SQLRETURN Execute(const std::string& sql) {
        SQLFreeStmt(statement_, SQL_CLOSE);
        return SQLExecDirect(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    }

    ::testing::AssertionResult Succeeds(const std::string& sql) {
        const SQLRETURN result = Execute(sql);
        if (SQL_SUCCEEDED(result)) {
            return ::testing::AssertionSuccess();
        }
        const OdbcDiagnostic diagnostic = ReadError(environment_, connection_, statement_);
        return ::testing::AssertionFailure()
               << sql << " gave " << result << ": " << diagnostic.state << " " << diagnostic.message;
    }

    std::string InfoText(SQLUSMALLINT infoType) {
        std::array<SQLCHAR, 256> text{};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQLGetInfo(connection_, infoType, text.data(), text.size(), &length), SQL_SUCCESS);
        return reinterpret_cast<const char*>(text.data());
    }

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
};

}  // namespace VxlTest
