// IView: everything target operations show, record or ask goes through here.
#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// Keeps the target operations free of any user interface: they report failures, write audit rows
// and ask questions through this interface, and the implementation decides what becomes visible. A
// failure in ReportOdbcError goes through SetCaption, ShowErrorMessage and WriteAuditRow in that
// order. EmptyViewBase gives silent answers that a real view can override one by one.
struct IView {
    virtual ~IView() = default;
    virtual void ShowInformation(const CString& text) = 0;
    virtual void WriteAuditMessage(const CString& status, const CString& jobName, const CString& taskName,
                                   int sequence, const CString& message, const CString& databaseCode,
                                   const CString& databaseMessage, int taskKey, int jobKey) = 0;
    virtual void ShowErrorNotice(const CString& text) = 0;
    virtual void ShowErrorMessage(const CString& text) = 0;
    virtual void WriteAuditRow(const CString& status, const CString& jobName, const CString& taskName,
                               int sequence, const CString& message, const CString& databaseCode,
                               const CString& databaseMessage, int taskKey, int jobKey,
                               const CString& furtherText) = 0;
    virtual void SetCaption(const CString& text) = 0;
    virtual void ReportActionResult(int kind, int objectKey, const CString& objectName, const CString& actionName,
                                    const CString& message, const CString& detail, int contextValue) = 0;
    // Each call needs a matching EndProgress, also when the work fails; ViewProgress pairs them
    // through its constructor and destructor.
    virtual void BeginProgress(const CString& text, bool flag) = 0;
    virtual void EndProgress() = 0;
    // A view that returns false here still has to answer AskYesNo; the silent view returns 1,
    // which gives up.
    virtual bool CanAskQuestions() = 0;
    virtual int GetLoginTimeout() = 0;
    virtual int GetExtendedLoginTimeout() = 0;
    virtual std::optional<std::int32_t> QueryIntegerSetting() = 0;
    // Answer 0 means yes, keep going; any other answer gives up.
    virtual int AskYesNo(const CString& question) = 0;
    virtual std::optional<std::int32_t> GetNoLoggingChoice() = 0;
    virtual structVxlTaskContext GetTaskContext(const structVxlObject& object) = 0;
};

}  // namespace Orlevant::TargetAccess
