// The statements that save code and write code headers on repository types we cannot run.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ProcedureTypes.h"

namespace {

// One text covers the cases that splitting must get right: a CR LF ending, a lone LF ending, a
// quote, and a last line with outer blanks and no ending. It yields three rows, "a\r\n", "it's\n"
// and "last": line endings are stored with their line, and the unterminated rest is trimmed.
const char* const kCode = "a\r\nit's\n  last  ";

// Runs the real save and header code against a scripted driver. A test first scripts answers by a
// part of the SQL, then calls meta, then compares the statements recorded. The recorder appends
// bound values as "-- parameters: [..]", which is why expected texts carry that tail although it
// is not part of what was sent.
class CodeSaveStatementsTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // Sets the process-wide repository settings, among them the "dbo." prefix found in every
    // expected table name. Tests switch the type between calls on the same meta object, so the
    // statement form must follow the globals at the time of the call.
    void UseRepositoryType(int dbType) {
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", dbType, 1);
    }
    // A batch of lines statements reports one row for each statement after the first.
    void AnswerRowCounts(const std::string& part, int lines, SQLLEN rowsEach = 1) {
        // The answer is picked by SQL text, so one call serves every later statement that contains
        // part. With rowsEach 0 the statements still succeed but report no stored rows.
        scripted->AnswerSqlContaining(part, {SQL_SUCCESS, std::vector<VxlTest::ScriptedResultSet>(lines), rowsEach});
    }
};

struct RowPathCase {
    const char* name;
    int dbType;
    // The INSERTs one save must run, in order, as the recorder writes them with their parameters.
    // An additional or missing statement fails the comparison as much as a wrong text does.
    std::vector<std::string> statements;
};

// Each line is a value bound to its row: a quote or a backslash in code is stored as
// written. DB2 takes no parameter of unknown type in a select list, so it is cast to
// the line column's type.
const RowPathCase kRowPathCases[] = {
    {"SQL Server: one INSERT per line in one text",
     DbSqlServer,
     {"INSERT INTO dbo.vx_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (42,1,?);\r\n"
      "INSERT INTO dbo.vx_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (42,2,?);\r\n"
      "INSERT INTO dbo.vx_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (42,3,?); -- parameters: [a\r\n] "
      "[it's\n] [last]"}},
    {"Teradata: its own line table",
     DbTeradata,
     {"INSERT INTO dbo.vx_zt_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (42,1,?);\r\n"
      "INSERT INTO dbo.vx_zt_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (42,2,?);\r\n"
      "INSERT INTO dbo.vx_zt_scr_line (sl_obj_key, sl_line_no, sl_line) VALUES (42,3,?); -- parameters: [a\r\n] "
      "[it's\n] [last]"}},
    {"Oracle: SELECTs from DUAL, no terminator",
     DbOracle,
     {"INSERT INTO dbo.vx_scr_line (sl_obj_key, sl_line_no, sl_line) SELECT 42,1,? FROM DUAL"
      " UNION ALL SELECT 42,2,? FROM DUAL UNION ALL SELECT 42,3,? FROM DUAL -- parameters: [a\r\n] [it's\n] [last]"}},
    {"DB2: SELECTs from the object table",
     DbDb2,
     {"INSERT INTO dbo.vx_scr_line (sl_obj_key, sl_line_no, sl_line) SELECT 42,1,CAST(? AS VARCHAR(4000)) FROM "
      "dbo.vx_obj_object WHERE oo_obj_key = 42 UNION ALL SELECT 42,2,CAST(? AS VARCHAR(4000)) FROM dbo.vx_obj_object "
      "WHERE oo_obj_key = 42 UNION ALL SELECT 42,3,CAST(? AS VARCHAR(4000)) FROM dbo.vx_obj_object WHERE "
      "oo_obj_key = 42; -- parameters: [a\r\n] [it's\n] [last]"}},
};

TEST_F(CodeSaveStatementsTest, RowPathWritesTheFormOfEachRepositoryType) {
    AnswerRowCounts("INSERT INTO", 3);
    for (const RowPathCase& item : kRowPathCases) {
        UseRepositoryType(item.dbType);
        // The recorder keeps the statements of all rounds, so each round remembers how many
        // INSERTs came before it and compares only those added since. The first round starts at 0,
        // the second at 1, as each form sends its three lines in one text.
        const size_t before = RecordedSqlContaining("INSERT INTO").size();
        ASSERT_TRUE(meta->SaveScriptCode(42, kCode)) << item.name << ": " << meta->lastError.str();
        const std::vector<std::string> inserts = RecordedSqlWithParametersContaining("INSERT INTO");
        EXPECT_EQ(std::vector<std::string>(inserts.begin() + static_cast<long>(before), inserts.end()),
                  item.statements)
            << item.name;
    }
}

// A repository of the Teradata type saves into line tables of its own only when
// the driver says it is Teradata; a PostgreSQL repository is of that type too, and
// its lines go where the readers find them.
TEST_F(CodeSaveStatementsTest, OnlyATeradataProductSavesIntoTheTeradataLineTables) {
    // The driver's product name and the start of the line tables' names.
    const std::pair<const char*, std::string> cases[] = {{"Teradata", "dbo.vx_zt_"}, {"PostgreSQL", "dbo.vx_"}};
    // Each kind's table by the column prefix of its INSERT.
    const std::pair<std::string, std::string> kinds[] = {
        {" (pl_obj_key,", "pro_line"}, {" (sl_obj_key,", "scr_line"}, {" (tl_obj_key,", "tem_line"}};
    // The type stays the same for both rounds; only the product name the driver reports differs,
    // so a difference in the tables can come from that name alone.
    UseRepositoryType(DbTeradata);
    AnswerRowCounts("INSERT INTO", 3);
    for (const auto& [dbms, tables] : cases) {
        // The name changes under the same meta object. A product name remembered from the first
        // round would send the PostgreSQL lines to the vx_zt_ tables.
        scripted->SetInfoText(SQL_DBMS_NAME, dbms);
        const size_t before = RecordedSqlContaining("INSERT INTO").size();
        ASSERT_TRUE(meta->SaveProcedureCode(42, kCode)) << dbms << ": " << meta->lastError.str();
        ASSERT_TRUE(meta->SaveScriptCode(42, kCode)) << dbms << ": " << meta->lastError.str();
        ASSERT_TRUE(meta->SaveTemplateCode(42, kCode)) << dbms << ": " << meta->lastError.str();
        const std::vector<std::string> inserts = RecordedSqlContaining("INSERT INTO");
        // Guards the indexing below: exactly one INSERT per save must have been added, or before +
        // kind would read a wrong entry or run past the end.
        ASSERT_EQ(inserts.size(), before + 3) << dbms;
        // The order of kinds has to match the order of the three saves above, since a statement is
        // matched to its kind by position only.
        for (size_t kind = 0; kind < 3; ++kind) {
            const std::string& insert = inserts[before + kind];
            // rfind with position 0 tests for a prefix. For Teradata and kind 0 the text must
            // start with "INSERT INTO dbo.vx_zt_pro_line (pl_obj_key,".
            EXPECT_EQ(insert.rfind("INSERT INTO " + tables + kinds[kind].second + kinds[kind].first, 0), 0u)
                << dbms << ": " << insert;
        }
    }
}

// On a Teradata repository template code is read and deleted in the table of the
// template records, whatever table the save writes to.
TEST_F(CodeSaveStatementsTest, ATeradataRepositoryReadsAndDeletesTemplateCodeInTheTemplateLineTable) {
    UseRepositoryType(DbTeradata);
    scripted->SetInfoText(SQL_DBMS_NAME, "Teradata");
    scripted->AnswerSqlContaining("SELECT tl_line", VxlTest::RowsAnswer({"tl_line"}, {}));
    // The delete holds the template's header row, as Teradata locks one row.
    scripted->AnswerSqlContaining("LOCKING ROW FOR WRITE SELECT th_obj_key FROM dbo.vx_tem_header",
                                  VxlTest::RowsAnswer({"th_obj_key"}, {{"43"}}));
    // No object links the template.
    scripted->AnswerSqlContaining("SELECT ta_obj_key, oo_type_key",
                                  VxlTest::RowsAnswer({"ta_obj_key", "oo_type_key"}, {}));
    CString code;
    // The scripted SELECT returns no rows, and a template without lines still counts as loaded.
    EXPECT_TRUE(Orlevant::CVxlTemplateCom::LoadCode(meta.get(), 43, code)) << meta->lastError.str();
    structVxlTemplate record;
    // The same key as in the header row scripted for the lock, so that the delete finds its
    // template.
    record.key = 43;
    record.name = "t";
    record.templateType = 'B';
    Orlevant::CVxlTemplateCom item(meta.get(), record);
    ASSERT_TRUE(item.SetCodeLines("new\n"));
    ASSERT_TRUE(item.Save()) << meta->lastError.str();
    EXPECT_EQ(item.Delete(false), 0) << meta->lastError.str();

    // Filtering by the line column catches the statements on either line table and leaves out
    // those on headers and links, whose columns start with th_ and ta_. The expected order is the
    // load, the save's delete followed by its insert, and finally the statement of Delete.
    EXPECT_EQ(RecordedSqlWithParametersContaining("tl_obj_key"),
              (std::vector<std::string>{
                  "SELECT tl_line FROM dbo.vx_tem_line WHERE tl_obj_key = 43 ORDER BY tl_line_no ASC;",
                  "DELETE FROM dbo.vx_tem_line WHERE tl_obj_key = 43;",
                  "INSERT INTO dbo.vx_zt_tem_line (tl_obj_key, tl_line_no, tl_line) VALUES (43,1,?);\r\n; -- "
                  "parameters: [new\n]",
                  "DELETE FROM dbo.vx_tem_line WHERE tl_obj_key = 43;",
              }));
}

TEST_F(CodeSaveStatementsTest, Db2RunsEveryLineAfterTheTenthAlone) {
    UseRepositoryType(DbDb2);
    std::string code;
    for (int line = 1; line <= 12; ++line) {
        code += "line " + std::to_string(line) + "\n";
    }
    ASSERT_TRUE(meta->SaveTemplateCode(7, code.c_str())) << meta->lastError.str();
    const std::vector<std::string> inserts = RecordedSqlWithParametersContaining("INSERT INTO dbo.vx_tem_line");
    ASSERT_EQ(inserts.size(), 3u);
    EXPECT_NE(inserts[0].find("SELECT 7,10,CAST(? AS VARCHAR(4000))"), std::string::npos);
    EXPECT_NE(inserts[0].find("[line 9\n] [line 10\n]"), std::string::npos);
    EXPECT_EQ(inserts[0].find("SELECT 7,11,"), std::string::npos);
    EXPECT_EQ(inserts[1], "INSERT INTO dbo.vx_tem_line (tl_obj_key, tl_line_no, tl_line) SELECT 7,11,CAST(? AS "
                          "VARCHAR(4000)) FROM dbo.vx_obj_object WHERE oo_obj_key = 7 -- parameters: [line 11\n]");
    EXPECT_EQ(inserts[2], "INSERT INTO dbo.vx_tem_line (tl_obj_key, tl_line_no, tl_line) SELECT 7,12,CAST(? AS "
                          "VARCHAR(4000)) FROM dbo.vx_obj_object WHERE oo_obj_key = 7; -- parameters: [line 12\n]");
}

// Every statement returns SQL_SUCCESS with a row count of 0. The save must judge by the counts,
// not by the return code, or lost lines would be reported as saved.
TEST_F(CodeSaveStatementsTest, RowsTheDriverDoesNotReportFailTheSave) {
    AnswerRowCounts("INSERT INTO", 3, 0);
    EXPECT_FALSE(meta->SaveScriptCode(42, kCode));
    EXPECT_EQ(meta->lastError, "Attempt to insert script line has failed, not all rows saved. Please retry to save.\n");
}

TEST_F(CodeSaveStatementsTest, OnlyRepositoriesThatMayHaveTheSaveProcedureAreAsked) {
    for (const int dbType : {DbSqlServer, DbDb2, DbOracle, DbTeradata}) {
        UseRepositoryType(dbType);
        // The result of the probe is kept in the object, so each type needs a new one to be asked
        // at all. The second call on the same object shows that even a negative answer is not
        // asked for again.
        CVxlMetaCom fresh;
        EXPECT_FALSE(fresh.IsFastProcedureSaveAvailable());
        EXPECT_FALSE(fresh.IsFastProcedureSaveAvailable());
    }
    // Only the Teradata repository was probed, once, and without the call's braces.
    EXPECT_EQ(RecordedSqlContaining("Vx_Procedure_Save"),
              std::vector<std::string>{"call dbo.Vx_Procedure_Save(0,'CHECKIT','','','','','','','','','',?,?);"});
}

struct HeaderCase {
    const char* name;
    // Wraps the call with its arguments, so that writers with different parameters fit in one
    // table.
    std::function<bool(CVxlMetaCom&)> write;
    const char* statement;  // empty: refused without a statement
};

// Key 0 is refused as an object, yet 0 is accepted as a connection and written; only a negative
// connection is refused. A standard script type sets the language key to NULL, so no key of an
// earlier user-defined type stays behind.
const HeaderCase kHeaderCases[] = {
    {"procedure type", [](CVxlMetaCom& m) { return m.UpdateProcedureHeaderType(5, ProcedureType::Macro); },
     "UPDATE dbo.vx_pro_header SET ph_type = 'M' WHERE ph_obj_key = 5;"},
    {"procedure key 0", [](CVxlMetaCom& m) { return m.UpdateProcedureHeaderType(0, ProcedureType::Macro); }, ""},
    {"script connection", [](CVxlMetaCom& m) { return m.UpdateScriptConnectionKey(6, 0); },
     "UPDATE dbo.vx_scr_header SET sh_connect_key = 0 WHERE sh_obj_key = 6;"},
    {"negative connection", [](CVxlMetaCom& m) { return m.UpdateScriptConnectionKey(6, -1); }, ""},
    {"user-defined script type", [](CVxlMetaCom& m) { return m.UpdateScriptHeaderType(7, ScriptType::UserDefined(12, "Py")); },
     "UPDATE dbo.vx_scr_header SET sh_type = ?, sh_script_language_key = 12 WHERE sh_obj_key = 7; -- parameters: [X]"},
    {"standard script type", [](CVxlMetaCom& m) { return m.UpdateScriptHeaderType(7, ScriptType::Unix()); },
     "UPDATE dbo.vx_scr_header SET sh_type = ?, sh_script_language_key = NULL WHERE sh_obj_key = 7; -- parameters: [U]"},
    {"no script type", [](CVxlMetaCom& m) { return m.UpdateScriptHeaderType(7, ScriptType::None()); }, ""},
};

TEST_F(CodeSaveStatementsTest, HeaderWritersRunOneUpdateOrRefuse) {
    for (const HeaderCase& item : kHeaderCases) {
        const size_t before = RecordedSqlContaining("UPDATE").size();
        // An empty expected statement stands for two demands: the writer returns false, and no
        // UPDATE reaches the driver.
        const bool refused = std::string(item.statement).empty();
        EXPECT_EQ(item.write(*meta), !refused) << item.name;
        // The script type is the caller's text: a value, never statement text.
        const std::vector<std::string> updates = RecordedSqlWithParametersContaining("UPDATE");
        // Must stop the test on a mismatch, because back() below would otherwise read an older
        // case's statement or an empty list.
        ASSERT_EQ(updates.size(), before + (refused ? 0 : 1)) << item.name;
        if (!refused) {
            EXPECT_EQ(updates.back(), item.statement) << item.name;
        }
    }
    // Scripted only after the loop, since it matches every UPDATE and would make the cases above
    // fail too. The arguments 6 and 1 are valid, so the false result comes from the driver's error
    // and not from the argument check.
    scripted->AnswerSqlContaining("UPDATE", {SQL_ERROR, {}, -1, "42S02", 208, "no such table"});
    EXPECT_FALSE(meta->UpdateScriptConnectionKey(6, 1));
    EXPECT_EQ(meta->lastError, "Attempt to update Script Connection key in script header has failed!\n");
}

}  // namespace
