// A run stopped by the ODBC layer or by an exception still gives the scheduler its report and a result code.
#include "Executor/FatalStop.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "CommonNonMfcLib/WideString.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/OutputFile.h"
#include "Executor/Report.h"
#include "Executor/RunLog.h"
#include "OdbcClientLib/VxOdbcDispatcher.h"

namespace {

constexpr char kFatalText[] = "An internal error has occurred and this application will exit.";

std::string NarrowForReport(const std::wstring& text) {
    try {
        return Orlevant::Utf16ToUtf8(text);
    } catch (...) {
        return kFatalText;
    }
}

std::string ExceptionReason(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown exception";
    }
}

void WriteToStandardError(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Runs with the dispatcher's mutex held, so it must not call into ODBC; it never
// returns, since the dispatcher would abort the process after it. No static
// destructors run: other threads and the ODBC layer are in an unknown state.
[[noreturn]] void ReportFatalStop(const std::wstring& text) {
    const std::string narrow = NarrowForReport(text);
    // Held until the process is gone: no other thread writes the log or a report.
    const ReportGuard guard;
    if (const std::optional<int> status = ReportedExitStatus()) {
        // The run has been reported (the repository pool is torn down after the
        // report): its outcome stands.
        WriteToStandardError(narrow);
        std::_Exit(*status);
    }
    // The rows written so far reach the file before the process ends.
    CloseOutput();
    LogMessage(OnOneLine(narrow).c_str(), LogLevel::Error);
    AbortRun();
    ReportRun(1);
    WriteToStandardError(narrow);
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

int FailRunOnException(const std::exception_ptr& exception) noexcept {
    try {
        CloseOutput();
        LogMessage(OnOneLine(std::string(kFatalText) + " " + ExceptionReason(exception)).c_str(), LogLevel::Error);
        AbortRun();
    } catch (...) {
        // Not even the message could be made (memory is still short): the run fails
        // all the same, its report without the reason.
        RunState.resultCode = ResultFailure;
    }
    return 1;
}
