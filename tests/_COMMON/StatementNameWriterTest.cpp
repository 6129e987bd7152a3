// Names as the statements generated for a target write them: the type's quotes, the server's limit.
#include "_COMMON/StatementNameWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"

namespace {

// The text StatementNameText writes for name as the repository writes it, or
// "refused: <why>".
std::string Written(const CString& name, const NameRules& rules, NameKind kind = NameKind::Any) {
    CString why;
    const std::optional<CString> text = WrittenStatementName(name, rules, kind, why);
    return text ? text->str() : "refused: " + why.str();
}

TEST(StatementNameWriterTest, PartsAreWrittenAsTheTypeReadsThemBack) {
    const struct {
        int dbType;
        const char* name;
        const char* text;
    } cases[] = {
        {DbGreenplum, "dw.sales", "dw.sales"},                       // plain parts as written
        {DbGreenplum, "\"my.dw\".Sales", "\"my.dw\".Sales"},         // an enclosed part keeps its quotes
        {DbGreenplum, "dw.sales; drop table x", "dw.\"sales; drop table x\""},
        {DbGreenplum, "dw.a\"b", "dw.\"a\"\"b\""},                   // its quote doubled
        {DbGreenplum, "dw.$x$", "dw.\"$x$\""},                       // a dollar quote's tag is no name
        {DbGreenplum, "\"a\"b.c", "\"\"\"a\"\"b\".c"},               // text after a closing quote
        // T-SQL reads "..." as a literal under QUOTED_IDENTIFIER OFF; brackets name under either.
        {DbSqlServer, "dw.SALES; DROP TABLE x", "dw.[SALES; DROP TABLE x]"},
        {DbSqlServer, "dw.a]b", "dw.[a]]b]"},                        // the closing bracket doubled
        {DbSqlServer, "[my.dw].SALES", "[my.dw].SALES"},
        {DbSqlServer, "D..SALES", "D..SALES"},                       // the default schema stays empty
        {DbPdw, "dw.x y", "dw.[x y]"},
        {DbHive, "dw.x y", "dw.`x y`"},
        {DbOracle, "my dw.SALES", "\"my dw\".SALES"},
        {DbDb2, "dw.S\"Q", "dw.\"S\"\"Q\""},
        {DbTeradata, "dw.SALES--", "dw.\"SALES--\""},
        {DbNetezza, "dw.SALES)", "dw.\"SALES)\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.name, DocumentedNameRules(c.dbType)), c.text) << c.dbType << " " << c.name;
    }
}

TEST(StatementNameWriterTest, EachPartIsHeldToTheLimitCountedAsTheServerCounts) {
    const NameRules greenplum = DocumentedNameRules(DbGreenplum);
    const std::string name63(63, 'n');
    EXPECT_EQ(Written(("dw." + name63).c_str(), greenplum), "dw." + name63);
    EXPECT_EQ(Written(("dw." + name63 + "n").c_str(), greenplum),
              "refused: more than a name of Greenplum can be (" + name63 +
                  "n is a name of 64 bytes, more than the 63 that Greenplum keeps)");
    // A quoted part by the name inside its quotes, a schema as well as a table.
    EXPECT_EQ(Written(("\"" + name63 + "\".t").c_str(), greenplum), "\"" + name63 + "\".t");
    EXPECT_NE(Written(("\"" + name63 + "n\".t").c_str(), greenplum).rfind("refused: ", 0), std::string::npos);
    // A part that is quoted on its way in is counted without the quotes it gets.
    EXPECT_EQ(Written(("dw." + std::string(62, 'n') + " ").c_str(), greenplum),
              "dw.\"" + std::string(62, 'n') + " \"");
    // The live limit of a table's name holds the last part only; the schema keeps the other.
    NameRules live = DocumentedNameRules(DbDb2);
    live.tableLimit.most = 18;
    EXPECT_EQ(Written(("s" + std::string(20, 'c') + ".t").c_str(), live, NameKind::Table),
              "s" + std::string(20, 'c') + ".t");
    EXPECT_EQ(Written(("s.t" + std::string(18, 't')).c_str(), live, NameKind::Table).rfind("refused: ", 0), 0u);
}

TEST(StatementNameWriterTest, NoNameIsRefused) {
    const NameRules rules = DocumentedNameRules(DbOracle);
    for (const CString& name : {CString(""), CString(".t"), CString("s.")}) {
        EXPECT_EQ(Written(name, rules), "refused: not an identifier of Oracle") << name.str();
    }
    CString why;
    EXPECT_FALSE(StatementNameText({}, rules, NameKind::Any, why));
}

}  // namespace
