// Export and load-table readers when fetches or the connection read fail, on a scripted repository.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScriptedRepositoryFixture.h"

#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/VxlExport.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

// A result set of width columns whose fetch of row failsAt fails, after rows
// copies of row.
ScriptedAnswer FailingFetch(std::size_t width, std::size_t rows, std::size_t failsAt) {
    ScriptedResultSet set;
    for (std::size_t column = 1; column <= width; ++column) {
        set.columns.push_back("c" + std::to_string(column));
    }
    // Every value is the text "1", which can be read as a number as well as a text, so the rows
    // before the failure are usable whatever type a column is read as.
    set.rows.assign(rows, std::vector<std::optional<std::string>>(width, "1"));
    set.fetchFailsAt = failsAt;
    // The statement itself reports success; only fetching fails, so a reader that checks just the
    // execution would miss it.
    return {SQL_SUCCESS, {set}};
}

class ExportAndLoadFailuresTest : public VxlTest::ScriptedRepositoryTest {};

// A driver that keeps failing one fetch must end each loop, with failure.
TEST_F(ExportAndLoadFailuresTest, FailingFetchEndsEveryReaderWithFalse) {
    // Rows count from 0: failing at 0 hits the first fetch, while failing at 1 delivers one good
    // row first, so the reader must notice the error in the middle of its loop.
    scripted->AnswerSqlContaining("FROM dbo.vx_export_tab WHERE et_obj_key = 5", FailingFetch(77, 1, 0));
    scripted->AnswerSqlContaining("FROM dbo.vx_export_col WHERE ec_obj_key = 5", FailingFetch(1, 1, 1));
    scripted->AnswerSqlContaining("FROM dbo.vx_obj_object", FailingFetch(2, 1, 1));
    scripted->AnswerSqlContaining("FROM dbo.vx_load_act WHERE la_obj_key = 5", FailingFetch(2, 1, 1));
    scripted->AnswerSqlContaining("FROM dbo.vx_load_tab", FailingFetch(48, 0, 0));
    const struct {
        const char* name;
        // The readers differ in parameters and results, so each is wrapped to return a plain bool.
        // The database type reader returns a number, and its case turns -1 into false.
        std::function<bool()> read;
        const char* lastError;  // nullptr: the reader writes no message
    } cases[] = {
        {"export definition",
         [&] {
             structVxlExport record;
             record.objectKey = 5;
             return meta->GetVxlExportInfo(record);
         },
         "Attempt to fetch export info has failed"},
        {"export source tables",
         [&] {
             std::set<CString> tables;
             return meta->GetExportSourceTables(5, tables, true);
         },
         nullptr},
        {"export source database type", [&] { return meta->GetExportSourceDatabaseType(5) != -1; }, nullptr},
        {"export source connection",
         [&] {
             int connectKey = 0;
             int targetKey = 0;
             return meta->GetExportSourceConnection(5, connectKey, targetKey, -1);
         },
         nullptr},
        {"load action programs",
         [&] {
             // The vector starts filled so that the check can tell an untouched result from one
             // that was cleared or partly overwritten.
             std::vector<CString> programs{"kept"};
             const bool read = meta->GetLoadActionPrograms(5, programs);
             EXPECT_EQ(programs, std::vector<CString>{"kept"}) << "a partial read is not handed on";
             return read;
         },
         nullptr},
        {"load action write reads first",
         [&] { return meta->UpdateLoadActionProgram(5, {"new"}); }, nullptr},
        {"load table",
         [&] {
             structVxlLoadTable table;
             table.objectKey = 5;
             return meta->GetLoadTableInfo(table);
         },
         "Attempt to read load table has failed!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the message first keeps one left by an earlier case from satisfying the check.
        meta->lastError.Empty();
        EXPECT_FALSE(c.read());
        if (c.lastError != nullptr) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test and any text may follow the message.
            EXPECT_EQ(std::string(meta->lastError).rfind(c.lastError, 0), 0u) << meta->lastError;
        }
    }
    // The write case above reads the stored programs first; since that read fails, no insert may
    // have been sent.
    EXPECT_TRUE(RecordedSqlContaining("INSERT INTO dbo.vx_load_act").empty());
}

TEST_F(ExportAndLoadFailuresTest, UnreadableSourceConnectionLeavesNoPassword) {
    // All 48 columns start as NULL, and only those this test depends on get a value.
    std::vector<std::optional<std::string>> row(48);
    row[0] = "N";
    row[13] = "joined user";
    row[17] = "42";  // lt_connect_key
    row[20] = "O";   // dc_type
    scripted->AnswerSqlContaining("FROM dbo.vx_load_tab", {SQL_SUCCESS, {ScriptedResultSet{
                                                                         std::vector<std::string>(48, "c"), {row}}}});
    // The load table row is read without trouble; it is the separate query for connection 42 that
    // fails, with a lost link.
    scripted->AnswerSqlContaining("dc_authentication FROM dbo.vx_dbc_connect",
                                  {SQL_ERROR, {}, -1, "08S01", 0, "Communication link failure"});
    structVxlLoadTable table;
    table.objectKey = 7;
    // The password is set beforehand so that the test shows it being cleared, not merely left
    // empty.
    table.sourcePassword = "left by the caller";
    ASSERT_TRUE(meta->GetLoadTableInfo(table)) << "an unreadable connection is no failure";
    EXPECT_EQ(table.connectKey, 42);
    // The user comes from the joined row, so it survives the failed connection query, while the
    // password does not.
    EXPECT_EQ(table.sourceUser, "joined user");
    EXPECT_TRUE(table.sourcePassword.IsEmpty());
    const std::vector<std::string> loadSql = RecordedSqlContaining("FROM dbo.vx_load_tab");
    ASSERT_EQ(loadSql.size(), 1u);
    EXPECT_EQ(loadSql[0].find("dc_extract_pwd"), std::string::npos) << "the stored password is never selected";
    EXPECT_EQ(loadSql[0].rfind("SELECT lt_type, lt_source_schema, lt_source_table, ", 0), 0u) << loadSql[0];
    EXPECT_NE(loadSql[0].find("LEFT OUTER JOIN dbo.vx_dbc_connect srcCon ON lt_connect_key = srcCon.dc_obj_key "),
              std::string::npos);
    EXPECT_NE(loadSql[0].find("WHERE lt_obj_key = 7 ;"), std::string::npos) << loadSql[0];
}

TEST_F(ExportAndLoadFailuresTest, FailedActionWriteStopsTheRest) {
    // The set has columns but no rows, meaning no programs are stored yet, so each action is
    // written as an insert.
    const ScriptedResultSet noPrograms{{"la_program", "la_act_number"}};
    scripted->AnswerSqlContaining("SELECT la_program", {SQL_SUCCESS, {noPrograms}});
    // The text matches only action number 2 of object 5. The first insert goes through, the second
    // breaks a constraint, and "three" must never be sent.
    scripted->AnswerSqlContaining("VALUES (5, 2, ", {SQL_ERROR, {}, -1, "23000", 0, "Integrity constraint violation"});
    EXPECT_FALSE(meta->UpdateLoadActionProgram(5, {"one", "two", "three"}));
    // The programs are values of their statements.
    EXPECT_EQ(RecordedSqlWithParametersContaining("INSERT INTO dbo.vx_load_act"),
              (std::vector<std::string>{
                  "INSERT INTO dbo.vx_load_act (la_obj_key, la_act_number, la_program) VALUES (5, 1, ?); -- "
                  "parameters: [one]",
                  "INSERT INTO dbo.vx_load_act (la_obj_key, la_act_number, la_program) VALUES (5, 2, ?); -- "
                  "parameters: [two]"}));
}

// Once the stored programs are read, an action that cannot get a statement is not
// written, and the write does not report success for what it left out of line.
TEST_F(ExportAndLoadFailuresTest, ActionsWithoutAStatementAfterAGoodReadAreNotWritten) {
    // One program is already stored under number 1, so both ways of writing are possible here, and
    // both are checked below to be absent.
    scripted->AnswerSqlContaining("SELECT la_program",
                                  VxlTest::RowsAnswer({"la_program", "la_act_number"}, {{"old", "1"}}));
    // The read connects; every connect after it is refused.
    scripted->FailConnect("08001", 0, "server gone", -1, 1);
    EXPECT_FALSE(meta->UpdateLoadActionProgram(5, {"one", "two"}));
    EXPECT_EQ(RecordedSqlContaining("SELECT la_program").size(), 1u);
    EXPECT_TRUE(RecordedSqlContaining("vx_load_act (").empty());
    EXPECT_TRUE(RecordedSqlContaining("UPDATE dbo.vx_load_act").empty());
    EXPECT_GT(scripted->RecordedConnects().size(), 1u) << "the actions asked for statements after the read";
}

TEST_F(ExportAndLoadFailuresTest, ExportNameTravelsAsParameter) {
    structVxlExport record;
    record.name = "o'brien";
    // No answer is scripted for this query, so the read finds no export; the test is about the SQL
    // that was sent.
    EXPECT_FALSE(meta->GetVxlExportInfo(record));
    const std::vector<std::string> sql = RecordedSqlContaining("vx_export_tab");
    ASSERT_EQ(sql.size(), 1u);
    // Both sides are upper-cased, the column in SQL and the name before it is bound, which makes
    // the match ignore letter case.
    EXPECT_NE(sql[0].find(" FROM dbo.vx_export_tab WHERE UPPER(et_table_name) = ?;"), std::string::npos) << sql[0];
    EXPECT_EQ(sql[0].find("O'BRIEN"), std::string::npos);
    // The caller's name is replaced by its upper-case form even though nothing was found.
    EXPECT_EQ(record.name, "O'BRIEN");
}

}  // namespace
