// Splitting an SQL block into statements at the repository's separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Executor/ExecutorRunState.h"
#include "Executor/ProcedureText.h"

namespace {

// Runs blocks of SQL lines through the splitter with a recording sink in place of a file and a
// database, then compares what was written and executed. The statement being built and its verb
// live in the global RunState, which the sink reads at each execution. Text still there after a
// completed loop is recorded too, marked as run afterwards. A last test checks the cleaning of
// procedure lines on its own.
struct Split {
    std::vector<std::string> written;
    std::vector<std::string> statements;  // statement text and verb, as executed
    bool completed = false;
};

Split SplitBlock(const std::vector<CString>& lines, bool failSecond = false) {
    Split split;
    const StatementSink sink{
        [&](const CString& line) {
            split.written.push_back(line.str());
            return true;
        },
        [&]() {
            split.statements.push_back(RunState.statementText.str() + "|" + RunState.statementVerb.str());
            // The text is shared state: left in place, a statement already recorded could be found
            // again by the check after the loop.
            RunState.statementText.Empty();
            // The size is tested after the push, so the failing second statement is itself
            // recorded.
            return !(failSecond && split.statements.size() == 2);
        }};
    split.completed = SplitAndExecute(lines, "<EOS>", sink);
    // What the run executes after the loop, as RunProcedure does.
    CString rest = RunState.statementText;
    // Trimming a copy makes a remainder of only line breaks count as nothing; statements run
    // inside the loop keep their whitespace.
    rest.Trim();
    if (split.completed && !rest.IsEmpty()) {
        split.statements.push_back(rest.str() + "|" + RunState.statementVerb.str() + "|after");
    }
    return split;
}

using Lines = std::vector<CString>;
using Texts = std::vector<std::string>;

}  // namespace

TEST(StatementSplitterTest, Table) {
    struct Case {
        const char* name;
        Lines lines;
        // Each entry is text, a bar and the verb. After a separator within a line the expected
        // verb reaches from the line's start to the next blank: "SELECT 1<EOS>SELECT 2" gives
        // "select 1<eos>select".
        Texts statements;
    };
    const Case cases[] = {
        {"no separator: one statement at the last character",
         {"SELECT a\r\n", "FROM t\r\n"},
         {"SELECT a\r\nFROM t\r\n|select"}},
        {"separator lines",
         {"CREATE TABLE t (a int)\r\n", "<EOS>\r\n", "INSERT INTO t VALUES (1)\r\n"},
         {"CREATE TABLE t (a int)\r\n|create", "\r\nINSERT INTO t VALUES (1)\r\n|insert"}},
        {"separator inside quotes does not split",
         {"SELECT '<EOS>' AS a\r\n", "<EOS>\r\n", "SELECT 2\r\n"},
         {"SELECT '<EOS>' AS a\r\n|select", "\r\nSELECT 2\r\n|select"}},
        {"separator after a comment is not seen, the comment stays",
         {"SELECT 1 -- not here <EOS>\r\n", "FROM t\r\n"},
         {"SELECT 1 -- not here <EOS>\r\nFROM t\r\n|select"}},
        {"two separators in one line",
         {"SELECT 1 <EOS> SELECT 2 <EOS>\r\n", "SELECT 3\r\n"},
         // the verb of a statement that starts after a separator takes the line's start
         {"SELECT 1 |select", " SELECT 2 |select 1 <eos>", "\r\nSELECT 3\r\n|select"}},
        {"an unbalanced quote disables splitting for the rest",
         {"SELECT 'a\r\n", "<EOS>\r\n", "x'\r\n"},
         {"SELECT 'a\r\n<EOS>\r\nx'\r\n|select"}},
        {"a separator ending the block leaves nothing to run after the loop",
         {"SELECT 1<EOS>SELECT 2\r\n", "<EOS>\r\n"},
         {"SELECT 1|select", "SELECT 2\r\n|select 1<eos>select"}},
        {"text after a separator on the last line runs after the loop",
         {"SELECT 1\r\n", "<EOS> SELECT 2\r\n"},
         {"SELECT 1\r\n|select", "SELECT 2|<eos>|after"}},
    };
    for (const auto& c : cases) {
        const Split split = SplitBlock(c.lines);
        EXPECT_TRUE(split.completed) << c.name;
        EXPECT_EQ(split.statements, c.statements) << c.name;
        // Every line is written once, however many statements it holds: the case with two
        // separators in one line writes 2 lines but executes 3 statements.
        EXPECT_EQ(split.written.size(), c.lines.size()) << c.name;
    }
}

TEST(StatementSplitterTest, FailingStatementStopsTheLoop) {
    const Split split = SplitBlock({"SELECT 1\r\n", "<EOS>\r\n", "SELECT 2\r\n", "<EOS>\r\n", "SELECT 3\r\n"}, true);
    EXPECT_FALSE(split.completed);
    EXPECT_EQ(split.statements.size(), 2u);
    EXPECT_EQ(split.written.size(), 4u);  // the lines up to the failing statement's separator
}

TEST(StatementSplitterTest, CleaningDropsBlankAndCommentLines) {
    // Indentation goes but the line ending stays; the empty string at the end covers a line
    // without even a line break.
    Lines lines = {"  SELECT 1\r\n", "\r\n", "   \t\r\n", "  -- comment\r\n", "-- another\r\n", "\tFROM t\r\n", ""};
    CleanProcedureLines(lines);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(lines, (Lines{"SELECT 1\r\n", "FROM t\r\n"}));
}
