// Allocation, connection and reverse-order teardown of an environment and its connections.
#include "Executor/OdbcSession.h"

#include <stdexcept>
#include <utility>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "CommonNonMfcLib/WideString.h"
#include "Executor/RunLog.h"
#include "OdbcClientLib/OdbcClient.h"

namespace {

// The conversion that the connect makes decides what counts as UTF-8.
bool IsUtf8(const CString& text) {
    try {
        Orlevant::Utf8ToUtf16(text.str());
        return true;
    } catch (const std::range_error&) {
        return false;
    }
}

}  // namespace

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

bool CheckConnectionTexts(const ConnectionTextNames& names, const CString& dataSource, const CString& user,
                          const CString& password) {
    for (const auto& [name, text] : {std::pair{names.dataSource, &dataSource}, std::pair{names.user, &user},
                                     std::pair{names.password, &password}}) {
        if (!IsUtf8(*text)) {
            LogFormat(LogLevel::Error, "%s is not valid UTF-8 text.", name);
            return false;
        }
    }
    return true;
}

SQLRETURN ConnectDataSource(SQLHDBC connection, const CString& dataSource, const CString& user,
                            const CString& password, int architecture, Orlevant::OdbcClient::LoginBound bound) {
    return Orlevant::OdbcClient::Connect(connection, Orlevant::Utf8ToUtf16(dataSource.str()).c_str(),
                                         Orlevant::Utf8ToUtf16(user.str()).c_str(),
                                         Orlevant::Utf8ToUtf16(password.str()).c_str(),
                                         static_cast<Orlevant::OdbcArchitecture>(architecture), bound);
}
