// Script code, script file extensions and the file sequence, on a scripted repository.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using VxlTest::ScriptedAnswer;
using VxlTest::ScriptedResultSet;

// A "select *" row of the script header: the type is its fourth column, the
// language key its 25th.
ScriptedAnswer HeaderRow(const char* type, const char* languageKey) {
    ScriptedResultSet header;
    // The names are placeholders, since the fields that matter are given by their position.
    for (int column = 1; column <= 25; ++column) {
        header.columns.push_back("c" + std::to_string(column));
    }
    std::vector<std::optional<std::string>> row(25, "x");
    // Index 3 is the fourth column; a null pointer becomes a NULL in the row, not an empty text.
    row[3] = type == nullptr ? std::nullopt : std::optional<std::string>(type);
    row[24] = languageKey;
    header.rows.push_back(row);
    return {SQL_SUCCESS, {header}};
}

class ScriptReadersTest : public ::testing::Test {
protected:
    // Called by each test instead of SetUp, because the repository type differs and one test
    // starts twice.
    void Start(int repositoryType) {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        // Kept before the move below, which hands ownership to the dispatcher; the pointer is
        // valid only as long as that dispatcher lives.
        scripted = backEnd.get();
        scripted->AnswerSqlContaining(
            "sl_obj_key = 5 ", {SQL_SUCCESS, {ScriptedResultSet{{"sl_line"}, {{"first\r\n"}, {"second"}, {std::nullopt}}}}});
        scripted->AnswerSqlContaining("sh_obj_key = 6", HeaderRow("W", "0"));
        scripted->AnswerSqlContaining("sh_obj_key = 7", HeaderRow("X", "0"));
        // Two queries ask about script 7 and differ here only in the blank after "=". This one
        // supplies language key 3, which leads to the extension under "sl_key = 3".
        scripted->AnswerSqlContaining("sh_obj_key =7", HeaderRow("X", "3"));
        scripted->AnswerSqlContaining("sh_obj_key = 8", HeaderRow(nullptr, "0"));
        scripted->AnswerSqlContaining(
            "sl_key = 3", {SQL_SUCCESS, {ScriptedResultSet{{"a", "b", "c", "ext"}, {{"1", "2", "3", "pythonscript"}}}}});
        scripted->AnswerSqlContaining("vx_file_seq.nextval",
                                      {SQL_SUCCESS, {ScriptedResultSet{{"nextval"}, {{"41"}, {"42"}}}}});
        // The dispatcher has to be in place before meta exists, so that the repository's
        // statements reach the scripted back end.
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "", repositoryType, 1);
        meta = std::make_unique<CVxlMetaCom>();
    }
    void TearDown() override { meta.reset(); }

    VxlTest::ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
    std::unique_ptr<CVxlMetaCom> meta;
};

}  // namespace

TEST_F(ScriptReadersTest, ScriptLinesJoinedWithTheEndOfLineToken) {
    Start(DbSqlServer);
    // The line break stored with "first" is replaced by the token and not doubled, and a NULL line
    // still adds a token of its own. No rows are arranged for key 99, which gives the empty text.
    EXPECT_EQ(meta->GetVxlScriptCode(5), "first{VX_EOL}second{VX_EOL}{VX_EOL}");
    EXPECT_EQ(meta->GetVxlScriptCode(99), "");
}

TEST_F(ScriptReadersTest, FileExtensionByScriptType) {
    Start(DbSqlServer);
    CString extension;
    // Called twice without clearing the text: type W adds "bat" each time, whereas type X below
    // replaces what was there.
    EXPECT_TRUE(meta->GetScriptFileExtension(6, extension));
    EXPECT_TRUE(meta->GetScriptFileExtension(6, extension));
    EXPECT_EQ(extension, "batbat") << "each call appends";
    // A user-defined script takes its language's extension whole, as long as its column holds it.
    extension = "old";
    EXPECT_TRUE(meta->GetScriptFileExtension(7, extension));
    EXPECT_EQ(extension, "pythonscript");
    // A NULL type empties the text and finds nothing.
    EXPECT_FALSE(meta->GetScriptFileExtension(8, extension));
    EXPECT_EQ(extension, "");
    // Counted before the call, since the earlier lookups have already left statements in the
    // record.
    const size_t statements = scripted->RecordedSql().size();
    EXPECT_FALSE(meta->GetScriptFileExtension(0, extension));
    EXPECT_EQ(scripted->RecordedSql().size(), statements) << "key 0 runs no query";
}

TEST_F(ScriptReadersTest, FileSequenceOnlyOnOracle) {
    Start(DbSqlServer);
    int value = 0;
    // Outside Oracle the second argument is handed back as the value and no statement runs.
    EXPECT_TRUE(meta->GetNextFileSequence(value, 17));
    EXPECT_EQ(value, 17);
    EXPECT_TRUE(scripted->RecordedSql().empty());
    // meta goes first, then its dispatcher. Start alone would build the new dispatcher before the
    // assignment destroyed the old one, so the two would overlap.
    meta.reset();
    dispatcher.reset();
    Start(DbOracle);
    EXPECT_TRUE(meta->GetNextFileSequence(value, 17));
    EXPECT_EQ(value, 42) << "the last row fetched wins";
}
