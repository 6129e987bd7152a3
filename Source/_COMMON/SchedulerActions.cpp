// Scheduler actions, their disabled states and job and task statuses.
#include "_COMMON/SchedulerActions.h"

#include <iterator>

namespace {

// Maps scheduler numbers and letters to display text and back. Disable states live in a table
// whose index is the state number, so conversions between name and code pass through that number,
// with 0 as the result for unknown input. Action names come from one switch, which the reverse
// lookup also uses. Job statuses are looked up by first letter and yield both a text and a sort
// position.
struct DisableState {
    const char* name;
    const char* code;
};

// Indexed by the state number; state 0 has neither name nor letter.
const DisableState kDisableStates[] = {{"", ""}, {"Disabled Once", "A"}, {"Disabled", "B"}};
constexpr int kStateCount = static_cast<int>(std::size(kDisableStates));

// Guards the array index: with three rows, states 0 to 2 pass, and callers turn other numbers into
// an empty text.
bool IsKnownState(int state) { return state >= 0 && state < kStateCount; }

// The first named state whose field equals text; 0 when none does.
int StateWhere(const char* DisableState::*field, const CString& text) {
    // Starts at 1 because state 0 is the fallback result and its empty fields are not meant to be
    // searched for.
    for (int state = 1; state < kStateCount; ++state) {
        if (text == kDisableStates[state].*field) {
            return state;
        }
    }
    return 0;
}

struct JobStatus {
    char letter;
    const char* text;
    int position;
};

// Letters must be unique, as the search in JobStatusText stops at the first match. A new position
// must also leave room for kCountedCompletionPosition at the end.
const JobStatus kJobStatuses[] = {
    {'H', "On Hold", 1},   {'W', "Waiting", 2},          {'P', "Pending", 3},
    {'B', "Blocked", 4},   {'R', "Running", 5},          {'F', "Failed", 6},
    {'C', "Completed", 7}, {'G', "Failed - Aborted", 8}, {'E', "Error Completion", 9},
};
// Completed runs of a job with a count sort after every other status.
constexpr int kCountedCompletionPosition = 10;

}  // namespace

CString ActionName(int action) {
    switch (action) {
        case ActionDrop: return "Drop";
        case ActionCreate: return "Create";
        case ActionDropAllIndexes: return "Drop All Indexes";
        case ActionPreDropIndexes: return "Pre Drop Indexes";
        case ActionLoad: return "Load";
        case ActionUpdate: return "Update";
        case ActionExecute: return "Execute";
        case ActionProcess: return "Process";
        case ActionBuildIndexes: return "Build Indexes";
        case ActionBuildAllIndexes: return "Build All Indexes";
        case ActionAnalyze: return "Analyze";
        case ActionQuickAnalyze: return "Quick Analyze";
        case ActionStats: return "Stats";
        case ActionQuickStats: return "Quick Stats";
        case ActionInitialBuild: return "Initial Build";
        case ActionProcessCubeDim: return "Process Cube Dim";
        case ActionProcessDbDim: return "Process DB Dim";
        case ActionCustom: return "Custom";
        case ActionTruncate: return "Truncate";
        case ActionProcessAndStatistics: return "Process and Statistics";
        case ActionComment: return "Comment";
        case ActionJob: return "Job";
        default: return "Unknown";
    }
}

// Compares with the text of ActionName, so a renamed action is found under its new name without a
// change here. 0 means no match.
int ActionFromName(const CString& name) {
    for (int action = ActionDrop; action <= ActionComment; ++action) {
        if (name == ActionName(action)) {
            return action;
        }
    }
    return 0;
}

// State 1 turns "Load" into "Load (Disabled Once)"; state 0 and unknown states leave the plain
// name.
CString ActionDisplayName(int action, int state) {
    CString text = ActionName(action);
    const CString stateName = DisableStateName(state);
    if (!stateName.IsEmpty()) {
        text.AppendFormat(" (%s)", stateName.GetString());
    }
    return text;
}

CString DisableStateName(int state) { return IsKnownState(state) ? kDisableStates[state].name : ""; }

CString DisableStateCode(int state) { return IsKnownState(state) ? kDisableStates[state].code : ""; }

int DisableStateFromName(const CString& name) { return StateWhere(&DisableState::name, name); }

int DisableStateFromCode(const CString& code) { return StateWhere(&DisableState::code, code); }

// An unknown code becomes state 0 and so gives an empty name.
CString DisableStateNameFromCode(const CString& code) { return DisableStateName(DisableStateFromCode(code)); }

CString DisableStateCodeFromName(const CString& name) { return DisableStateCode(DisableStateFromName(name)); }

// Returns a reference to the caller's text, and position may be null. An unknown letter leaves the
// status itself as the text, with position 0, ahead of the known ones. Status "C" gives
// "Completed" at position 7 with count 0, but at 10 with count 3.
CString& JobStatusText(const CString& status, int* position, CString& text, int count) {
    // Read before text is assigned, so the letter is still right if status and text are the same
    // object.
    const char letter = status.IsEmpty() ? '\0' : status.GetAt(0);
    int sortPosition = 0;
    text = status;
    for (const JobStatus& entry : kJobStatuses) {
        if (entry.letter == letter) {
            text = entry.text;
            sortPosition = entry.letter == 'C' && count >= 1 ? kCountedCompletionPosition : entry.position;
            break;
        }
    }
    if (position != nullptr) {
        *position = sortPosition;
    }
    return text;
}
