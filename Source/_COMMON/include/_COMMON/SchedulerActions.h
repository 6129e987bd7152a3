// Scheduler actions, their disabled states and job and task statuses.
#pragma once

#include "Platform/Mfc/CString.h"

// The action codes stored with scheduled tasks; 20 has no action.
enum SchedulerAction : int {
    ActionDrop = 1,
    ActionCreate = 2,
    ActionDropAllIndexes = 3,
    ActionPreDropIndexes = 4,
    ActionLoad = 5,
    ActionUpdate = 6,
    ActionExecute = 7,
    ActionProcess = 8,
    ActionBuildIndexes = 9,
    ActionBuildAllIndexes = 10,
    ActionAnalyze = 11,
    ActionQuickAnalyze = 12,
    ActionStats = 13,
    ActionQuickStats = 14,
    ActionInitialBuild = 15,
    ActionProcessCubeDim = 16,
    ActionProcessDbDim = 17,
    ActionCustom = 18,
    ActionTruncate = 19,
    ActionProcessAndStatistics = 21,
    ActionComment = 22,
    ActionJob = 50,
};

// The name of an action code; "Unknown" for 20 and every code outside the table.
CString ActionName(int action);
// The first code 1-22 whose name equals name (with case); 0 when none does, so
// "Unknown" gives 20 and "Job" is not recognised.
int ActionFromName(const CString& name);
// The action's name, followed by " (<state name>)" when the state has a name.
CString ActionDisplayName(int action, int state);

// Disabled states: 0 not disabled (no name, no letter), 1 "Disabled Once" stored as
// "A", 2 "Disabled" stored as "B". Texts compare whole and with case; a text that
// matches none gives 0 or the empty text. Never fail.
CString DisableStateName(int state);
CString DisableStateCode(int state);
int DisableStateFromName(const CString& name);
int DisableStateFromCode(const CString& code);
CString DisableStateNameFromCode(const CString& code);
CString DisableStateCodeFromName(const CString& name);

// The text and sort position of a job or task status, chosen by its first letter;
// "Completed" sorts at 10 instead of 7 when count is 1 or more. A letter outside the
// table gives the status itself and position 0. Sets *position when position is not
// null and returns text.
CString& JobStatusText(const CString& status, int* position, CString& text, int count);
