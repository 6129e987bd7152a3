// Rows through both roads whatever the server fetches at a time: short results, results ending on
// an array's end, NULLs, and cut values with their warnings, each on exactly its own row.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "RealDriversFixture.h"
#include "TestDatabases.h"

namespace VxlTest {
namespace {

// The server fetches up to 256 rows at a time when every value fits its buffer.
constexpr int ServerArrayRows = 256;

struct RoadRowsCase {
    const char* name = "";
    int rows = 0;
    std::vector<int> cut{};  // ids named "truncated", which a buffer of 4 bytes cuts; others "n<id % 100>"
    int nullEvery = 0;       // ids divisible by it have a NULL name; 0: none
    SQLLEN nameLength = 0;
};

std::string NameLiteral(const RoadRowsCase& rowsCase, int id) {
    if (std::find(rowsCase.cut.begin(), rowsCase.cut.end(), id) != rowsCase.cut.end()) {
        return "'truncated'";
    }
    return rowsCase.nullEvery != 0 && id % rowsCase.nullEvery == 0 ? "NULL" : "'n" + std::to_string(id % 100) + "'";
}

using RowArrayRoadTest = RealDriversTest;

TEST_P(RowArrayRoadTest, EveryRowValueAndWarningArrivesAsFetchedOneByOne) {
    const RoadRowsCase cases[] = {
        {"shorter than one array", 3, {}, 2, 100},
        {"ends on an array's end", ServerArrayRows, {}, 10, 100},
        {"one row past two arrays", 2 * ServerArrayRows + 1, {}, 0, 100},
        {"cut values in the middle and side by side", ServerArrayRows + 20, {100, 101, ServerArrayRows + 1}, 9, 4},
    };
    ASSERT_TRUE(Succeeds("CREATE TABLE vxl_odbc_test (id INTEGER, name VARCHAR(20))"));
    for (const RoadRowsCase& rowsCase : cases) {
        ASSERT_TRUE(Succeeds("DELETE FROM vxl_odbc_test"));
        std::string values;
        for (int id = 1; id <= rowsCase.rows; ++id) {
            values += (values.empty() ? "(" : ", (") + std::to_string(id) + ", " + NameLiteral(rowsCase, id) + ")";
            if (id % 100 == 0 || id == rowsCase.rows) {
                ASSERT_TRUE(Succeeds("INSERT INTO vxl_odbc_test VALUES " + values));
                values.clear();
            }
        }
        ASSERT_TRUE(Succeeds("SELECT id, name FROM vxl_odbc_test ORDER BY id"));
        SQLINTEGER id = 0;
        std::array<SQLCHAR, 100> name{};
        SQLLEN nameIndicator = 0;
        ASSERT_EQ(SQLBindCol(statement_, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(statement_, 2, SQL_C_CHAR, name.data(), rowsCase.nameLength, &nameIndicator),
                  SQL_SUCCESS);
        int expectedId = 0;
        SQLRETURN result = SQL_SUCCESS;
        while ((result = SQLFetch(statement_)) == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO) {
            ASSERT_EQ(id, ++expectedId) << rowsCase.name;
            const std::string literal = NameLiteral(rowsCase, id);
            const bool cut = literal == "'truncated'";
            EXPECT_EQ(result, cut ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS) << rowsCase.name << " id " << id;
            if (cut) {
                EXPECT_EQ(ReadError(environment_, connection_, statement_).state, "01004") << rowsCase.name;
                EXPECT_STREQ(reinterpret_cast<const char*>(name.data()), "tru") << rowsCase.name;
                EXPECT_EQ(nameIndicator, 9) << rowsCase.name;
            } else if (literal == "NULL") {
                EXPECT_EQ(nameIndicator, SQL_NULL_DATA) << rowsCase.name << " id " << id;
            } else {
                EXPECT_EQ(reinterpret_cast<const char*>(name.data()), literal.substr(1, literal.size() - 2))
                    << rowsCase.name;
            }
        }
        EXPECT_EQ(result, SQL_NO_DATA) << rowsCase.name;
        EXPECT_EQ(expectedId, rowsCase.rows) << rowsCase.name;
        // The statement answers again after the end: no row of the old result is left over.
        EXPECT_EQ(SQLFetch(statement_), SQL_NO_DATA) << rowsCase.name;
        SQLFreeStmt(statement_, SQL_UNBIND);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RowArrayRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()), BothArchitectures),
                         DriverAndArchitectureName);

}  // namespace
}  // namespace VxlTest
