// Scheduler actions, disabled states and job statuses: names and codes both ways.
#include "_COMMON/SchedulerActions.h"

#include <gtest/gtest.h>

namespace {

// Codes and names are not one to one, so each row states what its name reads back as. Codes 0, 23
// and -1 share "Unknown" with code 20, and that name reads back as 20. Code 50 gives "Job", which
// reads back as 0.
TEST(SchedulerActionsTest, ActionNamesAndCodesBothWays) {
    const struct {
        int action;
        const char* name;
        int fromName;  // what the name reads back as
    } cases[] = {
        {1, "Drop", 1},
        {3, "Drop All Indexes", 3},
        {8, "Process", 8},
        {12, "Quick Analyze", 12},
        {17, "Process DB Dim", 17},
        {19, "Truncate", 19},
        {20, "Unknown", 20},
        {21, "Process and Statistics", 21},
        {22, "Comment", 22},
        {50, "Job", 0},  // the job pseudo-action is shown but never read back
        {0, "Unknown", 20},
        {23, "Unknown", 20},
        {-1, "Unknown", 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActionName(c.action), c.name) << c.action;
        EXPECT_EQ(ActionFromName(c.name), c.fromName) << c.name;
    }
    // The round trip also covers the codes the table leaves out. If two codes in this range shared
    // a name, one of them would read back wrong.
    for (int action = 1; action <= 22; ++action) {
        if (action != 20) {
            EXPECT_EQ(ActionFromName(ActionName(action)), action);
        }
    }
    // Text that names no action gives 0, unlike the literal "Unknown", which gives 20. Letter case
    // and a trailing blank both count.
    EXPECT_EQ(ActionFromName("drop"), 0);
    EXPECT_EQ(ActionFromName("Drop "), 0);
    EXPECT_EQ(ActionFromName(""), 0);
}

// Only states 1 and 2 add a suffix. State 3 is shown like state 0, and an unknown action such as
// 99 still gets its suffix.
TEST(SchedulerActionsTest, DisplayNameShowsANamedState) {
    EXPECT_EQ(ActionDisplayName(8, 1), "Process (Disabled Once)");
    EXPECT_EQ(ActionDisplayName(8, 2), "Process (Disabled)");
    EXPECT_EQ(ActionDisplayName(8, 0), "Process");
    EXPECT_EQ(ActionDisplayName(8, 3), "Process");
    EXPECT_EQ(ActionDisplayName(99, 2), "Unknown (Disabled)");
}

TEST(SchedulerActionsTest, DisabledStatesByNumberNameAndLetter) {
    const struct {
        int state;
        const char* name;
        const char* code;
    } cases[] = {{0, "", ""}, {1, "Disabled Once", "A"}, {2, "Disabled", "B"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DisableStateName(c.state), c.name);
        EXPECT_EQ(DisableStateCode(c.state), c.code);
        // State 0 has an empty name and an empty code, so its row makes the round trip like the
        // other two.
        EXPECT_EQ(DisableStateFromName(c.name), c.state);
        EXPECT_EQ(DisableStateFromCode(c.code), c.state);
        EXPECT_EQ(DisableStateNameFromCode(c.code), c.name);
        EXPECT_EQ(DisableStateCodeFromName(c.name), c.code);
    }
    // Numbers outside 0 to 2 give the same empty text as state 0.
    for (const int state : {-1, 3, 100}) {
        EXPECT_EQ(DisableStateName(state), "") << state;
        EXPECT_EQ(DisableStateCode(state), "") << state;
    }
    // Each text goes through all four readers. "AB" shows that a code must match whole, not just
    // by its first letter.
    for (const char* text : {"a", "AB", "disabled", "Disabled ", "C"}) {
        EXPECT_EQ(DisableStateFromName(text), 0) << text;
        EXPECT_EQ(DisableStateFromCode(text), 0) << text;
        EXPECT_EQ(DisableStateNameFromCode(text), "") << text;
        EXPECT_EQ(DisableStateCodeFromName(text), "") << text;
    }
}

// The count matters for completed jobs: "Completed" has position 7 with count 0 but 10 with count
// 3, while "E" stays at 9 with count 5. A status with an unlisted first letter comes back as its
// own text with position 0.
TEST(SchedulerActionsTest, JobStatusesByFirstLetter) {
    const struct {
        const char* status;
        int count;
        const char* text;
        int position;
    } cases[] = {
        {"H", 0, "On Hold", 1},          {"Waiting", 0, "Waiting", 2},   {"P", 0, "Pending", 3},
        {"B", 0, "Blocked", 4},          {"R", 0, "Running", 5},         {"F", 0, "Failed", 6},
        {"Completed", 0, "Completed", 7}, {"Completed", 3, "Completed", 10}, {"C", 1, "Completed", 10},
        {"G", 0, "Failed - Aborted", 8}, {"E", 5, "Error Completion", 9}, {"Queued", 0, "Queued", 0},
        {"c", 0, "c", 0},                {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        // No row expects -5 or "previous", so a call that leaves either output unwritten fails,
        // even for the empty status.
        int position = -5;
        CString text = "previous";
        CString& returned = JobStatusText(c.status, &position, text, c.count);
        // Comparing addresses proves that the result is the caller's own string and not a copy.
        EXPECT_EQ(&returned, &text);
        EXPECT_EQ(text, c.text) << c.status;
        EXPECT_EQ(position, c.position) << c.status << "/" << c.count;
    }
    CString text;
    // The position is optional: with a null pointer the text is still written.
    EXPECT_EQ(JobStatusText("R", nullptr, text, 0), "Running");
}

}  // namespace
