// Texts beyond ASCII at the ODBC edge on each real driver and both architectures:
// statements of either width, and narrow answers cut for a short buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "CommonNonMfcLib/WideString.h"
#include "RealDriversFixture.h"
#include "OdbcDriverManager/OdbcText.h"
#include "Utf8Assertion.h"

namespace VxlTest {
namespace {

// A character outside the Basic Multilingual Plane among Latin-1 and CJK ones: the
// driver manager's own conversions cannot carry it.
const std::string MixedText = "Zürich 数据 😀 𝄞";

class NonAsciiTextDriversTest : public RealDriversTest {
protected:
    // A column of the first row of the statement's result, fetched narrow.
    std::string FetchedText(SQLUSMALLINT column) {
        std::array<SQLCHAR, 64> text{};
        SQLLEN indicator = 0;
        EXPECT_EQ(SQLBindCol(statement_, column, SQL_C_CHAR, text.data(), text.size(), &indicator), SQL_SUCCESS);
        EXPECT_EQ(SQLFetch(statement_), SQL_SUCCESS);
        SQLFreeStmt(statement_, SQL_UNBIND);
        return reinterpret_cast<const char*>(text.data());
    }

    std::string StoredText() {
        EXPECT_TRUE(Succeeds("SELECT t FROM vxl_odbc_test"));
        return FetchedText(1);
    }
};

Orlevant::SqlWString Wide(const std::string& text) { return Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16(text)); }

TEST_P(NonAsciiTextDriversTest, StatementsOfEitherWidthStoreTheSameText) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (t VARCHAR(40))"));
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES ('" + MixedText + "')"));
    EXPECT_EQ(StoredText(), MixedText);

    ASSERT_TRUE(Succeeds("DELETE FROM vxl_odbc_test"));
    const Orlevant::SqlWString insert = Wide("INSERT INTO vxl_odbc_test VALUES ('" + MixedText + "')");
    SQLFreeStmt(statement_, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(statement_, const_cast<SQLWCHAR*>(insert.c_str()), SQL_NTS)));
    EXPECT_EQ(StoredText(), MixedText);
}

// Character data bound as SQL_C_CHAR is UTF-8 both ways, as the statements are.
TEST_P(NonAsciiTextDriversTest, ANarrowParameterStoresTheSameText) {
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (t VARCHAR(40))"));
    std::array<SQLCHAR, 64> value{};
    std::copy(MixedText.begin(), MixedText.end(), value.begin());
    SQLLEN indicator = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLBindParameter(statement_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0,
                                               value.data(), value.size(), &indicator)));
    ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES (?)"));
    ASSERT_EQ(SQLFreeStmt(statement_, SQL_RESET_PARAMS), SQL_SUCCESS);
    EXPECT_EQ(StoredText(), MixedText);
}

TEST_P(NonAsciiTextDriversTest, CatalogCallsFindNamesBeyondTheBasicPlane) {
    const std::string table = "vxl_odbc_tëst😀";
    const std::string column = "größe😀";
    ASSERT_TRUE(Succeeds("DROP TABLE IF EXISTS \"" + table + "\""));
    ASSERT_TRUE(Succeeds("CREATE TABLE \"" + table + "\" (\"" + column + "\" INTEGER)"));
    Orlevant::SqlWString wideTable = Wide(table);
    Orlevant::SqlWString wideColumn = Wide(column);

    SQLFreeStmt(statement_, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLTablesW(statement_, nullptr, 0, nullptr, 0, wideTable.data(), SQL_NTS, nullptr, 0)));
    EXPECT_EQ(FetchedText(3), table);
    SQLFreeStmt(statement_, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLColumnsW(statement_, nullptr, 0, nullptr, 0, wideTable.data(), SQL_NTS, wideColumn.data(), SQL_NTS)));
    EXPECT_EQ(FetchedText(4), column);
    EXPECT_TRUE(Succeeds("DROP TABLE \"" + table + "\""));
}

// A short buffer receives whole characters, SQL_SUCCESS_WITH_INFO and the whole
// length in bytes, as ODBC says for a cut text, from the record and from its field.
TEST_P(NonAsciiTextDriversTest, ADiagnosticCutForAShortBufferKeepsWholeCharactersAndTheWholeLength) {
    const std::string text = std::string(1, 'x') + "ü€ü€ü€ü€";
    EXPECT_EQ(Execute(IsPostgreSql() ? "SELECT CAST('" + text + "' AS INTEGER)" : "SELECT * FROM \"" + text + "\""),
              SQL_ERROR);
    std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1> state{};
    SQLINTEGER nativeError = 0;
    std::array<SQLCHAR, 1024> whole{};
    SQLSMALLINT wholeLength = 0;
    ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement_, 1, state.data(), &nativeError, whole.data(), whole.size(),
                            &wholeLength),
              SQL_SUCCESS);
    const std::string message = reinterpret_cast<const char*>(whole.data());
    EXPECT_EQ(wholeLength, static_cast<SQLSMALLINT>(message.size()));
    const std::size_t textStart = message.find(text);
    ASSERT_NE(textStart, std::string::npos) << message;
    std::array<SQLWCHAR, 1024> wide{};
    SQLSMALLINT wideLength = 0;
    ASSERT_EQ(SQLGetDiagRecW(SQL_HANDLE_STMT, statement_, 1, nullptr, &nativeError, wide.data(), wide.size(),
                             &wideLength),
              SQL_SUCCESS);
    EXPECT_EQ(Orlevant::Utf16ToUtf8(Orlevant::FromSqlWString(wide.data())), message);

    // Every cut inside the text, at each byte of its characters.
    for (std::size_t kept = textStart + 1; kept < textStart + text.size(); ++kept) {
        SCOPED_TRACE(kept);
        std::array<SQLCHAR, 1024> cut{};
        SQLSMALLINT length = 0;
        ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement_, 1, state.data(), &nativeError, cut.data(),
                                static_cast<SQLSMALLINT>(kept + 1), &length),
                  SQL_SUCCESS_WITH_INFO);
        const std::string received = reinterpret_cast<const char*>(cut.data());
        EXPECT_TRUE(IsUtf8(received));
        EXPECT_EQ(message.rfind(received, 0), 0u) << received;
        EXPECT_GE(received.size() + 2, kept) << received;
        EXPECT_EQ(length, wholeLength);

        std::array<SQLCHAR, 1024> field{};
        SQLSMALLINT fieldLength = 0;
        ASSERT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement_, 1, SQL_DIAG_MESSAGE_TEXT, field.data(),
                                  static_cast<SQLSMALLINT>(kept + 1), &fieldLength),
                  SQL_SUCCESS_WITH_INFO);
        EXPECT_STREQ(reinterpret_cast<const char*>(field.data()), received.c_str());
        EXPECT_EQ(fieldLength, wholeLength);
    }
}

TEST_P(NonAsciiTextDriversTest, AColumnNameCutForAShortBufferKeepsWholeCharacters) {
    const std::string alias = "größe€😀";
    ASSERT_TRUE(Succeeds("SELECT 1 AS \"" + alias + "\""));
    const struct {
        SQLSMALLINT bufferLength;
        const char* name;
        SQLRETURN result;
    } narrowCases[] = {
        {32, "größe€😀", SQL_SUCCESS},
        {4, "gr", SQL_SUCCESS_WITH_INFO},
        {5, "grö", SQL_SUCCESS_WITH_INFO},
        {10, "größe", SQL_SUCCESS_WITH_INFO},
        {13, "größe€", SQL_SUCCESS_WITH_INFO},
    };
    for (const auto& c : narrowCases) {
        SCOPED_TRACE(c.bufferLength);
        std::array<SQLCHAR, 32> name{};
        SQLSMALLINT nameLength = 0;
        EXPECT_EQ(SQLDescribeCol(statement_, 1, name.data(), c.bufferLength, &nameLength, nullptr, nullptr, nullptr,
                                 nullptr),
                  c.result);
        EXPECT_EQ(reinterpret_cast<const char*>(name.data()) + std::string(":") + std::to_string(nameLength),
                  c.name + std::string(":") + std::to_string(alias.size()));
    }
    // In UTF-16 the emoji is a surrogate pair, never cut in half.
    const struct {
        SQLSMALLINT bufferLength;
        std::wstring name;
        SQLRETURN result;
    } wideCases[] = {
        {32, L"größe€😀", SQL_SUCCESS},
        {8, L"größe€", SQL_SUCCESS_WITH_INFO},
        {7, L"größe€", SQL_SUCCESS_WITH_INFO},
    };
    for (const auto& c : wideCases) {
        SCOPED_TRACE(c.bufferLength);
        std::array<SQLWCHAR, 32> name{};
        SQLSMALLINT nameLength = 0;
        EXPECT_EQ(SQLDescribeColW(statement_, 1, name.data(), c.bufferLength, &nameLength, nullptr, nullptr, nullptr,
                                  nullptr),
                  c.result);
        EXPECT_EQ(Orlevant::FromSqlWString(name.data()) + L":" + std::to_wstring(nameLength), c.name + L":8");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, NonAsciiTextDriversTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest
