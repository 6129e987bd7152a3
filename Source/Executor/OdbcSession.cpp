// Allocation, connection and reverse-order teardown of an environment and its connections.
#include "Executor/OdbcSession.h"

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/WideString.h"
#include "OdbcClientLib/OdbcClient.h"

OdbcSession::OdbcSession(SQLHENV& environmentView) : environment_(environmentView) {
    SQLAllocEnv(&environment_);
}

OdbcSession::~OdbcSession() {
    // A teardown that fails halfway must still free what is left and never leave
    // the destructor: the process may be ending because of the first failure.
    for (auto connection = connections_.rbegin(); connection != connections_.rend(); ++connection) {
        try {
            SQLDisconnect(**connection);
            SQLFreeConnect(**connection);
        } catch (...) {
        }
        **connection = nullptr;
    }
    try {
        SQLFreeEnv(environment_);
    } catch (...) {
    }
    environment_ = nullptr;
}

void OdbcSession::AddConnection(SQLHDBC& connectionView) {
    connections_.push_back(&connectionView);
    SQLAllocConnect(environment_, &connectionView);
}

SQLRETURN ConnectDataSource(SQLHDBC connection, const CString& dataSource, const CString& user,
                            const CString& password, int architecture) {
    return Orlevant::OdbcClient::Connect(connection, Orlevant::Utf8ToUtf16(dataSource.str()).c_str(),
                                         Orlevant::Utf8ToUtf16(user.str()).c_str(),
                                         Orlevant::Utf8ToUtf16(password.str()).c_str(),
                                         static_cast<Orlevant::OdbcArchitecture>(architecture));
}
