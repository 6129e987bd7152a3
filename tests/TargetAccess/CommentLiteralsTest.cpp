// Comments whose texts the server must read back as written, whatever its settings and the client's encoding.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CStringBytes.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetTestFixture.h"
#include "TestSeed.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr VxlTest::KeyRange kCommentLiteralsKeys = VxlTest::RepositoryKeys("CommentLiteralsTest");

constexpr int kCommentLiteralsConnection = kCommentLiteralsKeys.Key(1);
constexpr int kCommentedTable = kCommentLiteralsKeys.Key(2);

// A text as the client sends it and as the server keeps it (read back in UTF-8).
struct Piece {
    std::string sent;
    std::string kept;
};

// Pieces that end or move a literal that only doubles its quotes, or doubles every
// 0x5C byte: a backslash before a quote, a backslash at the end, escapes, dollar
// quotes, and Shift-JIS characters whose second byte is 0x5C.
const std::vector<Piece>& Pieces() {
    static const std::vector<Piece> pieces = {
        {"\\'", "\\'"}, {"\\", "\\"}, {"$$", "$$"}, {"$vxl$", "$vxl$"}, {"\\n", "\\n"}, {"\\x41", "\\x41"},
        {"'", "'"},     {"a", "a"},   {" ", " "},   {"\x95\x5c", "表"}, {"\x83\x5c", "ソ"}, {"\x94\x5c", "能"},
    };
    return pieces;
}

class CommentLiteralsTest : public VxlTest::RealTargetTest {
protected:
    CommentLiteralsTest() : RealTargetTest(kCommentLiteralsKeys, kCommentLiteralsConnection) {}

    void Arrange() override {
        db->Execute("CREATE TABLE lc_lit6 (a integer)");
        db->Execute("CREATE TABLE lc_victim6 (a integer)");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @2");
        db->Execute("DROP TABLE IF EXISTS lc_lit6");
        db->Execute("DROP TABLE IF EXISTS lc_victim6");
    }

    static structVxlObject Table(int dbType) {
        structVxlObject object;
        object.objKey = kCommentedTable;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kCommentLiteralsConnection;
        object.effectiveDbType = dbType;
        object.terminator = ";";
        object.typeName = "Fact";
        object.name = "lc_lit6";
        object.sqlName = object.qualifiedName = "lc_lit6";
        return object;
    }

    // Runs sql on the operations' own pooled connection, which keeps the setting for
    // the statements that follow.
    void OnTarget(const std::string& sql) {
        Orlevant::TargetAccess::TargetStatement target(*operations, kCommentLiteralsConnection);
        ASSERT_TRUE(target.Acquired());
        ASSERT_TRUE(SQL_SUCCEEDED(ExecuteSql(target.Handle(), sql.c_str()))) << sql;
    }

    std::optional<std::string> Comment() { return db->Scalar("SELECT obj_description('lc_lit6'::regclass, 'pg_class')"); }

    bool VictimStands() { return db->Scalar("SELECT to_regclass('lc_victim6') IS NOT NULL") == "1"; }
};

// Comments are kept by PostgreSQL only: SQLite has none to read back.
class CommentLiteralsOnPostgreSqlTest : public CommentLiteralsTest {};

// With standard_conforming_strings off the server reads backslash escapes in every
// literal: "\'" would end the literal early and run what follows.
TEST_P(CommentLiteralsOnPostgreSqlTest, BackslashesStayTextWhateverTheSetting) {
    const char* texts[] = {"x\\'; DROP TABLE lc_victim6; --", "C:\\temp\\", "tab\\there\\n", "$$ $vxl$ $vxl1"};
    for (const char* setting : {"off", "on"}) {
        OnTarget(std::string("SET standard_conforming_strings = ") + setting);
        for (const int dbType : {DbGreenplum, DbOther}) {
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(setting) + " " + DatabaseTypeName(dbType).str() + " " + text);
                EXPECT_TRUE(operations->ApplyComment(Table(dbType), "", text, true)) << operations->lastError.str();
                EXPECT_EQ(Comment(), text);
                EXPECT_TRUE(VictimStands());
            }
        }
    }
    // The same through the repository's description of the table.
    OnTarget("SET standard_conforming_strings = off");
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_description) VALUES (@2, 'y\\''; DROP TABLE lc_victim6; --')");
    bool tableCommented = false;
    ASSERT_TRUE(operations->ApplyObjectComments(Table(DbGreenplum), true, &tableCommented, nullptr))
        << operations->lastError.str();
    EXPECT_TRUE(tableCommented);
    EXPECT_EQ(Comment(), "y\\'; DROP TABLE lc_victim6; --");
    EXPECT_TRUE(VictimStands());
}

// A client encoding whose second bytes may be 0x5C: doubling that byte breaks the
// character, and with backslash_quote on a quote after it ends the literal.
TEST_P(CommentLiteralsOnPostgreSqlTest, ShiftJisTextsAreKeptWhole) {
    OnTarget("SET client_encoding = 'SJIS'");
    OnTarget("SET standard_conforming_strings = off");
    OnTarget("SET backslash_quote = on");
    const Piece texts[] = {{"\x95\x5cn", "表n"},
                           {"\x95\x5cx41", "表x41"},
                           {"\x95\x5c's", "表's"},
                           {"\x95\x5c'; DROP TABLE lc_victim6; --", "表'; DROP TABLE lc_victim6; --"}};
    for (const int dbType : {DbGreenplum, DbOther}) {
        for (const Piece& text : texts) {
            SCOPED_TRACE(DatabaseTypeName(dbType).str() + " " + text.kept);
            EXPECT_TRUE(operations->ApplyComment(Table(dbType), "", text.sent.c_str(), true))
                << operations->lastError.str();
            EXPECT_EQ(Comment(), text.kept);
            EXPECT_TRUE(VictimStands());
        }
    }
}

// A NUL ends the statement for the driver: refused, and the comment there stays.
TEST_P(CommentLiteralsOnPostgreSqlTest, TextWithANulChangesNothing) {
    ASSERT_TRUE(operations->ApplyComment(Table(DbGreenplum), "", "before", true)) << operations->lastError.str();
    for (const int dbType : {DbGreenplum, DbOther}) {
        EXPECT_FALSE(operations->ApplyComment(Table(dbType), "", VxlTest::CStringBytes(std::string_view("cut\0here", 8)), true));
        EXPECT_NE(operations->lastError.Find("holds a NUL character"), -1) << operations->lastError.str();
        EXPECT_EQ(Comment(), "before");
    }
}

// On a server that reads no backslash escapes the standard literal is the form; the
// driver names the server, and a text with a backslash keeps it.
TEST_P(CommentLiteralsTest, OtherTypeTakesTheFormOfItsServer) {
    EXPECT_TRUE(operations->ApplyComment(Table(DbOther), "", "C:\\temp\\", false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, IsPostgreSql() ? "COMMENT ON TABLE lc_lit6 IS $vxl$C:\\temp\\$vxl$ ;{VX_EOS}"
                                                       : "COMMENT ON TABLE lc_lit6 IS 'C:\\temp\\' ;{VX_EOS}");
}

// Texts drawn from the pieces that move a literal, written as comments and read back
// under both settings of standard_conforming_strings on a Shift-JIS client.
TEST_P(CommentLiteralsOnPostgreSqlTest, DrawnTextsAreReadBackAsWritten) {
    std::mt19937 random(VxlTest::TestSeed());
    std::uniform_int_distribution<std::size_t> pick(0, Pieces().size() - 1);
    std::uniform_int_distribution<int> length(1, 8);
    OnTarget("SET client_encoding = 'SJIS'");
    for (int round = 0; round < 40; ++round) {
        Piece text;
        for (int n = length(random); n > 0; --n) {
            const Piece& piece = Pieces()[pick(random)];
            text.sent += piece.sent;
            text.kept += piece.kept;
        }
        const bool nul = round % 10 == 9;
        const char* setting = round % 2 == 0 ? "off" : "on";
        OnTarget(std::string("SET standard_conforming_strings = ") + setting);
        SCOPED_TRACE(std::string(setting) + (nul ? " with a NUL: " : ": ") + text.kept);
        const int dbType = round % 3 == 0 ? DbOther : DbGreenplum;
        const std::optional<std::string> before = Comment();
        if (nul) {
            EXPECT_FALSE(operations->ApplyComment(Table(dbType), "", VxlTest::CStringBytes(text.sent + '\0' + "x"), true));
            EXPECT_EQ(Comment(), before);
        } else {
            EXPECT_TRUE(operations->ApplyComment(Table(dbType), "", text.sent.c_str(), true))
                << operations->lastError.str();
            EXPECT_EQ(Comment(), text.kept);
        }
        EXPECT_TRUE(VictimStands());
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, CommentLiteralsTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, CommentLiteralsOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
