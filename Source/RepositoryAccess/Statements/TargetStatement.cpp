// The access pattern of every target statement, on either side of the target connection services.
#include "RepositoryAccess/TargetStatement.h"

#include <sqlext.h>

#include <utility>

#include "RepositoryAccess/TargetConnectionServices.h"

namespace Orlevant::TargetAccess {

TargetStatement::TargetStatement(TargetConnectionServices& services, int connectKey) : services_(&services) {
    // acquired_ decides whether this object has a slot to give back; when it is false, Release
    // frees nothing.
    acquired_ = services_->GetTargetConnection(connectKey, slot_, environment_, connection_, statement_);
}

TargetStatement::~TargetStatement() { Release(); }

// Ownership of the slot moves with acquired_. The source keeps its copies of the handles, but its
// destructor no longer frees the slot.
TargetStatement::TargetStatement(TargetStatement&& other) noexcept
    : services_(other.services_),
      acquired_(std::exchange(other.acquired_, false)),
      slot_(other.slot_),
      environment_(other.environment_),
      connection_(other.connection_),
      statement_(other.statement_),
      parameters_(std::move(other.parameters_)) {}

TargetStatement& TargetStatement::operator=(TargetStatement&& other) noexcept {
    if (this != &other) {
        // The slot held so far must go back before services_ and slot_ are overwritten, or nothing
        // would be left to free it with. The self-assignment test keeps a statement from releasing
        // its own slot here.
        Release();
        services_ = other.services_;
        acquired_ = std::exchange(other.acquired_, false);
        slot_ = other.slot_;
        environment_ = other.environment_;
        connection_ = other.connection_;
        statement_ = other.statement_;
        parameters_ = std::move(other.parameters_);
    }
    return *this;
}

void TargetStatement::Release() {
    // The services may already have freed the slot, so their view is taken first to avoid freeing
    // it twice.
    ForgetReleasedSlot();
    if (acquired_) {
        services_->FreeTargetStatement(slot_);
    }
    // A repeated Release, such as the destructor's after an explicit call, then does nothing.
    acquired_ = false;
}

void TargetStatement::BindParameters(const std::vector<CString>& values, SQLSMALLINT sqlType) {
    // ODBC keeps the addresses of bound buffers, not copies of their contents, so the old bindings
    // are dropped from the statement before parameters_ is cleared.
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    parameters_.Clear();
    int number = 0;
    for (const CString& value : values) {
        // ODBC numbers parameters from 1, hence the increment before use: two values bind as 1 and
        // 2.
        parameters_.Bind(statement_, ++number, value, sqlType);
    }
}

bool TargetStatement::Failed(SQLRETURN rc, const CString& caption, const CString& text, const TargetCheck& check) {
    const bool failed = services_->ReportOdbcError(slot_, rc, caption, text, check.appendDriverText,
                                                   check.infoIsSuccess, check.freeOnError, check.ignoreNative100,
                                                   check.report);
    if (failed) {
        // Reporting an error can free the slot, as check.freeOnError requests, so ownership is
        // checked again before the destructor relies on it.
        ForgetReleasedSlot();
    }
    return failed;
}

void TargetStatement::ForgetReleasedSlot() {
    // The services are asked only while this object still counts the slot as its own.
    if (acquired_ && !services_->IsTargetSlotInUse(slot_)) {
        acquired_ = false;
    }
}

}  // namespace Orlevant::TargetAccess
