// SchedulerStatusRule: the age columns of the scheduler query per dialect and the status they give.
#pragma once

#include "Platform/Mfc/CString.h"

// A scheduler idle longer than this many hours is no longer listed.
constexpr int SchedulerListedHours = 240;

// The two select-list columns, each followed by a comma, that give the whole hours
// and the minutes since vx_active_date in the repository's dialect (Teradata: the
// total minutes, 9999 for an age past its range). Never fails.
CString SchedulerAgeColumns(int repositoryType);

struct SchedulerState {
    const char* text;  // "STOPPED", "NOT ACTIVE" or "Running"
    int code;          // 6 for the first two, 5 for "Running"
};

// A stop date stops the scheduler; otherwise it is not active when it has been idle
// past a quarter of an hour, or past its poll interval (seconds) and ten minutes
// while it polls. Never fails.
SchedulerState SchedulerStateOf(const CString& stopDate, int hours, int minutes, bool polls, int intervalSeconds);
