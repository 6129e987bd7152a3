// The SQL block read into the statements the run sends, cut at the repository's separator.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Executor/ProcedureBlock.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Texts = std::vector<std::string>;

// A line of the block with token replaced by value, the name recorded where it stands.
SubstitutedLine Line(const std::string& text, const std::string& value = "", const std::string& token = "$TABLE$") {
    SubstitutedLine line{text.c_str(), {}};
    // Only the first token in the text is replaced. Without a token, or with an empty value, the
    // line keeps its text and records no name, which is how Lines builds its plain lines.
    const std::size_t at = text.find(token);
    if (at == std::string::npos || value.empty()) {
        return line;
    }
    line.text = (text.substr(0, at) + value + text.substr(at + token.size())).c_str();
    // The recorded range is half open and counts in the text after the replacement, not before it.
    // In "SELECT 1 <EOS> TRUNCATE TABLE $TABLE$_stage" the token stands at 30, so a value of 63
    // bytes is recorded as 30 to 93, and "_stage" follows it directly.
    const int begin = static_cast<int>(at);
    line.names.push_back({begin, begin + static_cast<int>(value.size()), value.c_str(), token.c_str(),
                          "Name of object 5", {}});
    return line;
}

// A block flattened into plain strings, so that a test compares whole lists at once and a failure
// prints every statement. When the block is refused, both lists stay empty and why holds the
// reason.
struct Read {
    Texts written;
    Texts statements;  // text and verb, "|after" for what runs after the loop
    std::string why;
};

// Reads the lines with "<EOS>" as the separator and the name rules of the given database, then
// flattens the result.
Read ReadBlock(const std::vector<SubstitutedLine>& lines, int dbType = DbOther) {
    CString why;
    const std::optional<ProcedureBlock> block =
        ReadProcedureBlock(lines, "<EOS>", DocumentedNameRules(dbType), why);
    Read read;
    read.why = why.str();
    if (!block) {
        return read;
    }
    for (const BlockLine& line : block->lines) {
        read.written.push_back(line.text.str());
        // A line carries the statements that are sent when the loop reaches it: none while a
        // statement is still being gathered, two for "SELECT 1 <EOS> SELECT 2 <EOS>". Walking
        // lines and then statements therefore gives the order of sending.
        for (const SentStatement& statement : line.statements) {
            read.statements.push_back(statement.Text().str() + "|" + statement.Verb().str());
        }
    }
    // Text behind a separator on the last line belongs to no line's list but is kept in last. The
    // "|after" mark keeps a test from passing when such a statement moves into the loop or out of
    // it.
    if (block->last) {
        read.statements.push_back(block->last->Text().str() + "|" + block->last->Verb().str() + "|after");
    }
    return read;
}

std::vector<SubstitutedLine> Lines(const Texts& texts) {
    std::vector<SubstitutedLine> lines;
    for (const std::string& text : texts) {
        lines.push_back(Line(text));
    }
    return lines;
}

}  // namespace

// What the block sends where the text is read alike however it is read: each row's
// answer is the one the run gave before the block was read as the server reads it.
TEST(ProcedureBlockTest, PlainBlocks) {
    struct Case {
        const char* name;
        Texts lines;
        Texts statements;
    };
    // Each expected entry is the exact text, a bar and the verb in lower case. A statement that
    // starts on the line after a separator keeps that separator's line break, hence the leading
    // "\r\n", while one run after the loop has lost the white space around it. In these rows the
    // verb of a statement starting within a line runs from the line's start to the first blank at
    // or after the statement's start: in "SELECT 1<EOS>SELECT 2" the second starts at 13 and the
    // next blank is at 19, which gives "select 1<eos>select".
    const Case cases[] = {
        {"no separator: one statement at the last line",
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
        {"blank and comment lines are dropped, the others lose their leading white space",
         {"  SELECT 1\r\n", "\r\n", "   \t\r\n", "  -- comment\r\n", "-- another\r\n", "\tFROM t\r\n", ""},
         {"SELECT 1\r\nFROM t\r\n|select"}},
    };
    for (const Case& c : cases) {
        const Read read = ReadBlock(Lines(c.lines));
        // Checked before the statements, because a refused block also yields an empty list and the
        // reason then explains the mismatch.
        EXPECT_EQ(read.why, "") << c.name;
        EXPECT_EQ(read.statements, c.statements) << c.name;
    }
}

// A line inside a literal, a body or a comment is part of it: sent whole, never
// dropped, never cut at a "--" or a separator inside it.
TEST(ProcedureBlockTest, LinesInsideQuotesAreSentAsTheyStand) {
    struct Case {
        const char* name;
        Texts lines;
        Texts statements;
    };
    // The quote state has to be carried from line to line. In the first row the second line looks
    // like a comment, but the literal opened above it is still open; dropping it would change the
    // text sent, and counting its apostrophe as code would be wrong too, since it closes that
    // literal.
    const Case cases[] = {
        {"a comment line inside a literal",
         {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE\r\n", "-- don't keep the old rows\r\n", "' || 'x'; END $$\r\n"},
         {"DO $$ BEGIN EXECUTE 'TRUNCATE TABLE\r\n-- don't keep the old rows\r\n' || 'x'; END $$\r\n|do"}},
        {"blank lines and white space inside a literal",
         {"INSERT INTO note VALUES ('a\r\n", "\r\n", "   b')\r\n"},
         {"INSERT INTO note VALUES ('a\r\n\r\n   b')\r\n|insert"}},
        {"a comment after a separator keeps its line break",
         {"SELECT 1 <EOS> TRUNCATE TABLE t-- the stage\r\n", "_stage\r\n"},
         {"SELECT 1 |select", " TRUNCATE TABLE t-- the stage\r\n_stage\r\n|select 1 <eos>"}},
        {"a separator inside a dollar-quoted body",
         {"SELECT $$ <EOS> $$\r\n", "<EOS>\r\n", "SELECT 2\r\n"},
         {"SELECT $$ <EOS> $$\r\n|select", "\r\nSELECT 2\r\n|select"}},
        {"a quote inside a quoted name counts for nothing",
         {"SELECT 1 AS \"it's\"\r\n", "<EOS>\r\n", "SELECT 2\r\n"},
         {"SELECT 1 AS \"it's\"\r\n|select", "\r\nSELECT 2\r\n|select"}},
        {"a line of a block comment that begins with --",
         {"SELECT 1 /* note\r\n", "-- */ , 2\r\n"},
         {"SELECT 1 /* note\r\n-- */ , 2\r\n|select"}},
        {"a comment on the last line is sent with it",
         {"SELECT 1 -- the count\r\n"},
         {"SELECT 1 -- the count\r\n|select"}},
        {"a -- inside a literal is no comment",
         {"SELECT '--' <EOS> SELECT 2\r\n"},
         {"SELECT '--' |select", "SELECT 2|select '--' <eos>|after"}},
    };
    for (const Case& c : cases) {
        // Read by Greenplum's rules instead of the helper's default, as several rows hold
        // dollar-quoted bodies.
        const Read read = ReadBlock(Lines(c.lines), DbGreenplum);
        EXPECT_EQ(read.why, "") << c.name;
        EXPECT_EQ(read.statements, c.statements) << c.name;
    }
}

// The names are judged on the statements as they are sent.
TEST(ProcedureBlockTest, NamesAreJudgedOnTheTextSent) {
    // Exactly the limit of 63 bytes, so the name passes by itself and only the text joined to it
    // can break the rule: "_stage" adds 6 and makes the 69 in the messages.
    const std::string longName(63, 'n');
    struct Case {
        const char* name;
        std::vector<SubstitutedLine> lines;
        std::string why;  // empty when sent
    };
    // The rows differ in where the value does its harm. "a<" is harmless alone but forms "<EOS>"
    // with the "EOS>" beside it, and a single blank before "-- x" turns the line into a comment
    // line that would be dropped. The last value has 65 bytes, over the limit, yet is accepted
    // because its line is a comment and is never sent.
    const Case cases[] = {
        {"the text a literal joins across lines",
         {Line("DO $$ BEGIN EXECUTE 'TRUNCATE TABLE ' ||\r\n"), Line("-- the stage\r\n"),
          Line("'$TABLE$' || '_stage'; END $$\r\n", longName)},
         "Name of object 5 holds a name of 69 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ "
         "makes it: write $TABLE$ in code outside literals and bodies, or keep the text joined to it within the limit; "
         "it is never put into a statement."},
        {"a name on the line after a separator",
         {Line("SELECT 1 <EOS> TRUNCATE TABLE $TABLE$_stage\r\n", longName)},
         "Name of object 5 holds a name of 69 bytes, more than the 63 that Greenplum keeps, as the text around $TABLE$ "
         "makes it; it is never put into a statement."},
        {"a value that makes a separator with the text beside it",
         {Line("SELECT 1 AS $TABLE$EOS> SELECT 2\r\n", "a<")},
         "Name of object 5 holds text that makes a statement separator (<EOS>) with the text beside $TABLE$; it is never "
         "put into a statement."},
        {"a value that holds the separator",
         {Line("SELECT '$TABLE$'\r\n", "a<EOS>b")},
         "Name of object 5 holds a statement separator (<EOS>); it is never put into a statement."},
        {"a value that leaves its line a comment",
         {Line("SELECT 1\r\n"), Line("$TABLE$-- x\r\n", " ")},
         "Name of object 5 holds text that would change which lines of the block are sent; it is never put into a "
         "statement."},
        {"a name in a dropped comment line is sent nowhere",
         {Line("SELECT 1\r\n"), Line("-- $TABLE$\r\n", longName + "_x")},
         ""},
    };
    for (const Case& c : cases) {
        // Only the reason is compared, so an empty one means that the block was accepted; which
        // statements it gave is not checked here.
        EXPECT_EQ(ReadBlock(c.lines, DbGreenplum).why, c.why) << c.name;
    }
}
