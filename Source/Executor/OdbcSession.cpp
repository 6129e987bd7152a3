// Allocation and reverse-order teardown of an environment and its connections.
#include "Executor/OdbcSession.h"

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
