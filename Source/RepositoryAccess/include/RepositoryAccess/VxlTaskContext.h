// structVxlTaskContext: the job and task a run reports its rows under.
#pragma once

#include <cstdint>

#include "Platform/Mfc/CString.h"

struct structVxlTaskContext {
    std::int64_t reserved = 0;  // carried for the callers that store it; unused here
    int sequence = 0;
    CString jobName;
    CString taskName;
    int jobKey = 0;
    int taskKey = 0;
    CString resultMessage = "No Result Message";
    int resultCode = -3;
    int extraValue = 0;
    int extraFlag = -1;
};
