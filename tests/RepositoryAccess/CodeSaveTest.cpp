// Saving code texts as numbered lines on real repositories, through the save procedure and row by row.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositorySuite.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::Row;

constexpr VxlTest::KeyRange kCodeSaveKeys = VxlTest::RepositoryKeys("CodeSaveTest");

// The test repositories count as Teradata repositories, yet their lines go where
// the readers read them.
struct CodeKind {
    int kind;
    const char* table;
    const char* prefix;
};
const CodeKind kCodeSaveProcedure{1, "vx_pro_line", "pl"};
const CodeKind kCodeSaveScript{3, "vx_scr_line", "sl"};
const CodeKind kCodeSaveTemplate{4, "vx_tem_line", "tl"};

constexpr int kKey = kCodeSaveKeys.Key(1);

// A batch of a megabyte of lines is the driver's work as much as the server's: in a
// memory-checked build on a busy machine it outlasts the default answer bound, which
// the batching tests are not about.
constexpr std::chrono::milliseconds kMegabyteStatementWait{120000};

class CodeSaveTest : public VxlTest::RepositorySuite {
protected:
    CodeSaveTest() : RepositorySuite(kCodeSaveKeys) {}

    void TearDown() override {
        db->Execute("DROP INDEX IF EXISTS vx_test_unique_line");
        RepositorySuite::TearDown();
    }
    void Cleanup() override {
        for (const CodeKind& kind : {kCodeSaveProcedure, kCodeSaveScript, kCodeSaveTemplate}) {
            db->Execute(std::string("DELETE FROM ") + kind.table + " WHERE " + kind.prefix +
                        "_obj_key BETWEEN @0 AND @99");
        }
    }

    // The stored lines of the key as (number, text), in order.
    std::vector<Row> Lines(const CodeKind& kind, int key = kKey) {
        const std::string p = kind.prefix;
        return db->Query("SELECT " + p + "_line_no, " + p + "_line FROM " + kind.table + " WHERE " + p +
                         "_obj_key = " + std::to_string(key) + " ORDER BY " + p + "_line_no");
    }

    CVxlMetaCom meta;
};

// A text of count lines of width characters each, every line ending in CR LF.
std::string WideLines(int count, int width) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        std::string body = std::to_string(line) + ":";
        body.resize(static_cast<size_t>(width), 'x');
        text += body + "\r\n";
    }
    return text;
}

struct SaveCase {
    const char* name;
    std::string code;
    std::vector<Row> lines;
};

const SaveCase kSaveCases[] = {
    {"a few lines, the last trimmed", "SELECT 1\r\n  FROM t  \r\n  WHERE x = 1  ",
     {{"1", "SELECT 1\r\n"}, {"2", "  FROM t  \r\n"}, {"3", "WHERE x = 1"}}},
    {"quotes stay as written", "SELECT 'it''s', 'a'\n-- don't\n'",
     {{"1", "SELECT 'it''s', 'a'\n"}, {"2", "-- don't\n"}, {"3", "'"}}},
    {"empty lines count, an empty rest has no row", "a\n\n\nb\r\n", {{"1", "a\n"}, {"2", "\n"}, {"3", "\n"}, {"4", "b\r\n"}}},
    {"one line without LF", "  only line  ", {{"1", "only line"}}},
    {"an empty text stores nothing", "", {}},
    {"white space only stores nothing", " \t ", {}},
    {"characters beyond ASCII", "Grüße\n東京 ' \n", {{"1", "Grüße\n"}, {"2", "東京 ' \n"}}},
};

TEST_P(CodeSaveTest, EveryKindStoresItsLinesAsWritten) {
    for (const CodeKind& kind : {kCodeSaveProcedure, kCodeSaveScript, kCodeSaveTemplate}) {
        for (const SaveCase& item : kSaveCases) {
            Cleanup();
            EXPECT_TRUE(meta.SaveCode(kKey, item.code.c_str(), kind.kind)) << item.name << ": " << meta.lastError.str();
            EXPECT_EQ(Lines(kind), item.lines) << kind.table << ": " << item.name;
        }
    }
}

// What a save stores is what the readers hand on: the executor's procedure lines,
// the joined script text and the template's code.
TEST_P(CodeSaveTest, SavedCodeIsWhatItsReaderReads) {
    struct {
        const char* name;
        const char* code;
        const char* procedure;
    } const procedures[] = {
        {"through the save procedure where the repository has it", "SELECT 1\n  FROM t  ",
         "SELECT 1\r\nFROM t\r\n"},
        // A text that names the save procedure always goes row by row.
        {"row by row", "-- not by Vx_Procedure_Save\r\nSELECT 2", "-- not by Vx_Procedure_Save\r\nSELECT 2\r\n"},
    };
    for (const auto& item : procedures) {
        Cleanup();
        ASSERT_TRUE(meta.SaveProcedureCode(kKey, item.code)) << item.name << ": " << meta.lastError.str();
        EXPECT_EQ(meta.GetVxlProcedureCode(kKey).str(), item.procedure) << item.name;
    }

    ASSERT_TRUE(meta.SaveScriptCode(kKey, "echo 1\r\necho 2\n")) << meta.lastError.str();
    EXPECT_EQ(meta.GetVxlScriptCode(kKey).str(), "echo 1{VX_EOL}echo 2{VX_EOL}");

    ASSERT_TRUE(meta.SaveTemplateCode(kKey, "CREATE TABLE x  \n(a INT)")) << meta.lastError.str();
    CString code;
    ASSERT_TRUE(Orlevant::CVxlTemplateCom::LoadCode(&meta, kKey, code)) << meta.lastError.str();
    EXPECT_EQ(code.str(), "CREATE TABLE x\n(a INT)\n");
}

// A procedure line is run as a statement of the repository's driver: its save
// refuses bytes that are no UTF-8, which its reader would refuse, and stores
// nothing; script and template lines go on as bytes to programs that take them.
TEST_P(CodeSaveTest, EachKindsSaveRefusesWhatItsReaderWouldRefuse) {
    struct Case {
        const char* name;
        std::string code;
    };
    const Case cases[] = {
        {"a byte that starts no character", "SELECT 'caf\xff'\nFROM t"},
        {"a 3-byte character cut after two", "SELECT 1\nSELECT '\xE6\x9D'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cleanup();
        meta.lastError = "";
        EXPECT_FALSE(meta.SaveProcedureCode(kKey, CString(c.code)));
        EXPECT_NE(meta.lastError.Find("is not valid UTF-8 text; nothing was written."), -1) << meta.lastError.str();
        EXPECT_TRUE(Lines(kCodeSaveProcedure).empty());
    }
}

// Lines another program stored, which SQLite's driver would hand on cut: every
// code reader refuses them, saying which line, instead of handing on part of it.
TEST_P(CodeSaveTest, EveryCodeReaderRefusesALineItCouldOnlyHandOnCut) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL keeps neither a NUL in a text nor a text longer than its column";
    }
    struct Case {
        const char* name;
        std::string line;  // as an SQL expression
        const char* refusal;  // a part of every reader's refusal
    };
    const Case cases[] = {
        {"a NUL inside", "'delete from t' || char(0) || 'where a = 1'", "holds a NUL character"},
        {"a line longer than its column", "'-- ' || replace(hex(zeroblob(2000)), '00', 'ab') || 'x'", " 4000"},
    };
    for (const Case& c : cases) {
        for (const CodeKind& kind : {kCodeSaveProcedure, kCodeSaveScript, kCodeSaveTemplate}) {
            SCOPED_TRACE(std::string(c.name) + " in " + kind.table);
            Cleanup();
            const std::string p = kind.prefix;
            db->Execute(std::string("INSERT INTO ") + kind.table + " (" + p + "_obj_key, " + p + "_line_no, " + p +
                        "_line) VALUES (@1, 1, 'select 1'), (@1, 2, " + c.line + "), (@1, 3, 'select 3')");
            meta.lastError = "";
            bool read = false;
            CString code;
            if (kind.kind == kCodeSaveProcedure.kind) {
                std::vector<CString> lines;
                read = meta.GetVxlProcedureCode(kKey, lines);
            } else if (kind.kind == kCodeSaveScript.kind) {
                code = meta.GetVxlScriptCode(kKey);
                read = !code.IsEmpty();
            } else {
                read = Orlevant::CVxlTemplateCom::LoadCode(&meta, kKey, code);
            }
            EXPECT_FALSE(read) << code.str();
            EXPECT_NE(meta.lastError.Find("Line 2 of"), -1) << meta.lastError.str();
            EXPECT_NE(meta.lastError.Find(c.refusal), -1) << meta.lastError.str();
        }
    }
}

TEST_P(CodeSaveTest, TheSaveProcedureIsUsedWhereTheRepositoryHasIt) {
    EXPECT_EQ(meta.IsFastProcedureSaveAvailable(), IsPostgreSql());
    ASSERT_TRUE(meta.SaveProcedureCode(kKey, "SELECT 'x'\r\nFROM t"));
    EXPECT_EQ(Lines(kCodeSaveProcedure), (std::vector<Row>{{"1", "SELECT 'x'\r\n"}, {"2", "FROM t"}}));
    // The procedure tells what it did; the row path leaves no message behind.
    EXPECT_EQ(meta.lastError.str(), IsPostgreSql() ? "Procedure saved" : "");

    // A text that names the save procedure goes row by row.
    ASSERT_TRUE(meta.SaveProcedureCode(kKey + 1, "call vx_procedure_save(1)"));
    EXPECT_EQ(Lines(kCodeSaveProcedure, kKey + 1), (std::vector<Row>{{"1", "call vx_procedure_save(1)"}}));
    EXPECT_TRUE(meta.lastError.IsEmpty()) << meta.lastError.str();
}

TEST_P(CodeSaveTest, ThroughTheBridgeTheSameLinesAreStored) {
    // The 32-bit ODBC server carries the procedure's output parameters and the
    // batches' row counts back to the caller.
    MetaDsnArchitecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits32);
    EXPECT_EQ(meta.IsFastProcedureSaveAvailable(), IsPostgreSql());
    for (const CodeKind& kind : {kCodeSaveProcedure, kCodeSaveScript}) {
        for (const SaveCase& item : kSaveCases) {
            Cleanup();
            EXPECT_TRUE(meta.SaveCode(kKey, item.code.c_str(), kind.kind)) << item.name << ": " << meta.lastError.str();
            EXPECT_EQ(Lines(kind), item.lines) << kind.table << ": " << item.name;
        }
    }
}

TEST_P(CodeSaveTest, ALongProcedureIsSentInPartsCutBetweenCharacters) {
    // Nine lines of 2000 three-byte characters: three parts of the save procedure's
    // call, each cut after a whole character (a cut by bytes would split one).
    std::string line;
    for (int i = 0; i < 2000; ++i) {
        line += "\xE6\x9D\xB1";
    }
    std::string code;
    std::vector<Row> expected;
    for (int number = 1; number <= 9; ++number) {
        code += line + "\n";
        expected.push_back({std::to_string(number), line + "\n"});
    }
    ASSERT_TRUE(meta.SaveProcedureCode(kKey, code.c_str())) << meta.lastError.str();
    EXPECT_EQ(meta.lastError.str(), IsPostgreSql() ? "Procedure saved" : "");
    EXPECT_TRUE(Lines(kCodeSaveProcedure) == expected) << "the stored lines differ from the saved text";
}

TEST_P(CodeSaveTest, TheSaveProcedureTakesTextsBelowItsLimit) {
    const std::string line = std::string(3999, 'x') + "\n";
    std::string full;
    for (int i = 0; i < 16; ++i) {
        full += line;
    }
    struct {
        const char* name;
        std::string code;
        const char* message;  // what the procedure answers where the repository has it
    } const cases[] = {
        // 63999 characters: eight parts, the last of 7999.
        {"just below the limit", full.substr(0, 63999), "Procedure saved"},
        // 64000 characters go row by row, and the refusal is not left behind.
        {"at the limit", full, ""},
    };
    for (const auto& item : cases) {
        Cleanup();
        ASSERT_TRUE(meta.SaveProcedureCode(kKey, item.code.c_str())) << item.name << ": " << meta.lastError.str();
        EXPECT_EQ(meta.lastError.str(), IsPostgreSql() ? item.message : "") << item.name;
        const std::vector<Row> lines = Lines(kCodeSaveProcedure);
        ASSERT_EQ(lines.size(), 16u) << item.name;
        EXPECT_EQ(lines.back()[1], item.code.substr(15 * line.size())) << item.name;
    }
}

TEST_P(CodeSaveTest, ManyLinesGoInSeveralBatches) {
    // 1.2 million characters: more than one batch of the row path, and more than
    // the save procedure takes, so the procedure's refusal gives way to the rows.
    const std::string code = WideLines(400, 3000);
    meta.metaLockWait = kMegabyteStatementWait;
    for (const CodeKind& kind : {kCodeSaveProcedure, kCodeSaveScript}) {
        ASSERT_TRUE(meta.SaveCode(kKey, code.c_str(), kind.kind)) << meta.lastError.str();
        EXPECT_TRUE(meta.lastError.IsEmpty()) << meta.lastError.str();
        const std::vector<Row> lines = Lines(kind);
        ASSERT_EQ(lines.size(), 400u) << kind.table;
        for (size_t line : {0u, 332u, 333u, 334u, 399u}) {
            EXPECT_EQ(lines[line][0], std::to_string(line + 1));
            const std::string label = std::to_string(line + 1) + ":x";
            EXPECT_EQ(lines[line][1]->substr(0, label.size()), label);
            EXPECT_EQ(lines[line][1]->size(), 3002u);
        }
    }
}

TEST_P(CodeSaveTest, AFailureHalfWayStoresNoLineOfTheSave) {
    // A line already stored under number 350: the second batch collides with it.
    db->Execute("INSERT INTO vx_scr_line VALUES (@1, 350, 'old line')");
    db->Execute("CREATE UNIQUE INDEX vx_test_unique_line ON vx_scr_line (sl_obj_key, sl_line_no)");
    const std::string code = WideLines(400, 3000);
    meta.metaLockWait = kMegabyteStatementWait;
    EXPECT_FALSE(meta.SaveScriptCode(kKey, code.c_str()));
    EXPECT_EQ(meta.lastError.Left(42).str(), "Attempt to insert script line has failed!\n");
    EXPECT_EQ(Lines(kCodeSaveScript), (std::vector<Row>{{"350", "old line"}}));

    // Retried once the old line is gone, every line is there exactly once.
    db->Execute("DELETE FROM vx_scr_line WHERE sl_obj_key = @1");
    ASSERT_TRUE(meta.SaveScriptCode(kKey, code.c_str())) << meta.lastError.str();
    EXPECT_EQ(Lines(kCodeSaveScript).size(), 400u);
}

// A second save of an object's code: the save procedure, which takes the whole
// text, replaces the lines; the INSERTs of the row path, which delete nothing, meet
// the lines still stored and fail whole, so the first text stays as it was.
TEST_P(CodeSaveTest, ASecondSaveReplacesTheCodeOrFailsKeepingTheFirst) {
    struct {
        const char* name;
        const CodeKind& kind;
        const char* first;
        const char* second;
        bool replaced;  // where the repository has the save procedure
        const char* message;
    } const cases[] = {
        {"procedure through the save procedure", kCodeSaveProcedure, "SELECT 'old'\nFROM t", "SELECT 'new'\nFROM u",
         true, "Attempt to insert procedure line has failed!\n"},
        {"procedure row by row", kCodeSaveProcedure, "-- old, not by Vx_Procedure_Save\nSELECT 1",
         "-- new, not by Vx_Procedure_Save\nSELECT 2", false, "Attempt to insert procedure line has failed!\n"},
        {"script", kCodeSaveScript, "echo old\necho 1", "echo new\necho 2", false,
         "Attempt to insert script line has failed!\n"},
        {"template", kCodeSaveTemplate, "CREATE TABLE old\n(a INT)", "CREATE TABLE new\n(b INT)", false,
         "Attempt to insert template line has failed!\n"},
    };
    auto linesOf = [](const char* code) {
        const std::string text = code;
        const size_t cut = text.find('\n') + 1;
        return std::vector<Row>{{"1", text.substr(0, cut)}, {"2", text.substr(cut)}};
    };
    for (const auto& item : cases) {
        Cleanup();
        ASSERT_TRUE(meta.SaveCode(kKey, item.first, item.kind.kind)) << item.name << ": " << meta.lastError.str();
        const bool replaced = item.replaced && IsPostgreSql();
        EXPECT_EQ(meta.SaveCode(kKey, item.second, item.kind.kind), replaced) << item.name;
        if (replaced) {
            EXPECT_EQ(meta.lastError.str(), "Procedure saved") << item.name;
        } else {
            EXPECT_EQ(meta.lastError.Left(static_cast<int>(std::strlen(item.message))).str(), item.message)
                << item.name << ": " << meta.lastError.str();
        }
        EXPECT_EQ(Lines(item.kind), linesOf(replaced ? item.second : item.first)) << item.name;
    }
}

TEST_P(CodeSaveTest, OtherKindsTouchNothing) {
    EXPECT_FALSE(meta.SaveCode(kKey, "SELECT 1", 2));
    EXPECT_FALSE(meta.SaveCode(kKey, "SELECT 1", 0));
    for (const CodeKind& kind : {kCodeSaveProcedure, kCodeSaveScript, kCodeSaveTemplate}) {
        EXPECT_TRUE(Lines(kind).empty());
    }
}

// A repository whose save procedure takes the call but answers no result. It lives
// in a schema of its own, with a line table of its own, so no other test meets it.
class SilentSaveProcedureTest : public CodeSaveTest {
protected:
    void SetUp() override {
        CodeSaveTest::SetUp();
        savedSchema = MetaSchema;
        db->Execute("DROP SCHEMA IF EXISTS vx_test_silent_save CASCADE");
        db->Execute("CREATE SCHEMA vx_test_silent_save");
        db->Execute("CREATE TABLE vx_test_silent_save.vx_pro_line "
                    "(pl_obj_key INTEGER, pl_line_no INTEGER, pl_line VARCHAR(4000))");
        db->Execute("CREATE PROCEDURE vx_test_silent_save.Vx_Procedure_Save(p_key INTEGER, p1 VARCHAR, p2 VARCHAR, "
                    "p3 VARCHAR, p4 VARCHAR, p5 VARCHAR, p6 VARCHAR, p7 VARCHAR, p8 VARCHAR, p9 VARCHAR, "
                    "p10 VARCHAR, INOUT p_message VARCHAR, INOUT p_result INTEGER) LANGUAGE plpgsql AS $$ "
                    "BEGIN IF p_key = 0 AND p1 = 'CHECKIT' THEN p_result := -99; "
                    "ELSE p_message := 'nothing stored'; p_result := NULL; END IF; END $$");
        MetaSchema = "vx_test_silent_save.";
    }
    void TearDown() override {
        MetaSchema = savedSchema;
        db->Execute("DROP SCHEMA IF EXISTS vx_test_silent_save CASCADE");
        CodeSaveTest::TearDown();
    }

    CString savedSchema;
};

TEST_P(SilentSaveProcedureTest, NoResultIsNoSaveAndTheLinesAreWrittenRowByRow) {
    ASSERT_TRUE(meta.IsFastProcedureSaveAvailable());
    ASSERT_TRUE(meta.SaveProcedureCode(kKey, "SELECT 1\nFROM t")) << meta.lastError.str();
    EXPECT_EQ(db->Query("SELECT pl_line_no, pl_line FROM vx_test_silent_save.vx_pro_line "
                        "WHERE pl_obj_key = @1 ORDER BY pl_line_no"),
              (std::vector<Row>{{"1", "SELECT 1\n"}, {"2", "FROM t"}}));
}

// Only PostgreSQL of the test databases has repository procedures.
INSTANTIATE_TEST_SUITE_P(ProcedureDatabases, SilentSaveProcedureTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

INSTANTIATE_TEST_SUITE_P(Databases, CodeSaveTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
