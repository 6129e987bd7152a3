// FaultReport: a run that a fault ends (a bad access in a driver, an abort) still gives the scheduler its report.
#pragma once

#include <string>

#include "Platform/Mfc/CString.h"

// From now on a fault signal in any thread (Platform/Signals/FaultSignals.h) writes
// the -2 report on standard output, naming the signal, with the detail log as it
// stood, unless the report is out or being written; the signal then ends the
// process with its core. The report is written from memory prepared beforehand,
// since the fault may have come inside an allocation. Call once, at the start of
// main. Where the handler cannot be installed the faults keep their ordinary effect
// and the reason is returned (empty when installed), for the caller's log.
std::string ReportFaultSignals();

// Keeps the fault report's copy of the detail log: called under the report's guard
// (Report.h) each time the log changes.
void NoteDetailLog(const CString& log);

// The report is being written: a fault from now on adds none.
void NoteReportStarted();
