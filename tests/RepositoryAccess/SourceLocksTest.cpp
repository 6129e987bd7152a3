// The source-lock list of update options following the tables a table's columns come from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlUpdateOptions.h"

namespace {

// Gives RefreshSourceTableLocks an old lock list, a table's columns and further table names, and
// compares the list it leaves in the options. Entries still in use keep their place and mode but
// take the current spelling, unused ones go, and new ones follow at the end. The table's own name,
// passed as "dim_self", gets no entry in either letter case. A column with join kind 3 counts
// under its pre-join source, one with kind 1 under its own.
struct Column {
    const char* source;
    int joinKind;
    const char* preJoinSource;
};

// before and expected are ordered pairs of table and lock mode, so a wrong order fails as well as
// a wrong entry.
struct Case {
    const char* name;
    int dbType;
    VxlNamedValues before;
    std::vector<Column> columns;
    std::vector<CString> further;
    VxlNamedValues expected;
};

// An entry without a mode reads "{stg_f,}", which keeps it distinct from a missing entry, and a
// failed comparison prints both lists in full.
std::string Describe(const VxlNamedValues& locks) {
    std::string text;
    for (const auto& [table, mode] : locks) {
        text += "{" + table.str() + "," + mode.str() + "}";
    }
    return text;
}

TEST(SourceLocksTest, LockListFollowsTheColumnsAndFurtherTables) {
    const Case cases[] = {
        {"new column table on Teradata gets ACCESS", DbTeradata, {}, {{"stg_a", 0, ""}}, {}, {{"stg_a", "ACCESS"}}},
        {"new column table elsewhere gets no lock mode", DbOracle, {}, {{"stg_a", 0, ""}}, {}, {{"stg_a", ""}}},
        {"new further table gets no lock mode even on Teradata", DbTeradata, {}, {}, {"stg_f"}, {{"stg_f", ""}}},
        {"kept entry keeps its mode and takes the column's spelling", DbTeradata, {{"stg_a", "READ"}},
         {{"STG_A", 0, ""}}, {}, {{"STG_A", "READ"}}},
        {"further name renames its entry too", DbTeradata, {{"stg_f", "WRITE"}}, {}, {"Stg_F"}, {{"Stg_F", "WRITE"}}},
        {"two unused entries in a row are both removed", DbTeradata,
         {{"old_1", "READ"}, {"old_2", "READ"}, {"stg_a", "ACCESS"}}, {{"stg_a", 0, ""}}, {},
         {{"stg_a", "ACCESS"}}},
        {"the table's own source adds nothing", DbTeradata, {}, {{"DIM_SELF", 0, ""}, {"dim_self", 0, ""}},
         {"Dim_Self"}, {}},
        {"empty columns and further names empty the list", DbTeradata, {{"stg_a", "READ"}, {"stg_b", ""}}, {}, {},
         {}},
        {"a column joined through a pre-join source locks that source", DbTeradata, {},
         {{"stg_a", 3, "pre_src"}, {"stg_b", 1, "other"}}, {}, {{"pre_src", "ACCESS"}, {"stg_b", "ACCESS"}}},
        {"old entries keep their places, new ones follow columns then further names", DbTeradata,
         {{"stg_b", "READ"}}, {{"stg_c", 0, ""}, {"stg_b", 0, ""}, {"", 0, ""}}, {"stg_f", "STG_C"},
         {{"stg_b", "READ"}, {"STG_C", "ACCESS"}, {"stg_f", ""}}},
        {"an empty further name is kept as an entry", DbOracle, {}, {}, {""}, {{"", ""}}},
    };
    CVxlMetaCom meta;
    for (const Case& c : cases) {
        auto list = MakeColumnList();
        for (const Column& column : c.columns) {
            // Slots are filled from index 1, so count is also the index of the last column and
            // slot 0 stays unused.
            structVxlColumn& slot = list->columns[++list->count];
            slot.srcTable = column.source;
            slot.joinKind = column.joinKind;
            slot.preJoinSource = column.preJoinSource;
        }
        structVxlUpdateOptions options;
        // Decides the mode of entries added for columns: ACCESS on Teradata, empty on Oracle.
        // Entries added for further names get no mode on either.
        options.dbType = c.dbType;
        options.sourceLocks = c.before;
        meta.RefreshSourceTableLocks(options, *list, c.further, "dim_self");
        EXPECT_EQ(Describe(options.sourceLocks), Describe(c.expected)) << c.name;
    }
}

}  // namespace
