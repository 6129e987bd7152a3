// The output file: every open, write and close is checked and a failure names the file.
#include "Executor/OutputFile.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "Executor/ExecutorRunState.h"
#include "Executor/RunLog.h"

namespace {

// The file is never reached through a symbolic link (a link planted in a shared
// work directory would have its target overwritten) and only as a regular file.
// The lock's holder reads too: it is what cuts a partly written line off.
constexpr unsigned kLock = CStdioFile::modeCreate | CStdioFile::modeNoTruncate | CStdioFile::modeReadWrite |
                           CStdioFile::modeNoFollow | CStdioFile::shareExclusive;
// A reopen never creates: a file that has gone must not come back empty under its name.
// Appending, the run's text never lands beyond the end of a file that another
// program has shortened, so the file's length tells that it was.
constexpr unsigned kReopen = CStdioFile::modeWrite | CStdioFile::modeNoFollow | CStdioFile::modeAppend;

// The bytes that the run has written to the output file and closed it on: the
// file's length, unless another program has cut it short or written to it too.
std::uint64_t closedLength = 0;
// The file as the run's last close left it: a write by another program since,
// even one that kept the length (a copy of the same length, an overwrite in
// place), changes its modification time. A change of its status alone (chmod, a
// hard link, an access) is no write and fails nothing.
std::optional<CStdioFile::Stamp> closedStamp;

bool LogFailure(const char* action, const CStdioFile& file) {
    LogFormat(LogLevel::Error, "An attempt to %s the output file %s has failed. %s", action,
              RunState.outputFileName.GetString(), file.GetErrorText().GetString());
    return false;
}

// A create the system refused names the system's error number, as the suite's
// operators know it; our own refusals carry no number and say why in words.
bool LogCreateFailure(const CStdioFile& file) {
    if (file.GetErrorNumber() == 0) {
        return LogFailure("create", file);
    }
    LogFormat(LogLevel::Error, "An attempt to create the output file %s has failed. Error number %d",
              RunState.outputFileName.GetString(), file.GetErrorNumber());
    return false;
}

// A full disk takes part of a line: the file is closed and cut back to its last
// whole line, through the lock's holder, which holds our file whatever its name.
void CutPartialLine() {
    RunState.output.Close();
    if (!RunState.outputLock.TruncateAfterLastLine()) {
        LogFailure("cut back", RunState.outputLock);
    }
}

bool LogWriteFailure() {
    LogFailure("write", RunState.output);
    CutPartialLine();
    return false;
}

// True when the file holds just what the run has written and closed, as far as its
// length and its times tell; false (logged) when another program has cut it short
// or written to it since the run's last close.
bool UntouchedSinceClose() {
    // A program that cut the file short (truncate, a shell's ">") took lines the run
    // wrote; one that wrote to it mixed its text with them.
    CStdioFile::Stamp stamp;
    if (!RunState.outputLock.GetStamp(stamp)) {
        return LogFailure("write", RunState.outputLock);
    }
    if (stamp.length != closedLength) {
        LogFormat(LogLevel::Error,
                  "An attempt to write the output file %s has failed. %s by another program: %llu bytes where the "
                  "run has written %llu",
                  RunState.outputFileName.GetString(), stamp.length < closedLength ? "Cut short" : "Written to",
                  static_cast<unsigned long long>(stamp.length), static_cast<unsigned long long>(closedLength));
        return false;
    }
    if (closedStamp && stamp != *closedStamp) {
        LogFormat(LogLevel::Error,
                  "An attempt to write the output file %s has failed. Written to by another program: changed after "
                  "the run closed it, its length kept at %llu bytes",
                  RunState.outputFileName.GetString(), static_cast<unsigned long long>(stamp.length));
        return false;
    }
    return true;
}

bool NameOutputFile() {
    if (!RunState.outputFileName.IsEmpty()) {
        return true;
    }
    if (RunState.workDirectory.IsEmpty()) {
        LogMessage("Work directory not set in connection for object. Aborted", LogLevel::Error);
        return false;
    }
    CString name;
    name.Format("%svxl_%s_%d.dat", RunState.workDirectory.GetString(), "", RunState.sequence);
    if (name.GetLength() > RunCapacity::OutputFileName) {
        LogFormat(LogLevel::Error, "Output file name is too long; maximum allowed length is %zd.",
                  static_cast<ssize_t>(RunCapacity::OutputFileName));
        return false;
    }
    RunState.outputFileName = name;
    return true;
}

}  // namespace

bool CreateOutputFile() {
    if (!NameOutputFile()) {
        return false;
    }
    // The lock is taken before the file is emptied, so a second run on the same
    // file fails without touching what the first one writes. Its holder stays open
    // while the output itself is closed and reopened around the statements.
    if (!RunState.outputLock.Open(RunState.outputFileName, kLock)) {
        return LogCreateFailure(RunState.outputLock);
    }
    if (!RunState.output.Open(RunState.outputFileName,
                              CStdioFile::modeCreate | CStdioFile::modeReadWrite | CStdioFile::typeText |
                                  CStdioFile::modeNoFollow | CStdioFile::modeAppend)) {
        return LogCreateFailure(RunState.output);
    }
    return true;
}

bool OpenOutputForAppend() {
    if (!RunState.output.Open(RunState.outputFileName, kReopen)) {
        return LogFailure("open", RunState.output);
    }
    // The name is followed again for every statement; a file that another program
    // has put in its place is not ours to write, and the rows we wrote went with ours.
    if (!RunState.output.IsSameFile(RunState.outputLock)) {
        RunState.output.Close();
        LogFormat(LogLevel::Error, "An attempt to open the output file %s has failed. Replaced by another file",
                  RunState.outputFileName.GetString());
        return false;
    }
    // Looked at before the run writes again, as its own writes would hide another
    // program's from the file's times.
    if (!UntouchedSinceClose()) {
        RunState.output.Close();
        return false;
    }
    return true;
}

bool ConfirmOutputFile() {
    // Rows go to the file the run holds whatever its name; by now they may have
    // gone with it, or another file may stand under the name. Either way the output
    // is lost, and nothing more may run on the strength of it.
    if (!RunState.outputLock.IsReachedBy(RunState.outputFileName)) {
        return LogFailure("write", RunState.outputLock);
    }
    return UntouchedSinceClose();
}

bool WriteOutput(const char* text) { return RunState.output.WriteString(text) || LogWriteFailure(); }

bool CloseOutput() {
    if (!RunState.output.IsOpen()) {
        return true;
    }
    const std::uint64_t written = RunState.output.BytesWritten();
    if (!RunState.output.Close()) {
        return LogWriteFailure();
    }
    closedLength += written;
    // Read after every close, so that the next change of the file has times of its own.
    CStdioFile::Stamp stamp;
    if (!RunState.outputLock.GetStamp(stamp)) {
        return LogFailure("write", RunState.outputLock);
    }
    closedStamp = stamp;
    return true;
}

void CloseOutputAfterFailure() {
    if (!RunState.output.Close()) {
        CutPartialLine();
    }
}
