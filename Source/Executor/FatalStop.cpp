// A fatal stop of the ODBC layer still gives the scheduler its report and a result code.
#include "Executor/FatalStop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommonNonMfcLib/WideString.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/OutputFile.h"
#include "Executor/Report.h"
#include "Executor/RunLog.h"
#include "OdbcClientLib/VxOdbcDispatcher.h"

namespace {

std::string NarrowForReport(const std::wstring& text) {
    try {
        return Orlevant::Utf16ToUtf8(text);
    } catch (...) {
        return "An internal error has occurred and this application will exit.";
    }
}

// Runs with the dispatcher's mutex held, so it must not call into ODBC; it never
// returns, since the dispatcher would abort the process after it.
[[noreturn]] void ReportFatalStop(const std::wstring& text) {
    const std::string narrow = NarrowForReport(text);
    // The rows written so far reach the file before the process ends.
    CloseOutput();
    LogMessage(narrow.c_str(), LogLevel::Error);
    AbortRun();
    PrintReport();
    std::fputs(narrow.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // No static destructors: other threads and the ODBC layer are in an unknown state.
    std::_Exit(1);
}

}  // namespace

void InstallFatalStopReport() {
    try {
        Orlevant::VxOdbcDispatcher::Instance().SetFatalErrorReporter(ReportFatalStop);
    } catch (...) {
        // The dispatcher could not be built (no driver manager); nothing to hook.
    }
}
