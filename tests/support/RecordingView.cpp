// RecordingView: every report as one line.
#include "RecordingView.h"

namespace VxlTest {
namespace {

// Turns each reported call into one line of text in calls, the operation's name first, so that a
// test can compare what the code under test told its view. Operations with several values pass
// them through Join, numbers written as decimal text, while those with a single text append it as
// it is. CallsOf later picks one operation's lines by that name. AskYesNo also records its
// question, then takes its reply from yesNoAnswers.
std::string Join(std::initializer_list<std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) {
        // The bar goes in once joined holds some text, so "7", "" and "x" give 7||x: an empty part
        // in the middle keeps its place.
        joined += (joined.empty() ? "" : "|") + part;
    }
    return joined;
}

}  // namespace

std::vector<std::string> RecordingView::CallsOf(const std::string& operation) const {
    std::vector<std::string> found;
    // The colon and blank belong to the prefix, so asking for "WriteAudit" finds neither
    // WriteAuditMessage nor WriteAuditRow.
    const std::string prefix = operation + ": ";
    for (const std::string& call : calls) {
        // rfind from position 0 compares only the start of the line, so the same words inside a
        // message do not match.
        if (call.rfind(prefix, 0) == 0) {
            found.push_back(call.substr(prefix.size()));
        }
    }
    return found;
}

void RecordingView::ShowInformation(const CString& text) { calls.push_back("ShowInformation: " + text.str()); }
void RecordingView::ShowErrorNotice(const CString& text) { calls.push_back("ShowErrorNotice: " + text.str()); }
void RecordingView::ShowErrorMessage(const CString& text) { calls.push_back("ShowErrorMessage: " + text.str()); }
void RecordingView::SetCaption(const CString& text) { calls.push_back("SetCaption: " + text.str()); }

void RecordingView::WriteAuditMessage(const CString& status, const CString& jobName, const CString& taskName,
                                      int sequence, const CString& message, const CString& databaseCode,
                                      const CString& databaseMessage, int taskKey, int jobKey) {
    // For status E, job J, task T, sequence 3, message m, no database texts and keys 5 and 6, the
    // line reads E|J|T|3|m|||5|6 after the name.
    calls.push_back("WriteAuditMessage: " + Join({status.str(), jobName.str(), taskName.str(), std::to_string(sequence),
                                                  message.str(), databaseCode.str(), databaseMessage.str(),
                                                  std::to_string(taskKey), std::to_string(jobKey)}));
}

void RecordingView::WriteAuditRow(const CString& status, const CString& jobName, const CString& taskName,
                                  int sequence, const CString& message, const CString& databaseCode,
                                  const CString& databaseMessage, int taskKey, int jobKey,
                                  const CString& furtherText) {
    // The same nine values in the same order, with furtherText as a tenth at the end; an empty one
    // leaves a closing bar.
    calls.push_back("WriteAuditRow: " + Join({status.str(), jobName.str(), taskName.str(), std::to_string(sequence),
                                              message.str(), databaseCode.str(), databaseMessage.str(),
                                              std::to_string(taskKey), std::to_string(jobKey), furtherText.str()}));
}

void RecordingView::ReportActionResult(int kind, int objectKey, const CString& objectName,
                                       const CString& actionName, const CString& message, const CString& detail,
                                       int contextValue) {
    calls.push_back("ReportActionResult: " + Join({std::to_string(kind), std::to_string(objectKey), objectName.str(),
                                                   actionName.str(), message.str(), detail.str(),
                                                   std::to_string(contextValue)}));
}

void RecordingView::BeginProgress(const CString& text, bool flag) {
    calls.push_back("BeginProgress: " + Join({text.str(), flag ? "true" : "false"}));
}

// Keeps the colon and blank although there is no text, so CallsOf finds it and returns one empty
// string per call.
void RecordingView::EndProgress() { calls.push_back("EndProgress: "); }

int RecordingView::AskYesNo(const CString& question) {
    // Recorded whether or not an answer is scripted, and without looking at canAskQuestions.
    calls.push_back("AskYesNo: " + question.str());
    if (yesNoAnswers.empty()) {
        return 1;
    }
    const int answer = yesNoAnswers.front();
    // Each answer serves one question: with 0 alone in the list, the first question gets 0 and
    // later ones get 1.
    yesNoAnswers.erase(yesNoAnswers.begin());
    return answer;
}

}  // namespace VxlTest
