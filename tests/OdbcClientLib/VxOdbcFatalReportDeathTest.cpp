// Misuse of the ODBC functions ends the process with the fatal report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "OdbcClientLib/OdbcClient.h"
#include "OdbcClientLib/VxOdbcDispatcher.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"

namespace VxlTest {
namespace {

// Checks that misusing the ODBC functions ends the process with a fixed report text followed by
// the reason for the failure. One test walks a table of bad calls made on handles from a shared
// helper. The other installs a reporter callback and checks that its output comes before the
// report. Both run the fatal call inside a death test, so the process that ends is a child whose
// error output is matched, and the test itself carries on.
const std::string Report = "An internal error has occurred and this application will exit.\n\n";

// Fresh handles over a scripted back end: an environment, a connection that never
// connected and one that connected and disconnected again.
struct Handles {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC unconnected = SQL_NULL_HDBC;
    SQLHDBC disconnected = SQL_NULL_HDBC;
};

// Return codes are not checked here, so a failed step would only show up later as a case dying
// with the wrong reason.
Handles MakeHandles() {
    Handles handles;
    SQLAllocEnv(&handles.environment);
    SQLAllocConnect(handles.environment, &handles.unconnected);
    SQLAllocConnect(handles.environment, &handles.disconnected);
    Orlevant::OdbcClient::Connect(handles.disconnected, L"Dsn", L"", L"", Orlevant::OdbcArchitecture::Bits64,
                                  Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
    // Ends the connection but keeps the handle allocated, which lets the cases tell a closed
    // connection from one that was never opened.
    SQLDisconnect(handles.disconnected);
    return handles;
}

TEST(VxOdbcFatalReportDeathTest, MisuseEndsTheProcessWithTheReason) {
    // Comes before MakeHandles so that the handles are allocated and connected while the scripted
    // back end is in place.
    ScopedDispatcher scope(BackEndList(std::make_unique<ScriptedBackEnd>()));
    const Handles h = MakeHandles();
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLLEN displaySize = 0;
    SQLCHAR info[32] = {};
    // The calls capture the locals above by reference, so they must run before this test returns.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string reason;
    };
    // The null statement output case uses the same disconnected handle as an earlier case but
    // expects the precondition text, so the output pointer is judged before the connection state.
    const Case cases[] = {
        // Field and option are judged before the handle, so even an unknown handle dies.
        {"column attribute other than the display size",
         [&] {
             SQLColAttributes(reinterpret_cast<SQLHSTMT>(4242), 1, SQL_COLUMN_LABEL, nullptr, 0, nullptr, &displaySize);
         },
         "SQLColAttributesA only works for SQL_COLUMN_DISPLAY_SIZE"},
        {"narrow connect option other than the login timeout",
         [&] { SQLSetConnectOptionA(reinterpret_cast<SQLHDBC>(4242), SQL_ACCESS_MODE, 1); },
         "SQLSetConnectOptionA only works with SQL_LOGIN_TIMEOUT"},
        {"statement on an unconnected connection", [&] { SQLAllocStmt(h.unconnected, &statement); },
         "Attempting to allocate a statement on an unconnected handle"},
        {"statement on a disconnected connection", [&] { SQLAllocStmt(h.disconnected, &statement); },
         "Attempting to allocate a statement on an unconnected handle"},
        {"GetInfo on an unconnected connection",
         [&] { SQLGetInfo(h.unconnected, SQL_DBMS_NAME, info, sizeof info, nullptr); },
         "Cannot call GetInfo on a disconnected connection handle"},
        {"wide GetInfo on a disconnected connection",
         [&] { SQLGetInfoW(h.disconnected, SQL_DBMS_NAME, info, sizeof info, nullptr); },
         "Cannot call GetInfo on a disconnected connection handle"},
        {"connection attribute on an unconnected connection",
         [&] { SQLSetConnectAttrW(h.unconnected, SQL_ATTR_AUTOCOMMIT, nullptr, 0); }, "unimplemented"},
        {"transaction on an environment without back end",
         [&] { SQLEndTran(SQL_HANDLE_ENV, h.environment, SQL_COMMIT); }, "invalid handle"},
        {"null statement output", [&] { SQLAllocStmt(h.disconnected, nullptr); }, "Precondition failed at "},
        {"null connection output", [&] { SQLAllocConnect(h.environment, nullptr); }, "Precondition failed at "},
        {"architecture without back end",
         [&] {
             Orlevant::OdbcClient::Connect(h.unconnected, L"Dsn", L"", L"", static_cast<Orlevant::OdbcArchitecture>(2),
                                           Orlevant::OdbcClient::LoginBound(std::chrono::seconds(30)));
         },
         "No such back end available with that architecture"},
        {"the function that is not implemented", [] { SQLSetStmtAttrA(); }, "not implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report and the reason are joined into one substring, so the reason must follow the
        // blank line directly; text after it is ignored, which lets a case give only the start of
        // its message.
        EXPECT_DEATH(c.call(), ::testing::HasSubstr(Report + c.reason));
    }
}

TEST(VxOdbcFatalReportDeathTest, TheReporterReceivesTheReportBeforeTheProcessEnds) {
    ScopedDispatcher scope(BackEndList(std::make_unique<ScriptedBackEnd>()));
    scope.Dispatcher().SetFatalErrorReporter(
        [](const std::wstring& text) { std::fprintf(stderr, "reporter got %zu characters\n", text.size()); });
    const std::string reason = "not implemented";
    // The reporter's count covers report and reason together: 64 + 15 gives "reporter got 79
    // characters", and the same text must then follow on the error output. Wide and narrow lengths
    // agree because the text is plain ASCII.
    const std::string expected =
        "reporter got " + std::to_string(Report.size() + reason.size()) + " characters\n" + Report + reason;
    EXPECT_DEATH(SQLSetStmtAttrA(), ::testing::HasSubstr(expected));
}

}  // namespace
}  // namespace VxlTest
