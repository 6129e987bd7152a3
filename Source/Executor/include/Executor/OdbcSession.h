// One ODBC environment and the connections made on it, owned for as long as they are used.
#pragma once

#include <sql.h>

#include <vector>

#include "OdbcClientLib/OdbcClient.h"
#include "Platform/Mfc/CString.h"

// The run state's handle fields are views of a session: it writes each handle
// there when it allocates it and clears it when it frees it. Teardown is the
// reverse of allocation: every connection, the last one first, is disconnected
// and freed, then the environment. Results of these calls are not looked at: an
// allocation the driver manager refuses leaves its view null, and the connect that
// follows fails with a reason.
class OdbcSession {
public:
    // Allocates the environment into environmentView. Throws std::runtime_error
    // when the driver manager cannot be loaded.
    explicit OdbcSession(SQLHENV& environmentView);
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    // Allocates a connection on the environment into connectionView; it is freed
    // with the session.
    void AddConnection(SQLHDBC& connectionView);

private:
    SQLHENV& environment_;
    std::vector<SQLHDBC*> connections_;
};

// What a connection's texts are called in the run's messages.
struct ConnectionTextNames {
    const char* dataSource;
    const char* user;
    const char* password;
};

// Whether the data source name, user and password are UTF-8, as ConnectDataSource
// needs them. Otherwise logs the first one that is not, by its name and never its
// value (level 2), and returns false.
bool CheckConnectionTexts(const ConnectionTextNames& names, const CString& dataSource, const CString& user,
                          const CString& password);

// Connects an allocated connection to the data source with the run's UTF-8 texts
// and its architecture code (0 "32", 1 "64") within bound; the call-level interface's result,
// with the reason of a failure in the connection's diagnostics. Throws
// std::range_error "bad conversion" for a text that is not UTF-8.
SQLRETURN ConnectDataSource(SQLHDBC connection, const CString& dataSource, const CString& user,
                            const CString& password, int architecture, Orlevant::OdbcClient::LoginBound bound);
