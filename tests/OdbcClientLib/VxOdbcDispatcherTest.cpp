// The handle dispatcher seen through the ODBC functions, over a mock back end.
#include "OdbcClientLib/VxOdbcDispatcher.h"

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "DispatcherFixture.h"
#include "OdbcDriverManager/OdbcText.h"
#include "OdbcClientLib/RefusedCallException.h"

namespace VxlTest {
namespace {

using Orlevant::OdbcArchitecture;
using Orlevant::VxOdbcDispatcher;
using Orlevant::VxOdbcHandle;
using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;

using HandleIdTest = DispatcherFixture;

TEST_F(HandleIdTest, OneCounterServesAllKindsAndNeverRepeats) {
    // Allocations take ids in order whatever their kind: environment 1, connections 2 and 3,
    // statement 4. The connect in between also allocates back-end handles, but those are numbered
    // separately and use up no id.
    SQLHENV environment = AllocEnv();
    SQLHDBC first = AllocConnection(environment);
    SQLHDBC second = AllocConnection(environment);
    ASSERT_EQ(Connect(first), SQL_SUCCESS);
    SQLHSTMT statement = Statement(first);
    EXPECT_EQ(IdOf(environment), 1u);
    EXPECT_EQ(IdOf(first), 2u);
    EXPECT_EQ(IdOf(second), 3u);
    EXPECT_EQ(IdOf(statement), 4u);

    // A refused allocation uses no number, and a freed one is never handed out again.
    EXPECT_EQ(SQLAllocEnv(nullptr), SQL_ERROR);
    ASSERT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
    // This expectation is newer than the fixture's set-up, so gMock tries it first. It refuses one
    // allocation and then serves later ones from the fixture's back-end counter, which keeps the
    // back-end handles distinct.
    EXPECT_CALL(*backEnd_, SQLAllocStmt(_, _))
        .WillOnce(Return(SQL_ERROR))
        .WillRepeatedly([this](VxOdbcHandle, VxOdbcHandle* handle) {
            *handle = nextBackEndHandle_++;
            return SQL_SUCCESS;
        });
    // The handle starts as 77 so that the 0 checked below proves the dispatcher wrote to it even
    // though the allocation failed.
    SQLHSTMT refused = HandleOf(77);
    EXPECT_EQ(SQLAllocStmt(first, &refused), SQL_ERROR);
    EXPECT_EQ(IdOf(refused), 0u) << "the output is cleared first";
    // Id 4 was freed and two allocations were refused, yet the next ids are 5 and 6: no number is
    // reused and none is skipped.
    EXPECT_EQ(IdOf(Statement(first)), 5u);
    EXPECT_EQ(IdOf(AllocEnv()), 6u);
}

TEST_F(HandleIdTest, ZeroAndUnknownIdsAreInvalidHandles) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLLEN rows = 0;
    // Nothing has been allocated in this test, so 99, 12 and 1 are as unknown as 0. The calls
    // cover statement, connection and environment handles, and each must be answered with the
    // return code alone.
    EXPECT_EQ(SQLFetch(HandleOf(0)), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLRowCount(HandleOf(99), &rows), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLAllocStmt(HandleOf(0), &statement), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLFreeEnv(HandleOf(0)), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLDisconnect(HandleOf(12)), SQL_INVALID_HANDLE);
    // Handle type 4 is ODBC's descriptor type, which is none of the three kinds used here. It gets
    // the same answer as an unknown id.
    EXPECT_EQ(SQLFreeHandle(4, HandleOf(1)), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLEndTran(4, HandleOf(1), SQL_COMMIT), SQL_INVALID_HANDLE);
    // The row size is returned as a value, which leaves no return code to carry
    // SQL_INVALID_HANDLE, so the bad handle comes out as an exception.
    EXPECT_THROW(Orlevant::OdbcClient::GetMaxRowSize(HandleOf(0), 3), VxOdbcDispatcher::InvalidHandleException);
}

using ConnectOptionTest = DispatcherFixture;

// The connect's own login bound is the last option set before it.
TEST_F(ConnectOptionTest, OptionsSetBeforeConnectAreReplayedInOrderBeforeTheConnect) {
    SQLHDBC connection = AllocConnection(AllocEnv());
    // Before the connect there is no back-end connection to set an option on, so both calls must
    // succeed without reaching the back end. This expectation has to be cleared before the replay
    // is expected, or its zero count would still apply.
    EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, _, _)).Times(0);
    // One option goes through the narrow function and one through the wide one. Both are replayed
    // through the back end's wide call, so the two must share one ordered list.
    EXPECT_EQ(SQLSetConnectOption(connection, SQL_LOGIN_TIMEOUT, 5), SQL_SUCCESS);
    EXPECT_EQ(SQLSetConnectOptionW(connection, SQL_ACCESS_MODE, SQL_MODE_READ_ONLY), SQL_SUCCESS);
    ::testing::Mock::VerifyAndClearExpectations(backEnd_);
    {
        // The sequence fixes the whole order: the kept timeout 5, the kept access mode, the
        // connect's own timeout 30, then the connect. Because 30 comes after 5, the connect's own
        // bound is the one in force.
        InSequence order;
        EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_LOGIN_TIMEOUT, 5)).WillOnce(Return(SQL_SUCCESS));
        // A result with information still counts as success, so the replay goes on to the next
        // step instead of ending the connect.
        EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_ACCESS_MODE, SQL_MODE_READ_ONLY))
            .WillOnce(Return(SQL_SUCCESS_WITH_INFO));
        EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_LOGIN_TIMEOUT, 30)).WillOnce(Return(SQL_SUCCESS));
        EXPECT_CALL(*backEnd_, SQLConnectW(_, _, _, _)).WillOnce(Return(SQL_SUCCESS));
    }
    EXPECT_EQ(Connect(connection), SQL_SUCCESS);
}

TEST_F(ConnectOptionTest, TheFirstRejectedOptionEndsTheConnectAndNothingStaysKept) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = AllocConnection(environment);
    ASSERT_EQ(SQLSetConnectOptionW(connection, SQL_LOGIN_TIMEOUT, 30), SQL_SUCCESS);
    ASSERT_EQ(SQLSetConnectOptionW(connection, SQL_ACCESS_MODE, 1), SQL_SUCCESS);
    // The 30 refused here is the kept option, the first to be replayed. Its error becomes the
    // result of the connect, and neither the access mode nor the connect itself may follow.
    EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_LOGIN_TIMEOUT, 30)).WillOnce(Return(SQL_ERROR));
    EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_ACCESS_MODE, _)).Times(0);
    EXPECT_CALL(*backEnd_, SQLConnectW(_, _, _, _)).Times(0);
    EXPECT_EQ(Connect(connection), SQL_ERROR);
    ::testing::Mock::VerifyAndClearExpectations(backEnd_);

    // The connection is attached now: its diagnostics are the back end's.
    EXPECT_CALL(*backEnd_, SQLErrorA(0, _, 0, _, _, _, _, _)).WillOnce(Return(SQL_SUCCESS));
    std::array<SQLCHAR, 6> state{};
    std::array<SQLCHAR, 64> message{};
    EXPECT_EQ(SQLError(environment, connection, SQL_NULL_HSTMT, state.data(), nullptr, message.data(), message.size(),
                       nullptr),
              SQL_SUCCESS);

    // Only the connect's own login bound is set again.
    EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_LOGIN_TIMEOUT, 30)).WillOnce(Return(SQL_SUCCESS));
    // Had the failed connect left its options in place, the second one would replay the access
    // mode, and would set the timeout twice, once as the kept 30 and once as the connect's own.
    // One timeout call and no access mode call prove the list was emptied.
    EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_ACCESS_MODE, _)).Times(0);
    EXPECT_CALL(*backEnd_, SQLConnectW(_, _, _, _)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(Connect(connection), SQL_SUCCESS);
}

TEST_F(ConnectOptionTest, AnAttachedConnectionPassesOptionsStraightOn) {
    SQLHDBC connection = Connected(AllocEnv());
    // The back end's error comes back from the option call itself, which shows that the option was
    // not merely kept for a later connect.
    EXPECT_CALL(*backEnd_, SQLSetConnectOptionW(_, SQL_LOGIN_TIMEOUT, 5)).WillOnce(Return(SQL_ERROR));
    EXPECT_EQ(SQLSetConnectOption(connection, SQL_LOGIN_TIMEOUT, 5), SQL_ERROR);
}

TEST_F(ConnectOptionTest, AllocFailuresAtConnectAreResultsAndLeaveTheConnectionUnattached) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = AllocConnection(environment);
    // The back-end environment 1000 is allocated first and succeeds, then the connection is
    // refused. With no connection left to use it, the environment must be freed before the connect
    // returns, or it would leak.
    EXPECT_CALL(*backEnd_, SQLAllocConnect(_, _)).WillOnce(Return(SQL_ERROR));
    EXPECT_CALL(*backEnd_, SQLFreeEnv(1000)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(Connect(connection), SQL_ERROR);
    std::array<SQLCHAR, 6> state{};
    // SQL_NO_DATA means that the dispatcher answered by itself. An attached connection would have
    // sent the question on to the back end.
    EXPECT_EQ(SQLError(SQL_NULL_HENV, connection, SQL_NULL_HSTMT, state.data(), nullptr, nullptr, 0, nullptr),
              SQL_NO_DATA);
}

TEST_F(ConnectOptionTest, AConnectOnAConnectionWhoseEnvironmentIsFreedIsAnInvalidHandle) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = AllocConnection(environment);
    ASSERT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
    // Freeing the environment is accepted while a connection still refers to it, and the
    // connection id lives on. The connect must therefore look the environment up again, and must
    // do so before it allocates anything in the back end.
    EXPECT_CALL(*backEnd_, SQLAllocEnv(_)).Times(0);
    EXPECT_EQ(Connect(connection), SQL_INVALID_HANDLE);
}

// SQLError asks the most specific handle given, with the back-end handle in the
// position of its kind.
TEST_F(DispatcherFixture, SQLErrorAsksTheMostSpecificHandle) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = Connected(environment);  // back-end environment 1000, connection 1001
    SQLHSTMT statement = Statement(connection);   // back-end statement 1002
    struct Case {
        const char* name;
        SQLHENV environment;
        SQLHDBC connection;
        SQLHSTMT statement;
        VxOdbcHandle expectedEnvironment, expectedConnection, expectedStatement;
    };
    // Each row gives the client handles and then the back-end handles expected in the same three
    // positions. Only the position of the chosen handle is non-zero: with all three given, only
    // 1002 arrives, and the other two must be 0.
    const Case cases[] = {
        {"statement before connection", environment, connection, statement, 0, 0, 1002},
        {"connection before environment", environment, connection, SQL_NULL_HSTMT, 0, 1001, 0},
        {"environment alone", environment, SQL_NULL_HDBC, SQL_NULL_HSTMT, 1000, 0, 0},
        {"statement alone", SQL_NULL_HENV, SQL_NULL_HDBC, statement, 0, 0, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The narrow and wide forms choose the handle alike. They are mocked with different
        // results so that each return value can be seen to come from its own back-end call.
        EXPECT_CALL(*backEnd_,
                    SQLErrorA(c.expectedEnvironment, c.expectedConnection, c.expectedStatement, _, _, _, _, _))
            .WillOnce(Return(SQL_SUCCESS_WITH_INFO));
        EXPECT_EQ(SQLError(c.environment, c.connection, c.statement, nullptr, nullptr, nullptr, 0, nullptr),
                  SQL_SUCCESS_WITH_INFO);
        EXPECT_CALL(*backEnd_,
                    SQLErrorW(c.expectedEnvironment, c.expectedConnection, c.expectedStatement, _, _, _, _, _))
            .WillOnce(Return(SQL_SUCCESS));
        EXPECT_EQ(SQLErrorW(c.environment, c.connection, c.statement, nullptr, nullptr, nullptr, 0, nullptr),
                  SQL_SUCCESS);
        ::testing::Mock::VerifyAndClearExpectations(backEnd_);
    }
    // With no handle at all there is no object to ask, so the answer is an invalid handle and not
    // an empty diagnostic list.
    EXPECT_EQ(SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, SQL_NULL_HSTMT, nullptr, nullptr, nullptr, 0, nullptr),
              SQL_INVALID_HANDLE);
}

TEST_F(DispatcherFixture, SQLErrorWithoutBackEndClearsOnlyTheTextOutputs) {
    SQLHDBC connection = AllocConnection(AllocEnv());
    // All four outputs are filled beforehand, because only old content can show which of them the
    // call writes and which it leaves.
    std::array<SQLCHAR, 6> state = {'4', '2', 'S', '0', '2', 0};
    std::array<SQLCHAR, 16> message = {'o', 'l', 'd'};
    SQLINTEGER nativeError = 77;
    SQLSMALLINT length = 5;
    EXPECT_EQ(SQLError(SQL_NULL_HENV, connection, SQL_NULL_HSTMT, state.data(), &nativeError, message.data(),
                       message.size(), &length),
              SQL_NO_DATA);
    // The two texts become empty strings, while the native error keeps 77 and the length keeps 5.
    // A caller must go by SQL_NO_DATA and not by those two numbers.
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(message[0], 0);
    EXPECT_EQ(nativeError, 77);
    EXPECT_EQ(length, 5);

    // A zero-sized message buffer is not written.
    message[0] = 'x';
    // The message pointer is valid here but its size is 0, so there is no room even for a
    // terminator and the 'x' has to survive.
    EXPECT_EQ(SQLError(SQL_NULL_HENV, connection, SQL_NULL_HSTMT, state.data(), nullptr, message.data(), 0, nullptr),
              SQL_NO_DATA);
    EXPECT_EQ(message[0], 'x');
}

TEST_F(DispatcherFixture, DiagnosticRecordsAndFields) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = Connected(environment);
    SQLHSTMT statement = Statement(connection);

    // Record -1 is the SQLError form for that handle; other records pass through.
    EXPECT_CALL(*backEnd_, SQLErrorA(0, 1001, 0, _, _, _, 32, _)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, connection, -1, nullptr, nullptr, nullptr, 32, nullptr), SQL_SUCCESS);
    EXPECT_CALL(*backEnd_, SQLErrorW(0, 0, 1002, _, _, _, 32, _)).WillOnce(Return(SQL_NO_DATA));
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, -1, nullptr, nullptr, nullptr, 32, nullptr), SQL_NO_DATA);
    // Record 2 keeps its type and number on the way down; only the client's id is exchanged for
    // the back-end handle 1002.
    EXPECT_CALL(*backEnd_, SQLGetDiagRecA(SQL_HANDLE_STMT, 1002, 2, _, _, _, 32, _)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(SQLGetDiagRecA(SQL_HANDLE_STMT, statement, 2, nullptr, nullptr, nullptr, 32, nullptr), SQL_SUCCESS);
    // The statement id itself is valid, so it is the type 4 alone that makes this an invalid
    // handle.
    EXPECT_EQ(SQLGetDiagRec(4, statement, 1, nullptr, nullptr, nullptr, 32, nullptr), SQL_INVALID_HANDLE);

    // Without a back end there is nothing to read, but the count is 0.
    SQLHDBC unconnected = AllocConnection(environment);
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, unconnected, 1, nullptr, nullptr, nullptr, 0, nullptr), SQL_NO_DATA);
    SQLINTEGER count = -1;
    // Record 0 is the header, and its record count can be answered without a back end. A field of
    // record 1, as asked for below, cannot, and gives SQL_ERROR where reading the whole record
    // gives SQL_NO_DATA.
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, unconnected, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_DBC, unconnected, 1, SQL_DIAG_SQLSTATE, nullptr, 0, nullptr), SQL_ERROR);
}

// Reading an attribute of a connection that never attached fails as a driver manager
// fails it: with "08003", which SQLError hands out once and SQLGetDiagRec reads
// until the connection is attached.
TEST_F(DispatcherFixture, AttributeOfAConnectionNotOpenPostsItsState) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = AllocConnection(environment);
    // The value starts at -1, which is neither of the attribute's two answers, so the check below
    // shows that a refused read leaves the caller's variable alone.
    SQLINTEGER dead = -1;
    EXPECT_EQ(SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr), SQL_ERROR);
    EXPECT_EQ(dead, -1);

    SQLINTEGER count = -1;
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(count, 1);
    std::array<SQLWCHAR, 6> wideState{};
    // Eight elements hold seven characters and the terminator, so "Connection not open" is cut to
    // "Connect". The length still reports all 19 characters, and the result is
    // SQL_SUCCESS_WITH_INFO, which together tell the caller how large a buffer to bring.
    std::array<SQLWCHAR, 8> shortMessage{};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQLGetDiagRecW(SQL_HANDLE_DBC, connection, 1, wideState.data(), nullptr, shortMessage.data(),
                             shortMessage.size(), &length),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(Orlevant::FromSqlWString(wideState.data()), L"08003");
    EXPECT_EQ(Orlevant::FromSqlWString(shortMessage.data()), L"Connect");
    EXPECT_EQ(length, 19);

    std::array<SQLCHAR, 6> state{};
    std::array<SQLCHAR, 64> message{};
    SQLINTEGER nativeError = -1;
    // Reading the record with SQLGetDiagRecW above did not use it up, so SQLError still finds it.
    // The 64 bytes hold the whole text this time, hence plain SQL_SUCCESS.
    EXPECT_EQ(SQLError(environment, connection, SQL_NULL_HSTMT, state.data(), &nativeError, message.data(),
                       message.size(), &length),
              SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), "08003");
    EXPECT_STREQ(reinterpret_cast<const char*>(message.data()), "Connection not open");
    EXPECT_EQ(nativeError, 0);
    EXPECT_EQ(SQLError(environment, connection, SQL_NULL_HSTMT, state.data(), nullptr, message.data(),
                       message.size(), nullptr),
              SQL_NO_DATA);
    // SQLError has nothing more to hand out, but that only marks the record as given and does not
    // remove it: SQLGetDiagRec still finds record 1. There is no record 2, since the refused read
    // posted just one.
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state.data(), nullptr, nullptr, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, connection, 2, state.data(), nullptr, nullptr, 0, nullptr), SQL_NO_DATA);

    // Once attached, the back end answers for the connection.
    EXPECT_EQ(Connect(connection), SQL_SUCCESS);
    // The mock must be asked exactly once. If the old "08003" were still held after the connect,
    // SQLError would answer from it and this expectation would fail.
    EXPECT_CALL(*backEnd_, SQLErrorA(0, _, 0, _, _, _, _, _)).WillOnce(Return(SQL_NO_DATA));
    EXPECT_EQ(SQLError(environment, connection, SQL_NULL_HSTMT, state.data(), nullptr, nullptr, 0, nullptr),
              SQL_NO_DATA);
}

// A call that the back end refuses itself posts its record on the statement, as a
// driver manager's records go: SQLError hands it out once, SQLGetDiagRec reads it,
// neither reads the back end's records of earlier calls, and the next call on the
// statement, whatever it is, drops it.
TEST_F(DispatcherFixture, ACallTheBackEndRefusesPostsItsRecordUntilTheNextCallOnTheStatement) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = Connected(environment);
    // One call works on the results and the other frees with an option that keeps the statement.
    // Both must drop the record, so the dropping cannot be tied to one function.
    const std::function<SQLRETURN(SQLHSTMT)> nextCalls[] = {
        [](SQLHSTMT statement) { return SQLFetch(statement); },
        [](SQLHSTMT statement) { return SQLFreeStmt(statement, SQL_CLOSE); },
    };
    for (const auto& next : nextCalls) {
        SQLHSTMT statement = Statement(connection);
        // The back end throws here instead of returning a code. The dispatcher has to catch this,
        // keep the state and text as the statement's record and return SQL_ERROR, since an
        // exception must not leave an ODBC function.
        EXPECT_CALL(*backEnd_, SQLBindCol(_, 2, SQL_C_CHAR, _, 32, nullptr))
            .WillOnce(testing::Throw(Orlevant::RefusedCallException("S1000", "refused for a reason")));
        std::array<SQLCHAR, 32> buffer{};
        EXPECT_EQ(SQLBindCol(statement, 2, SQL_C_CHAR, buffer.data(), 32, nullptr), SQL_ERROR);

        SQLINTEGER count = -1;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(count, 1);
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, 64> message{};
        SQLINTEGER nativeError = -1;
        EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state.data(), &nativeError, message.data(),
                                message.size(), nullptr),
                  SQL_SUCCESS);
        EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), "S1000");
        EXPECT_STREQ(reinterpret_cast<const char*>(message.data()), "refused for a reason");
        EXPECT_EQ(nativeError, 0);
        EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 2, state.data(), nullptr, nullptr, 0, nullptr),
                  SQL_NO_DATA);
        // The state still holds "S1000" from SQLGetDiagRec. It is wiped so that the comparison
        // below tests what SQLError writes.
        state.fill(0);
        EXPECT_EQ(SQLError(environment, connection, statement, state.data(), nullptr, nullptr, 0, nullptr),
                  SQL_SUCCESS);
        EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), "S1000");
        EXPECT_EQ(SQLError(environment, connection, statement, state.data(), nullptr, nullptr, 0, nullptr),
                  SQL_NO_DATA);

        // After the next call, the back end answers for the statement again.
        next(statement);
        // The back end has to receive this question. A record left over from the refused bind
        // would be answered by the dispatcher, and the expected call would never come.
        EXPECT_CALL(*backEnd_, SQLGetDiagRecA(SQL_HANDLE_STMT, _, 1, _, _, _, _, _)).WillOnce(Return(SQL_NO_DATA));
        EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state.data(), nullptr, nullptr, 0, nullptr),
                  SQL_NO_DATA);
        // Each round takes a new statement and drops it here, so the second kind of call starts
        // without any record from the first.
        EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_SUCCESS);
    }
}

// The "08003" lasts until the next call on the connection, as a driver manager's
// records do: whatever that call is, the diagnostics calls after it read nothing of
// the refused read, whether or not SQLError handed the record out before.
TEST_F(DispatcherFixture, TheNextCallOnTheConnectionDropsItsNotOpenRecord) {
    // Each case is one call that may follow the refused read on a connection that is not open. The
    // calls check their own results, and the loop below then checks what is left of the record.
    struct Case {
        const char* name;
        std::function<void(SQLHDBC)> call;
        bool postsAgain = false;  // the call is itself refused with "08003"
    } const cases[] = {
        {"a disconnect of the connection not open",
         [](SQLHDBC connection) { EXPECT_EQ(SQLDisconnect(connection), SQL_SUCCESS); }},
        {"a connect option kept for the connect",
         [](SQLHDBC connection) { EXPECT_EQ(SQLSetConnectOption(connection, SQL_LOGIN_TIMEOUT, 5), SQL_SUCCESS); }},
        {"a connect that fails before the back end holds the connection",
         [this](SQLHDBC connection) {
             // The refused allocation keeps the connection unattached, so the questions after it
             // are still answered by the dispatcher and would show a stale "08003".
             EXPECT_CALL(*backEnd_, SQLAllocConnect(_, _)).WillOnce(Return(SQL_ERROR));
             EXPECT_EQ(Connect(connection), SQL_ERROR);
         }},
        {"a row-size question, refused",
         [](SQLHDBC connection) {
             // This refusal is reported by exception only. It drops the old record and posts none
             // in its place.
             EXPECT_THROW(Orlevant::OdbcClient::GetMaxRowSize(connection, 1), std::logic_error);
         }},
        {"a second refused read, which posts its own record", [](SQLHDBC connection) {
             EXPECT_EQ(SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, nullptr, 0, nullptr), SQL_ERROR);
         },
         true},
    };
    SQLHENV environment = AllocEnv();
    // Every case runs twice because SQLError's marking of the record as handed out is a state of
    // its own. The next call must clear the record from both states.
    for (const bool handedOut : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (handedOut ? ", after SQLError" : ""));
            // A new connection for each case keeps records and kept options from passing from one
            // case to the next.
            SQLHDBC connection = AllocConnection(environment);
            ASSERT_EQ(SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, nullptr, 0, nullptr), SQL_ERROR);
            std::array<SQLCHAR, 6> state{};
            if (handedOut) {
                EXPECT_EQ(SQLError(environment, connection, SQL_NULL_HSTMT, state.data(), nullptr, nullptr, 0, nullptr),
                          SQL_SUCCESS);
            }
            c.call(connection);

            state.fill(0);
            EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, connection, 1, state.data(), nullptr, nullptr, 0, nullptr),
                      c.postsAgain ? SQL_SUCCESS : SQL_NO_DATA);
            SQLINTEGER count = -1;
            EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, connection, 0, SQL_DIAG_NUMBER, &count, 0, nullptr),
                      SQL_SUCCESS);
            // After a second refused read the count is 1 and not 2: the new call drops the old
            // record before it posts its own.
            EXPECT_EQ(count, c.postsAgain ? 1 : 0);
            // A record posted again is handed out by SQLError once more.
            EXPECT_EQ(SQLError(environment, connection, SQL_NULL_HSTMT, state.data(), nullptr, nullptr, 0, nullptr),
                      c.postsAgain ? SQL_SUCCESS : SQL_NO_DATA);
            EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
        }
    }
}

using DisconnectTest = DispatcherFixture;

TEST_F(DisconnectTest, ANeverConnectedConnectionDisconnectsWithoutTheBackEnd) {
    SQLHDBC connection = AllocConnection(AllocEnv());
    // There is no back-end connection to close, and the dispatcher reports success rather than an
    // error for it.
    EXPECT_CALL(*backEnd_, SQLDisconnect(_)).Times(0);
    EXPECT_EQ(SQLDisconnect(connection), SQL_SUCCESS);
}

TEST_F(DisconnectTest, ARefusedDisconnectKeepsEverything) {
    SQLHDBC connection = Connected(AllocEnv());
    SQLHSTMT statement = Statement(connection);
    EXPECT_CALL(*backEnd_, SQLDisconnect(1001)).WillOnce(Return(SQL_ERROR));
    // After a refused disconnect the back-end connection is still open, so freeing it or
    // forgetting its statements would lose handles in use. The fetch below still reaching back-end
    // statement 1002 shows that the ids were kept.
    EXPECT_CALL(*backEnd_, SQLFreeConnect(_)).Times(0);
    EXPECT_EQ(SQLDisconnect(connection), SQL_ERROR);
    EXPECT_CALL(*backEnd_, SQLFetch(1002)).WillOnce(Return(SQL_NO_DATA));
    EXPECT_EQ(SQLFetch(statement), SQL_NO_DATA);
}

TEST_F(DisconnectTest, ADisconnectDropsStatementsAndFreesConnectionThenEnvironment) {
    SQLHENV environment = AllocEnv();
    SQLHDBC connection = Connected(environment);
    SQLHSTMT statement = Statement(connection);
    {
        InSequence order;
        // The information result of the disconnect is what the caller gets in the end; the plain
        // successes of the two frees after it must not replace it.
        EXPECT_CALL(*backEnd_, SQLDisconnect(1001)).WillOnce(Return(SQL_SUCCESS_WITH_INFO));
        EXPECT_CALL(*backEnd_, SQLFreeConnect(1001)).WillOnce(Return(SQL_SUCCESS));
        EXPECT_CALL(*backEnd_, SQLFreeEnv(1000)).WillOnce(Return(SQL_SUCCESS));
    }
    // In ODBC a disconnect frees the statements of the connection, so the back end must not be
    // asked to free them again. The dispatcher only forgets their ids, and the fetch below finds
    // an invalid handle.
    EXPECT_CALL(*backEnd_, SQLFreeStmt(_, _)).Times(0);
    EXPECT_EQ(SQLDisconnect(connection), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(SQLFetch(statement), SQL_INVALID_HANDLE);
    ::testing::Mock::VerifyAndClearExpectations(backEnd_);

    // The connection id stays valid for another connect.
    EXPECT_EQ(Connect(connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

// Several connections of one environment share one back-end environment, which is
// freed only after the last of them is gone.
TEST_F(DisconnectTest, ASharedBackEndEnvironmentOutlivesEveryConnectionOnIt) {
    SQLHENV environment = AllocEnv();
    // Three connects may allocate only one back-end environment. The mock gives it the handle 500,
    // apart from the fixture's numbers, so that the free expected later can only mean this one.
    EXPECT_CALL(*backEnd_, SQLAllocEnv(_)).Times(1).WillOnce([](VxOdbcHandle* handle) {
        *handle = 500;
        return SQL_SUCCESS;
    });
    SQLHDBC first = Connected(environment);
    SQLHDBC second = Connected(environment);
    SQLHDBC third = Connected(environment);
    // The first connection gives up its share at the disconnect, and its free must not give up
    // another. Of three shares, two remain after the first connection and one after the second.
    // Counting the first twice would reach zero at the second and free the environment under the
    // third.
    EXPECT_CALL(*backEnd_, SQLFreeEnv(_)).Times(0);
    EXPECT_EQ(SQLDisconnect(first), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeConnect(first), SQL_SUCCESS);
    // A connection freed without a disconnect (its connect failed) gives its share back too.
    EXPECT_EQ(SQLFreeConnect(second), SQL_SUCCESS);
    ::testing::Mock::VerifyAndClearExpectations(backEnd_);
    // The last disconnect frees the back-end environment at once, without waiting for the client
    // to free its own.
    EXPECT_CALL(*backEnd_, SQLFreeEnv(500)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(SQLDisconnect(third), SQL_SUCCESS);
    ::testing::Mock::VerifyAndClearExpectations(backEnd_);
    // The client's environment has no back-end environment any more, so freeing it touches only
    // the dispatcher. A second free of 500 would be a double free.
    EXPECT_CALL(*backEnd_, SQLFreeEnv(_)).Times(0);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_SUCCESS);
}

TEST_F(DisconnectTest, ConnectingAnAttachedConnectionAgainFreesItsOldHandlesFirst) {
    SQLHDBC connection = Connected(AllocEnv());
    {
        InSequence order;
        EXPECT_CALL(*backEnd_, SQLDisconnect(1001)).WillOnce(Return(SQL_SUCCESS));
        EXPECT_CALL(*backEnd_, SQLFreeConnect(1001)).WillOnce(Return(SQL_SUCCESS));
        EXPECT_CALL(*backEnd_, SQLFreeEnv(1000)).WillOnce(Return(SQL_SUCCESS));
        // The old connection used 1000 for the environment and 1001 for itself. Both are freed
        // first, so the new connect allocates environment 1002 and connection 1003, while the
        // client's id stays the same.
        EXPECT_CALL(*backEnd_, SQLConnectW(1003, _, _, _)).WillOnce(Return(SQL_SUCCESS));
    }
    EXPECT_EQ(Connect(connection), SQL_SUCCESS);
}

using FreeTest = DispatcherFixture;

TEST_F(FreeTest, StatementFreeOptions) {
    SQLHDBC connection = Connected(AllocEnv());
    SQLHSTMT statement = Statement(connection);
    // These three options reset parts of a statement and do not end it, so the same id has to work
    // in each round and in the drop after the loop.
    for (SQLUSMALLINT keeping : {SQL_CLOSE, SQL_UNBIND, SQL_RESET_PARAMS}) {
        EXPECT_CALL(*backEnd_, SQLFreeStmt(1002, keeping)).WillOnce(Return(SQL_SUCCESS));
        EXPECT_EQ(SQLFreeStmt(statement, keeping), SQL_SUCCESS);
    }
    // A refused drop keeps the id; an invalid-handle answer still forgets it.
    EXPECT_CALL(*backEnd_, SQLFreeStmt(1002, SQL_DROP))
        .WillOnce(Return(SQL_ERROR))
        .WillOnce(Return(SQL_INVALID_HANDLE));
    EXPECT_EQ(SQLFreeStmt(statement, SQL_DROP), SQL_ERROR);
    // SQLFreeHandle arrives at the back end as a free with SQL_DROP, like the call before it. When
    // the back end no longer knows the handle, keeping the id would be of no use, so it is given
    // up despite the failing result.
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, statement), SQL_INVALID_HANDLE);
    // With the id forgotten, the next call is answered by the dispatcher alone and must not reach
    // the back end.
    EXPECT_CALL(*backEnd_, SQLFreeStmt(_, _)).Times(0);
    EXPECT_EQ(SQLFreeStmt(statement, SQL_CLOSE), SQL_INVALID_HANDLE);
}

TEST_F(FreeTest, ARefusedEnvironmentFreeKeepsTheId) {
    SQLHENV environment = AllocEnv();
    // Only a connect gives the environment a back-end environment. Without this line there would
    // be nothing in the back end that could refuse the free.
    Connected(environment);
    // Exactly two calls are expected: the refused one, and the retry, which goes through
    // SQLFreeHandle and works because the id was kept. The third free below is answered as an
    // invalid handle without a call.
    EXPECT_CALL(*backEnd_, SQLFreeEnv(1000)).WillOnce(Return(SQL_ERROR)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(SQLFreeEnv(environment), SQL_ERROR);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, environment), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeEnv(environment), SQL_INVALID_HANDLE);
}

TEST_F(FreeTest, ARefusedConnectionFreeKeepsTheId) {
    SQLHDBC connection = Connected(AllocEnv());
    // The connection is freed without a disconnect. The refusal must leave both the id and the
    // back-end handle in place, since the second attempt has to reach 1001 again.
    EXPECT_CALL(*backEnd_, SQLFreeConnect(1001)).WillOnce(Return(SQL_ERROR)).WillOnce(Return(SQL_SUCCESS));
    EXPECT_EQ(SQLFreeConnect(connection), SQL_ERROR);
    EXPECT_EQ(SQLFreeConnect(connection), SQL_SUCCESS);
    EXPECT_EQ(SQLFreeConnect(connection), SQL_INVALID_HANDLE);
}

TEST_F(DispatcherFixture, NarrowTwinsReachTheSameBackEndCalls) {
    SQLHDBC connection = Connected(AllocEnv());
    SQLHSTMT statement = Statement(connection);
    SQLCHAR text[] = "SELECT 1";
    // The text is matched by its address, so the caller's buffer itself must arrive, with its
    // length of 8. The name without a suffix and the one with an A both count as narrow here,
    // hence two calls.
    EXPECT_CALL(*backEnd_, SQLExecDirectA(1002, text, 8)).Times(2).WillRepeatedly(Return(SQL_SUCCESS_WITH_INFO));
    EXPECT_EQ(SQLExecDirect(statement, text, 8), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(SQLExecDirectA(statement, text, 8), SQL_SUCCESS_WITH_INFO);
    SQLLEN displaySize = 0;
    // Both narrow forms are expected on the back end's wide call for this field, whose answer is a
    // number and not text. SQLGetInfo below, which asks for a name, stays on the narrow call.
    EXPECT_CALL(*backEnd_, SQLColAttributesW(1002, 1, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize))
        .Times(2)
        .WillRepeatedly(Return(SQL_SUCCESS));
    EXPECT_EQ(SQLColAttributes(statement, 1, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize), SQL_SUCCESS);
    EXPECT_EQ(SQLColAttributesA(statement, 1, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize), SQL_SUCCESS);
    EXPECT_CALL(*backEnd_, SQLGetInfoA(1001, SQL_DBMS_NAME, _, 10, _)).Times(2).WillRepeatedly(Return(SQL_ERROR));
    EXPECT_EQ(SQLGetInfo(connection, SQL_DBMS_NAME, nullptr, 10, nullptr), SQL_ERROR);
    EXPECT_EQ(SQLGetInfoA(connection, SQL_DBMS_NAME, nullptr, 10, nullptr), SQL_ERROR);
    // Field 6 on a handle the dispatcher does not hold is an invalid handle, not misuse.
    EXPECT_EQ(SQLColAttributes(HandleOf(4242), 1, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &displaySize),
              SQL_INVALID_HANDLE);
}

TEST_F(DispatcherFixture, MaxRowSizeIsTheBackEndsAnswerForAnAttachedConnection) {
    SQLHENV environment = AllocEnv();
    SQLHDBC unconnected = AllocConnection(environment);
    // The id is known here but not attached, which is a misuse by the caller and gives a
    // logic_error. An id that is unknown gives InvalidHandleException instead.
    EXPECT_THROW(Orlevant::OdbcClient::GetMaxRowSize(unconnected, 3), std::logic_error);
    SQLHDBC connection = Connected(environment);
    EXPECT_CALL(*backEnd_, GetMaxRowSize(3)).WillOnce(Return(std::optional<std::uint64_t>(4096)));
    EXPECT_EQ(Orlevant::OdbcClient::GetMaxRowSize(connection, 3), std::optional<std::uint64_t>(4096));
}

TEST_F(DispatcherFixture, ListsReadFirstThenNextOnAnEnvironmentOfTheirOwn) {
    // Makes a mock action that plays one list entry. It copies both texts with their terminators,
    // hence the + 1, into the buffers it is given, and checks that each buffer is offered as 1024
    // long.
    const auto answer = [](const char16_t* first, const char16_t* second) {
        return [first, second](VxOdbcHandle, SQLUSMALLINT, SQLWCHAR* firstBuffer, SQLSMALLINT firstLength, SQLSMALLINT*,
                               SQLWCHAR* secondBuffer, SQLSMALLINT secondLength, SQLSMALLINT*) {
            EXPECT_EQ(firstLength, 1024);
            EXPECT_EQ(secondLength, 1024);
            std::copy(first, first + std::char_traits<char16_t>::length(first) + 1, firstBuffer);
            std::copy(second, second + std::char_traits<char16_t>::length(second) + 1, secondBuffer);
            return SQL_SUCCESS;
        };
    };
    {
        // The listing allocates a back-end environment for itself, which is 1000 as the first
        // handle given out. It asks for the first entry, then for the next until SQL_NO_DATA, and
        // frees the environment at the end.
        InSequence order;
        EXPECT_CALL(*backEnd_, SQLDriversW(1000, SQL_FETCH_FIRST, _, _, _, _, _, _))
            .WillOnce(answer(u"SQLite3", u"Driver=/x.so"));
        EXPECT_CALL(*backEnd_, SQLDriversW(1000, SQL_FETCH_NEXT, _, _, _, _, _, _))
            .WillOnce(answer(u"PostgreSQL \u00e9", u"Driver=/y.so"));
        EXPECT_CALL(*backEnd_, SQLDriversW(1000, SQL_FETCH_NEXT, _, _, _, _, _, _)).WillOnce(Return(SQL_NO_DATA));
        EXPECT_CALL(*backEnd_, SQLFreeEnv(1000)).WillOnce(Return(SQL_SUCCESS));
    }
    const Orlevant::OdbcClient::TextPairs expected = {{L"SQLite3", L"Driver=/x.so"},
                                                      {L"PostgreSQL \u00e9", L"Driver=/y.so"}};
    EXPECT_EQ(Orlevant::OdbcClient::ListDrivers(OdbcArchitecture::Bits64), expected);

    // A back end that refuses the environment gives an empty list. An architecture for which no
    // back end exists, as in the 32-bit call below, is an exception instead, so the two can be
    // told apart.
    EXPECT_CALL(*backEnd_, SQLAllocEnv(_)).WillOnce(Return(SQL_ERROR));
    EXPECT_TRUE(Orlevant::OdbcClient::ListDataSources(OdbcArchitecture::Bits64).empty());
    EXPECT_THROW(Orlevant::OdbcClient::ListDataSources(OdbcArchitecture::Bits32), std::runtime_error);
}

TEST(VxOdbcDispatcherConstruction, TheFirstBackEndOfAnArchitectureWins) {
    auto first = std::make_unique<NiceMock<MockBackEnd>>();
    auto second = std::make_unique<NiceMock<MockBackEnd>>();
    ON_CALL(*first, GetArchitecture()).WillByDefault(Return(OdbcArchitecture::Bits64));
    ON_CALL(*second, GetArchitecture()).WillByDefault(Return(OdbcArchitecture::Bits64));
    // The plain pointer is taken before the move empties the unique_ptr. It stays valid because
    // the dispatcher then owns the mock and outlives the comparison.
    MockBackEnd* firstBackEnd = first.get();
    VxOdbcDispatcher dispatcher(BackEndList(std::move(first), std::move(second)));
    EXPECT_EQ(&dispatcher.FindBackEnd(OdbcArchitecture::Bits64), firstBackEnd);
    // Neither mock is the in-process back end, so the search for one gives nullptr. Asking for an
    // architecture that no back end has throws.
    EXPECT_EQ(dispatcher.FindInProcessBackEnd(), nullptr);
    EXPECT_THROW(dispatcher.FindBackEnd(OdbcArchitecture::Bits32), std::runtime_error);
}

TEST(VxOdbcDispatcherConstruction, BackEndListsMustBeNonEmptyWithoutNulls) {
    // True only if the constructor throws a logic_error whose text starts as a failed
    // precondition. A constructor that succeeds or throws another text gives false, and an
    // exception of another type leaves the lambda and fails the test.
    const auto preconditionFails = [](std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> backEnds) {
        try {
            VxOdbcDispatcher dispatcher(std::move(backEnds));
        } catch (const std::logic_error& error) {
            return std::string(error.what()).starts_with("Precondition failed at ");
        }
        return false;
    };
    EXPECT_TRUE(preconditionFails({}));
    // The list is filled by push_back because an initializer list would have to copy the
    // unique_ptrs. The null comes second, after a valid entry, so a check of the first element
    // alone would not pass.
    std::vector<std::unique_ptr<Orlevant::IVxOdbcBackEnd>> withNull;
    withNull.push_back(std::make_unique<NiceMock<MockBackEnd>>());
    withNull.push_back(nullptr);
    EXPECT_TRUE(preconditionFails(std::move(withNull)));
}

TEST(VxOdbcDispatcherConstruction, InvalidHandleTextsNameTheKind) {
    EXPECT_STREQ(VxOdbcDispatcher::InvalidHandleException(SQL_HANDLE_ENV, 7).what(), "Invalid environment handle: 7");
    EXPECT_STREQ(VxOdbcDispatcher::InvalidHandleException(SQL_HANDLE_DBC, 8).what(), "Invalid connection handle: 8");
    EXPECT_STREQ(VxOdbcDispatcher::InvalidHandleException(SQL_HANDLE_STMT, 9).what(), "Invalid statement handle: 9");
    // A type without a name of its own appears as its number, so the text still tells what was
    // asked for.
    EXPECT_STREQ(VxOdbcDispatcher::InvalidHandleException(4, 10).what(), "Invalid 4 handle: 10");
}

}  // namespace
}  // namespace VxlTest
