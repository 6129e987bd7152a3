// What the object-metadata readers leave in the last error text when their query or a fetch fails.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::ObjectType;
using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

// The query fails as a missing table makes it fail.
ScriptedAnswer FailingQuery() { return {SQL_ERROR, {}, -1, "42S02", 208, "Invalid object name"}; }

// The query runs and finds nothing.
ScriptedAnswer NoRows() { return VxlTest::RowsAnswer({"c1"}, {}); }

// The query runs, and the fetch of its first row fails.
ScriptedAnswer FailingFirstFetch() {
    // The set holds one real row, so a reader that fails here cannot be taken for one that found
    // nothing.
    ScriptedResultSet set{{"c1", "c2"}, {{"1", "1"}}};
    // The index counts from 0, so the very first fetch fails and no row is delivered.
    set.fetchFailsAt = 0;
    // The execution itself reports success, which carries the reader past its query check; the
    // text it leaves must then come from its fetch branch.
    return {SQL_SUCCESS, {set}};
}

// Key 5 is the one the scripted fragments look for, as in "ta_obj_key = 5"; with another key here
// the statistics cases would no longer match their answers.
structVxlObject SalesFactTable() {
    structVxlObject object;
    object.objKey = 5;
    object.objType = static_cast<int>(ObjectType::FactTable);
    object.name = "sales";
    return object;
}

class ReaderFailureTextsTest : public VxlTest::ScriptedRepositoryTest {};

// Each case scripts its answers, runs one reader and compares the text it leaves. The wording has
// to tell a failed query ("Attempt to find ...") from a failed fetch ("Attempt to read ...").
TEST_F(ReaderFailureTextsTest, EachReaderNamesWhatItSought) {
    // The lambdas below capture these locals by reference and pass them as output arguments. Their
    // contents are not checked, only the result and the error text.
    std::vector<structVxlRelationship> relationships;
    structVxlRelationship relationship;
    CString text, rangeStart, rangeEnd;
    structVxlViewInfo view;
    // The view reader gets an object of type View, but with the same key 5, which its fragment
    // "vt_obj_key = 5" expects.
    structVxlObject viewObject = SalesFactTable();
    viewObject.objType = static_cast<int>(ObjectType::View);
    const int factType = static_cast<int>(ObjectType::FactTable);
    const struct {
        const char* name;
        // Parts of the queries and their answers, each for one execution; the last fails.
        std::vector<std::pair<const char*, ScriptedAnswer>> answers;
        // Wrapping the call lets readers with different parameters share one loop; false means
        // that the reader reported failure.
        std::function<bool()> read;
        // The comparison is exact, so the line break that ends these texts is part of what is
        // expected.
        const char* lastError;
    } cases[] = {
        {"relationships of a table, query", {{"WHERE tj.tj_parent_obj_key=5", FailingQuery()}},
         [&] { return meta->GetRelationships(5, relationships); }, "Attempt to find meta relationships has failed!\n"},
        {"relationships of a table, fetch", {{"WHERE tj.tj_parent_obj_key=5", FailingFirstFetch()}},
         [&] { return meta->GetRelationships(5, relationships); }, "Attempt to read meta relationships has failed!\n"},
        {"one relationship, fetch", {{"WHERE tj.tj_relationship_key=5", FailingFirstFetch()}},
         [&] { return meta->GetRelationship(5, relationship); }, "Attempt to read meta relationships has failed!\n"},
        {"stored statistics command, query", {{"WHERE ta_obj_key = 5 AND ta_type = 'S'", FailingQuery()}},
         [&] { return meta->GetStatisticsCommand(SalesFactTable(), 11, text); },
         "Attempt to find object stats has failed!\n"},
        {"stored statistics command, fetch", {{"WHERE ta_obj_key = 5 AND ta_type = 'S'", FailingFirstFetch()}},
         [&] { return meta->GetStatisticsCommand(SalesFactTable(), 11, text); },
         "Attempt to read object stats has failed!\n"},
        {"default statistics command, fetch",
         {{"WHERE ta_obj_key = 5 AND ta_type = 'S'", NoRows()},
          {"WHERE ta_obj_key = 0 AND ta_type = 'S'", FailingFirstFetch()}},
         [&] { return meta->GetStatisticsCommand(SalesFactTable(), 11, text); },
         "Attempt to read object stats has failed!\n"},
        {"view definition, fetch", {{"vx_view_tab WHERE vt_obj_key = 5", FailingFirstFetch()}},
         [&] { return meta->GetViewInfo(viewObject, view, false); }, "Attempt to read view info has failed!\n"},
        {"business key, fetch", {{"_key_type = 'A'", FailingFirstFetch()}},
         [&] { return meta->GetBusinessKeyColumns(factType, 5, text, true); },
         "Attempt to read Business Key Columns has failed!\n"},
        {"history columns, fetch", {{"_key_type = '7'", FailingFirstFetch()}},
         [&] { return meta->GetHistoryColumns(factType, 5, false, text, rangeStart, rangeEnd); },
         "Attempt to read History Columns has failed!\n"},
        {"history ranges, fetch", {{"_key_type IN ('5','6')", FailingFirstFetch()}},
         [&] { return meta->GetHistoryColumns(factType, 5, true, text, rangeStart, rangeEnd); },
         "Attempt to read History Columns has failed!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Most cases have one answer. The default statistics command has two: the object's own
        // lookup with key 5 finds no row, the reader goes on to key 0, and the fetch there fails.
        for (const auto& [query, answer] : c.answers) {
            // The table is const, so the limit on executions is set on a copy.
            ScriptedAnswer once = answer;
            // Three cases script the same fragment, "WHERE ta_obj_key = 5 AND ta_type = 'S'".
            // Limiting each answer to one execution keeps that of an earlier case from serving a
            // later one.
            once.times = 1;
            scripted->AnswerSqlContaining(query, once);
        }
        // Neighbouring cases can expect the same text, such as the stored and the default
        // statistics command. Without emptying it, a text left by the previous case could pass for
        // the new one.
        meta->lastError.Empty();
        EXPECT_FALSE(c.read());
        EXPECT_EQ(meta->lastError, c.lastError);
        // A failing reader must still give back its statement. The whole pool is searched, since
        // the test does not know which slot a reader took, and a slot kept by one case would still
        // be taken in the next.
        for (int slot = 0; slot < MetaPoolSize; ++slot) {
            EXPECT_FALSE(meta->stmtInUse[slot]) << "slot " << slot;
        }
    }
}

// A parameter's name or value stored longer than its field (SQLite keeps it whole)
// is refused instead of handed on cut: a cut name would be another parameter's, a
// cut value reach a statement as though whole.
TEST_F(ReaderFailureTextsTest, AParameterStoredLongerThanItsFieldIsRefusedRatherThanCut) {
    // Both lengths are the smallest that must be refused: 257 is one more than 256 for the name,
    // 4001 one more than 4000 for the value. The text for a value names its parameter, "region";
    // the text for a name gives only the limit.
    const struct {
        const char* name;
        std::vector<std::optional<std::string>> row;
        const char* lastError;
    } cases[] = {
        {"name", {std::string(257, 'p'), "v"}, "A parameter name is too long; maximum allowed length is 256."},
        {"value", {"region", std::string(4001, 'v')},
         "Value of parameter region is too long; maximum allowed length is 4000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good row, "ok" with value "1", comes before the bad one, so the reader already has
        // something to return when it meets the text that is too long.
        ScriptedAnswer once = VxlTest::RowsAnswer({"dss_parameter_name", "dss_parameter_value"}, {{"ok", "1"}, c.row});
        once.times = 1;
        scripted->AnswerSqlContaining("FROM dbo.dss_parameter", once);
        meta->lastError.Empty();
        // The empty list shows that the good first row is dropped as well. An empty list alone
        // could also mean that nothing matched, so the error text below has to tell the two apart.
        EXPECT_TRUE(meta->GetParametersLike("%").empty());
        EXPECT_EQ(meta->lastError, c.lastError);
        for (int slot = 0; slot < MetaPoolSize; ++slot) {
            EXPECT_FALSE(meta->stmtInUse[slot]) << "slot " << slot;
        }
    }
}

// The readers of one required row fetch it through the statement's check: a text
// holding a NUL (a database, folder or job name cut at the NUL, as SQLite's driver
// and a CString would hand it on) is refused, naming its column, and no row is a
// failure with its own text.
TEST_F(ReaderFailureTextsTest, TheReadersOfOneRequiredRowRefuseATextHoldingANul) {
    using namespace std::string_literals;
    structVxlTarget target;
    structVxlTaskContext context;
    context.sequence = 3;
    context.taskKey = 4;
    // Cells belong to columns by position. The third cell of the row below is the one with the
    // NUL, so the error must name the third column, dt_database.
    const std::vector<std::string> targetColumns = {"dt_name", "dt_connect_key", "dt_database", "dt_schema",
                                                    "dt_work_url", "dt_work_dir", "dt_tgt_attributes"};
    // The job name is the fifth column here, and the fifth cell of the task run row carries the
    // NUL.
    const std::vector<std::string> taskColumns = {"wtr_job_key", "wtr_sequence", "wtr_obj_key",
                                                  "wtr_action_type", "wjr_name", "wtr_obj_type"};
    // The s suffix makes std::string literals that keep their full length: "WH\0stage"s has 8
    // characters, while a plain literal converted to a string would end at "WH" and the case would
    // test nothing.
    const struct {
        const char* name;
        const char* query;
        ScriptedAnswer answer;
        // GetJobName returns the name itself, not a success flag, so its lambdas count an empty
        // name as failure.
        std::function<bool()> read;
        std::string lastError;
    } cases[] = {
        {"target's database", "WHERE dt_target_key = 7",
         VxlTest::RowsAnswer(targetColumns, {{"t", "1", "WH\0stage"s, "dbo", "", "", ""}}),
         [&] { return meta->SelectTarget(7, target); },
         "The value of dt_database in row 1 holds a NUL character; it is never used cut."},
        {"no such target", "WHERE dt_target_key = 7", VxlTest::RowsAnswer(targetColumns, {}),
         [&] { return meta->SelectTarget(7, target); }, "No such target exists "},
        {"job's name", "SELECT wjr_name FROM", VxlTest::RowsAnswer({"wjr_name"}, {{"nightly\0load"s}}),
         [&] { return !meta->GetJobName(9).IsEmpty(); },
         "The value of wjr_name in row 1 holds a NUL character; it is never used cut."},
        {"no such job", "SELECT wjr_name FROM", VxlTest::RowsAnswer({"wjr_name"}, {}),
         [&] { return !meta->GetJobName(9).IsEmpty(); }, "Attempt to read job name has failed!\n"},
        {"task run's job name", "vx_wrk_task_run JOIN",
         VxlTest::RowsAnswer(taskColumns, {{"9", "3", "5", "1", "nightly\0load"s, "5"}}),
         [&] { return meta->GetTaskRunInfo(context); },
         "The value of wjr_name in row 1 holds a NUL character; it is never used cut."},
        {"no such task run", "vx_wrk_task_run JOIN", VxlTest::RowsAnswer(taskColumns, {}),
         [&] { return meta->GetTaskRunInfo(context); }, "Attempt to read task has failed!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAnswer once = c.answer;
        // The cases come in pairs with the same fragment, first a row with a NUL and then no row.
        // One execution each keeps the first answer from being given to the second case.
        once.times = 1;
        scripted->AnswerSqlContaining(c.query, once);
        meta->lastError.Empty();
        EXPECT_FALSE(c.read());
        // The whole text is compared, so a refused value and a missing row cannot be mistaken for
        // each other.
        EXPECT_EQ(meta->lastError.str(), c.lastError);
        // Refusing a value after a successful fetch must release the statement just as a missing
        // row does.
        for (int slot = 0; slot < MetaPoolSize; ++slot) {
            EXPECT_FALSE(meta->stmtInUse[slot]) << "slot " << slot;
        }
    }
}

}  // namespace
