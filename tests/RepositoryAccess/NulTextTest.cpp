// A repository value holding a NUL is refused by its reader, never handed on cut at the NUL.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/RepositoryScriptLanguageRows.h"
#include "ScriptedRepositoryFixture.h"

namespace {

using namespace std::string_literals;

using VxlTest::kProbeFindMessage;
using VxlTest::kProbeReadMessage;

// The scripted back end reports the whole length of a value, NULs included, as
// drivers for SQL Server, Oracle and DB2 do.
class NulTextTest : public VxlTest::ScriptedRepositoryTest {};

}  // namespace

TEST_F(NulTextTest, RowWithANulInABoundTextIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> values;  // one row, columns "v" and "w"
        int capacity;                                     // of column v, in characters
        bool refused;
        CString lastError;
    };
    const Case cases[] = {
        {"whole texts", {"DELETE FROM t WHERE a = 99", "x"}, 64, false, CString()},
        {"NULL and empty", {std::nullopt, ""}, 64, false, CString()},
        // Read up to the NUL this is a DELETE without its WHERE clause.
        {"NUL inside", {"DELETE FROM t\0 WHERE a = 99"s, "x"}, 64, true,
         "The value of v in row 1 holds a NUL character; it is never used cut."},
        {"NUL at the end", {"DELETE FROM t\0"s, "x"}, 64, true,
         "The value of v in row 1 holds a NUL character; it is never used cut."},
        {"NUL in the second column", {"x", "/work\0/elsewhere"s}, 64, true,
         "The value of w in row 1 holds a NUL character; it is never used cut."},
        // The buffer takes 4 x 4 bytes: the NUL is inside what was fetched.
        {"NUL inside a value longer than the buffer", {"DELETE\0 FROM t WHERE a = 99"s, "x"}, 4, true,
         "The value of v in row 1 holds a NUL character; it is never used cut."},
        // Over-long values are their readers' to refuse, with their own message.
        {"value longer than the buffer", {"DELETE FROM t WHERE a = 99 AND b = 98", "x"}, 4, false, CString()},
    };
    for (const Case& c : cases) {
        scripted->AnswerSqlContaining("probe_" + std::string(c.name), {SQL_SUCCESS, {{{"v", "w"}, {c.values}}}});
        MetaStatement statement(*meta);
        ASSERT_TRUE(statement.Acquired()) << c.name;
        TextColumn v(c.capacity + 1), w(65);
        statement.Bind(1, v);
        statement.Bind(2, w);
        meta->lastError = "";
        const FetchResult result = ReadFirstRow(statement, "SELECT v, w FROM probe_" + CString(c.name), kProbeFindMessage,
                                                kProbeReadMessage);
        EXPECT_EQ(result, c.refused ? FetchResult::Failed : FetchResult::Row) << c.name;
        EXPECT_EQ(meta->lastError, c.lastError) << c.name;
        EXPECT_EQ(statement.Acquired(), !c.refused) << c.name << ": a refusal gives the slot back";
    }
}

TEST_F(NulTextTest, RefusalNamesTheRowOfItsResult) {
    const VxlTest::ScriptedResultSet lines{{"pl_line"}, {{"SELECT 1"}, {"DELETE FROM t\0 WHERE a = 99"s}}};
    scripted->AnswerSqlContaining("vx_pro_line", {SQL_SUCCESS, {lines}});
    std::vector<CString> read;
    EXPECT_FALSE(meta->GetVxlProcedureCode(9460, read));
    EXPECT_EQ(meta->lastError, "The value of pl_line in row 2 holds a NUL character; it is never used cut.");
    // A second read counts its rows afresh.
    EXPECT_FALSE(meta->GetVxlProcedureCode(9460, read));
    EXPECT_EQ(meta->lastError, "The value of pl_line in row 2 holds a NUL character; it is never used cut.");
}

TEST_F(NulTextTest, TextColumnRebindAsIntegerIsNoLongerChecked) {
    scripted->AnswerSqlContaining("probe_rebind", {SQL_SUCCESS, {{{"v"}, {{"7"}}}}});
    MetaStatement statement(*meta);
    ASSERT_TRUE(statement.Acquired());
    {
        TextColumn gone(65);
        statement.Bind(1, gone);
    }
    IntColumn number;
    statement.Bind(1, number);
    EXPECT_EQ(ReadFirstRow(statement, "SELECT v FROM probe_rebind", kProbeFindMessage, kProbeReadMessage), FetchResult::Row);
    EXPECT_EQ(number.Value(), 7);
}

// Readers that fetch their rows themselves, past the holder's check, refuse a value
// holding a NUL too, instead of handing on its part before the NUL.
TEST_F(NulTextTest, ReadersThatFetchTheirRowsThemselvesRefuseANul) {
    const struct {
        const char* name;
        const char* query;
        VxlTest::ScriptedAnswer answer;
        std::function<bool()> read;
        const char* lastError;
    } cases[] = {
        {"load action program", "FROM dbo.vx_load_act WHERE la_obj_key = 5",
         VxlTest::RowsAnswer({"la_program", "la_act_number"}, {{"run\0 --all"s, "1"}}),
         [this] {
             std::vector<CString> programs;
             return meta->GetLoadActionPrograms(5, programs);
         },
         "Action program 1 of load table 5 holds a NUL character; it is never used cut."},
        {"work directory of an export", "SELECT dc_work_dir FROM",
         VxlTest::RowsAnswer({"dc_work_dir"}, {{"/work\0/elsewhere"s}}),
         [this] {
             CString directory;
             return meta->GetExportWorkDirectory(6, directory);
         },
         "The work directory of the connection of export 6 holds a NUL character; it is never used cut."},
        {"source table of an export", "SELECT ec_src_table FROM",
         VxlTest::RowsAnswer({"ec_src_table"}, {{"sales\0_archive"s}}),
         [this] {
             std::set<CString> tables;
             return meta->GetExportSourceTables(7, tables, true);
         },
         "A source table name of export 7 holds a NUL character; it is never used cut."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted->AnswerSqlContaining(c.query, c.answer);
        meta->lastError.Empty();
        EXPECT_FALSE(c.read());
        EXPECT_EQ(meta->lastError, c.lastError);
    }
}

// The script languages' names are bound wide, past the holder's check: one holding a
// NUL fails the rows rather than joining the languages cut.
TEST_F(NulTextTest, AScriptLanguageNameHoldingANulIsRefused) {
    scripted->AnswerSqlContaining("SELECT sl_key, sl_name FROM",
                                  VxlTest::RowsAnswer({"sl_key", "sl_name"}, {{"5", "Python"}, {"6", "Py\0thon"s}}));
    RepositoryScriptLanguageRows rows(*meta);
    try {
        Orlevant::GetAllScriptLanguages(rows);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The value of sl_name in row 2 holds a NUL character; it is never used cut.");
    }
}
