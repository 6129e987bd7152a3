// structVxlSchedulerStatus: one scheduler with the state worked out from its last activity.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlSchedulerStatus {
    CString statusText;  // "STOPPED", "NOT ACTIVE" or "Running"
    CString name;
    CString host;
    CString startDate;  // dates as the driver renders them as text
    CString activeDate;
    CString stopDate;
    CString stopMessage;
    char type = 0;  // 'U' or 'W', else 0
    int statusCode = 0;
    int interval = 0;  // seconds between polls
    int version = 0;
};
