// structVxlTaskContext: the job and task a run reports its rows under.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlTaskContext {
    // The task run's action type and object key, filled by the task-run reader.
    int actionType = 0;
    int objectKey = 0;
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
