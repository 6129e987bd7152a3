// RecordingView: an IView for tests that keeps everything it is told and answers from a script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TargetAccess/EmptyViewBase.h"

namespace VxlTest {

// Every call is kept as one line "<Operation>: <texts joined by |>", in order.
class RecordingView final : public Orlevant::TargetAccess::EmptyViewBase {
public:
    std::vector<std::string> calls;
    bool canAskQuestions = false;
    std::vector<int> yesNoAnswers;  // taken in order; 1 once they run out
    std::optional<std::int32_t> noLoggingChoice;

    // The calls of one operation, in order, without the operation's name.
    std::vector<std::string> CallsOf(const std::string& operation) const;

    void ShowInformation(const CString& text) override;
    void ShowErrorNotice(const CString& text) override;
    void ShowErrorMessage(const CString& text) override;
    void SetCaption(const CString& text) override;
    void WriteAuditMessage(const CString& status, const CString& jobName, const CString& taskName, int sequence,
                           const CString& message, const CString& databaseCode, const CString& databaseMessage,
                           int taskKey, int jobKey) override;
    void WriteAuditRow(const CString& status, const CString& jobName, const CString& taskName, int sequence,
                       const CString& message, const CString& databaseCode, const CString& databaseMessage,
                       int taskKey, int jobKey, const CString& furtherText) override;
    void ReportActionResult(int kind, int objectKey, const CString& objectName, const CString& actionName,
                            const CString& message, const CString& detail, int contextValue) override;
    void BeginProgress(const CString& text, bool flag) override;
    void EndProgress() override;
    bool CanAskQuestions() override { return canAskQuestions; }
    int AskYesNo(const CString& question) override;
    std::optional<std::int32_t> GetNoLoggingChoice() override { return noLoggingChoice; }
};

}  // namespace VxlTest
