// Several repository statements on one slot stored all together or not at all.
#include "RepositoryAccess/MetaTransaction.h"

#include <sqlext.h>

namespace {

SQLRETURN SetAutocommit(SQLHDBC connection, SQLULEN mode) {
    return SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0);
}

}  // namespace

MetaTransaction::MetaTransaction(MetaStatement& statement)
    : statement_(statement), connection_(statement.Connection()) {
    if (statement_.Acquired()) {
        started_ = !statement_.Failed(SetAutocommit(connection_, SQL_AUTOCOMMIT_OFF),
                                      "Attempt to start a repository transaction has failed!\n");
    }
    statement_.KeepSlotOnFailure(started_);
}

MetaTransaction::~MetaTransaction() {
    statement_.KeepSlotOnFailure(false);
    if (!started_ || !ConnectionAlive()) {
        return;
    }
    if (!committed_) {
        SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    }
    SetAutocommit(connection_, SQL_AUTOCOMMIT_ON);
}

bool MetaTransaction::Commit(const CString& failureMessage) {
    if (!started_ || !ConnectionAlive()) {
        return false;
    }
    committed_ = !statement_.Failed(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), failureMessage,
                                    {.releaseOnError = false});
    return committed_;
}

bool MetaTransaction::ConnectionAlive() const {
    return statement_.Meta().hdbc[statement_.Slot()] == connection_ && connection_ != nullptr;
}
