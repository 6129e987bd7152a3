// DispatcherFixture: the ODBC functions over a mock back end of architecture "64".
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "MockBackEnd.h"
#include "OdbcClientLib/OdbcClient.h"
#include "ScopedDispatcher.h"

namespace VxlTest {

// Sets up the client's ODBC functions over one mock back end, so that tests can call them as an
// application would and look at what reaches the mock. Building the fixture makes the mock, gives
// it default answers and hands it to the scoped dispatcher, while a plain pointer stays behind for
// expectations. The helpers then allocate in ODBC's order: environment, connection, statement.
inline std::uint64_t IdOf(SQLHANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }
inline SQLHANDLE HandleOf(std::uint64_t id) { return reinterpret_cast<SQLHANDLE>(static_cast<std::uintptr_t>(id)); }

// Back-end handles come from one counter starting at 1000, so every allocation of
// the mock is told apart; the mock answers SQL_SUCCESS unless a test says otherwise.
class DispatcherFixture : public ::testing::Test {
protected:
    DispatcherFixture() : scope_(MakeBackEnds()) {}

    std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> MakeBackEnds() {
        using ::testing::_;
        using ::testing::Return;
        auto mock = std::make_unique<::testing::NiceMock<MockBackEnd>>();
        // The list returned below takes ownership, so the pointer is taken before the move and
        // must not be deleted through.
        backEnd_ = mock.get();
        ON_CALL(*backEnd_, GetArchitecture()).WillByDefault(Return(Orlevant::OdbcArchitecture::Bits64));
        // The three allocators share the counter: an environment, a connection and a statement
        // made in turn get 1000, 1001 and 1002, so a handle passed at the wrong level cannot match
        // by chance.
        ON_CALL(*backEnd_, SQLAllocEnv(_)).WillByDefault([this](Orlevant::VxOdbcHandle* handle) {
            *handle = nextBackEndHandle_++;
            return SQL_SUCCESS;
        });
        ON_CALL(*backEnd_, SQLAllocConnect(_, _))
            .WillByDefault([this](Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle* handle) {
                *handle = nextBackEndHandle_++;
                return SQL_SUCCESS;
            });
        ON_CALL(*backEnd_, SQLAllocStmt(_, _))
            .WillByDefault([this](Orlevant::VxOdbcHandle, Orlevant::VxOdbcHandle* handle) {
                *handle = nextBackEndHandle_++;
                return SQL_SUCCESS;
            });
        return BackEndList(std::move(mock));
    }

    SQLHENV AllocEnv() {
        SQLHENV environment = SQL_NULL_HENV;
        // EXPECT is used because ASSERT needs a function returning void; after a failure the
        // caller still gets a handle, null if none was written.
        EXPECT_EQ(SQLAllocEnv(&environment), SQL_SUCCESS);
        return environment;
    }

    SQLHDBC AllocConnection(SQLHENV environment) {
        SQLHDBC connection = SQL_NULL_HDBC;
        EXPECT_EQ(SQLAllocConnect(environment, &connection), SQL_SUCCESS);
        return connection;
    }

    SQLHDBC Connected(SQLHENV environment) {
        SQLHDBC connection = AllocConnection(environment);
        EXPECT_EQ(Connect(connection), SQL_SUCCESS);
        return connection;
    }

    static SQLRETURN Connect(SQLHDBC connection) {
        // The architecture asked for is the one that the mock reports.
        return Orlevant::OdbcClient::Connect(connection, L"Dsn", L"user", L"password",
                                             Orlevant::OdbcArchitecture::Bits64,
                                             Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
    }

    SQLHSTMT Statement(SQLHDBC connection) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        EXPECT_EQ(SQLAllocStmt(connection, &statement), SQL_SUCCESS);
        return statement;
    }

    ::testing::NiceMock<MockBackEnd>* backEnd_ = nullptr;
    Orlevant::VxOdbcHandle nextBackEndHandle_ = 1000;
    // Must stay the last member: its initializer runs MakeBackEnds, which sets backEnd_, and a
    // backEnd_ declared later would then be reset to null by its own initializer.
    ScopedDispatcher scope_;
};

}  // namespace VxlTest
