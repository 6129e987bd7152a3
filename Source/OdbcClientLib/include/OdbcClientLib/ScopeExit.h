// Scope guards that free back-end handles unless dismissed.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

namespace Orlevant {

// Runs its cleanup when it leaves its scope, unless dismissed. A cleanup that throws
// while another exception unwinds through the guard is swallowed; otherwise its
// exception leaves the destructor.
class ScopeExitThatSwallowsExceptions {
public:
    explicit ScopeExitThatSwallowsExceptions(std::function<void()> cleanup)
        : cleanup_(std::move(cleanup)), uncaughtAtStart_(std::uncaught_exceptions()) {}
    ScopeExitThatSwallowsExceptions(ScopeExitThatSwallowsExceptions&& other) noexcept
        : cleanup_(std::exchange(other.cleanup_, nullptr)), uncaughtAtStart_(other.uncaughtAtStart_) {}
    ScopeExitThatSwallowsExceptions(const ScopeExitThatSwallowsExceptions&) = delete;
    ScopeExitThatSwallowsExceptions& operator=(const ScopeExitThatSwallowsExceptions&) = delete;
    ScopeExitThatSwallowsExceptions& operator=(ScopeExitThatSwallowsExceptions&&) = delete;

    ~ScopeExitThatSwallowsExceptions() noexcept(false) {
        if (!cleanup_) {
            return;
        }
        try {
            cleanup_();
        } catch (...) {
            if (std::uncaught_exceptions() == uncaughtAtStart_) {
                throw;
            }
        }
    }

    void Dismiss() noexcept { cleanup_ = nullptr; }

private:
    std::function<void()> cleanup_;
    int uncaughtAtStart_;
};

inline ScopeExitThatSwallowsExceptions MakeScopeExitThatSwallowsExceptions(std::function<void()> cleanup) {
    return ScopeExitThatSwallowsExceptions(std::move(cleanup));
}

// Each frees its handle through the back end that issued it; results are ignored.
inline ScopeExitThatSwallowsExceptions MakeScopeExitEnvHandleCloser(VxOdbcHandle handle, IVxOdbcBackEnd& backEnd) {
    return MakeScopeExitThatSwallowsExceptions([handle, &backEnd] { backEnd.SQLFreeEnv(handle); });
}
inline ScopeExitThatSwallowsExceptions MakeScopeExitDbcHandleCloser(VxOdbcHandle handle, IVxOdbcBackEnd& backEnd) {
    return MakeScopeExitThatSwallowsExceptions([handle, &backEnd] { backEnd.SQLFreeConnect(handle); });
}
inline ScopeExitThatSwallowsExceptions MakeScopeExitStmtHandleCloser(VxOdbcHandle handle, IVxOdbcBackEnd& backEnd) {
    return MakeScopeExitThatSwallowsExceptions([handle, &backEnd] { backEnd.SQLFreeStmt(handle, SQL_DROP); });
}

}  // namespace Orlevant
