// EmptyViewBase: the silent view; shows nothing and never asks.
#pragma once

#include "TargetAccess/IView.h"

namespace Orlevant::TargetAccess {

// The login timeout, in seconds, of a view that cannot ask to wait longer.
constexpr int SilentViewLoginTimeoutSeconds = 300;

// Views that show something derive from this and override what they need.
class EmptyViewBase : public IView {
public:
    constexpr EmptyViewBase() = default;

    void ShowInformation(const CString&) override {}
    void WriteAuditMessage(const CString&, const CString&, const CString&, int, const CString&, const CString&,
                           const CString&, int, int) override {}
    void ShowErrorNotice(const CString&) override {}
    void ShowErrorMessage(const CString&) override {}
    void WriteAuditRow(const CString&, const CString&, const CString&, int, const CString&, const CString&,
                       const CString&, int, int, const CString&) override {}
    void SetCaption(const CString&) override {}
    void ReportActionResult(int, int, const CString&, const CString&, const CString&, const CString&,
                            int) override {}
    void BeginProgress(const CString&, bool) override {}
    void EndProgress() override {}
    bool CanAskQuestions() override { return false; }
    int GetLoginTimeout() override { return SilentViewLoginTimeoutSeconds; }
    int GetExtendedLoginTimeout() override { return SilentViewLoginTimeoutSeconds; }
    std::optional<std::int32_t> QueryIntegerSetting() override { return std::nullopt; }
    int AskYesNo(const CString&) override { return 1; }
    std::optional<std::int32_t> GetNoLoggingChoice() override { return std::nullopt; }
    // A context for work done from the development environment: job "Develop",
    // the object as task.
    structVxlTaskContext GetTaskContext(const structVxlObject& object) override;
};

}  // namespace Orlevant::TargetAccess
