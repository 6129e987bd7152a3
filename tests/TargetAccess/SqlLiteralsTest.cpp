// Texts drawn at random written as literals of each database type and read back by that type's documented rules.
#include "_COMMON/SqlLiterals.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CStringBytes.h"
#include "CommonNonMfcLib/DatabaseType.h"
#include "TestSeed.h"

namespace {

using Reader = std::optional<std::string> (*)(std::string_view literal);

// The text between open and close, or nothing when the literal is not so enclosed.
std::optional<std::string_view> Between(std::string_view literal, std::string_view open, std::string_view close) {
    if (literal.size() < open.size() + close.size() || !literal.starts_with(open) || !literal.ends_with(close)) {
        return std::nullopt;
    }
    return literal.substr(open.size(), literal.size() - open.size() - close.size());
}

// A standard literal: two quotes stand for one, and a lone quote would end it.
std::optional<std::string> ReadStandard(std::string_view body, bool backslashEscapes, bool continuations) {
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\'') {
            if (i + 1 == body.size() || body[i + 1] != '\'') {
                return std::nullopt;
            }
            ++i;
        } else if (c == '\\' && backslashEscapes) {
            if (i + 1 == body.size()) {
                return std::nullopt;
            }
            text += body[++i];
            continue;
        } else if (c == '\\' && continuations) {
            const std::string_view rest = body.substr(i + 1);
            if (rest.starts_with("\r\n") || rest.starts_with('\n')) {
                i += rest.starts_with('\n') ? 1 : 2;
                continue;
            }
        }
        text += c;
    }
    return text;
}

// Oracle, DB2 and Teradata read no escapes.
std::optional<std::string> StandardReader(std::string_view literal) {
    const auto body = Between(literal, "'", "'");
    return body ? ReadStandard(*body, false, false) : std::nullopt;
}

// Netezza and Hive read backslash escapes in every literal (a backslash takes the
// character after it as itself for the two the writers escape), Netezza doubled quotes too.
std::optional<std::string> EscapingReader(std::string_view literal) {
    const auto body = Between(literal, "'", "'");
    return body ? ReadStandard(*body, true, false) : std::nullopt;
}

// SQL Server drops a backslash with the line feed, or carriage return and line feed, after it.
std::optional<std::string> SqlServerReader(std::string_view literal) {
    const auto body = Between(literal, "N'", "'");
    return body ? ReadStandard(*body, false, true) : std::nullopt;
}

// A dollar quote ends at the first $tag$ after its opening one, whatever the settings.
std::optional<std::string> DollarReader(std::string_view literal) {
    if (!literal.starts_with('$')) {
        return std::nullopt;
    }
    const std::size_t tagEnd = literal.find('$', 1);
    if (tagEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tag = literal.substr(0, tagEnd + 1);
    const std::size_t close = literal.find(tag, tag.size());
    if (close == std::string_view::npos || close + tag.size() != literal.size()) {
        return std::nullopt;
    }
    return std::string(literal.substr(tag.size(), close - tag.size()));
}

// Pieces that end or move a literal: quotes and backslashes before them or at the
// end, dollar quotes, line ends, and Shift-JIS characters whose second byte is 0x5C.
const std::vector<std::string>& Pieces() {
    static const std::vector<std::string> pieces = {"\\'", "\\",  "'",        "''",       "$$",      "$vxl$", "$vxl",
                                                    "vxl", "$",   "\\\r\n",   "\\\n",     "\r\n",    "\n",    "a",
                                                    " ",   "\\n", "\x95\x5c", "\x83\x5c", "表", "--"};
    return pieces;
}

TEST(SqlLiteralsTest, DrawnTextsReadBackByEachTypesRules) {
    const struct {
        int dbType;
        const char* product;
        Reader reader;
    } types[] = {
        {DbGreenplum, "", DollarReader},      {DbParAccel, "", DollarReader},  {DbOther, "PostgreSQL", DollarReader},
        {DbNetezza, "", EscapingReader},      {DbHive, "", EscapingReader},    {DbSqlServer, "", SqlServerReader}, {DbPdw, "", SqlServerReader},
        {DbOracle, "", StandardReader},       {DbDb2, "", StandardReader},     {DbTeradata, "", StandardReader},
        {DbOther, "SQLite", StandardReader},
    };
    std::mt19937 random(VxlTest::TestSeed());
    std::uniform_int_distribution<std::size_t> pick(0, Pieces().size() - 1);
    std::uniform_int_distribution<int> length(0, 10);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += Pieces()[pick(random)];
        }
        for (const auto& type : types) {
            SCOPED_TRACE(std::to_string(type.dbType) + " " + type.product + ": " + text);
            const std::optional<CString> literal = SqlTextLiteralOf(text.c_str(), type.dbType, type.product);
            ASSERT_TRUE(literal.has_value());
            EXPECT_EQ(type.reader(literal->str()), text) << literal->str();
        }
        // A server whose reading of a backslash is not known gets no text holding one.
        EXPECT_EQ(SqlTextLiteralOf(text.c_str(), DbOther).has_value(), text.find('\\') == std::string::npos) << text;
    }
}

TEST(SqlLiteralsTest, ATextHoldingANulHasNoLiteral) {
    const CString nul = VxlTest::CStringBytes(std::string_view("before\0after", 12));
    for (const int dbType : {DbGreenplum, DbParAccel, DbNetezza, DbHive, DbSqlServer, DbOracle, DbDb2, DbTeradata}) {
        EXPECT_FALSE(SqlTextLiteralOf(nul, dbType, "PostgreSQL").has_value()) << dbType;
        EXPECT_NE(SqlTextLiteralRefusal(nul, dbType, "", "The text").Find("holds a NUL character"), -1) << dbType;
    }
}

}  // namespace
