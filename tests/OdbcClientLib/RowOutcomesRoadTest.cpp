// Each row's values and outcome through both servers as in process: every C type in rowsets, rows
// that fail alone, NULLs without indicator, and every field of the records the bridge posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "BridgeRoads.h"

namespace VxlTest {
namespace {

using Orlevant::OdbcArchitecture;

// More rows than the server fetches in one rowset.
constexpr int RowOutcomesResultRows = 300;
constexpr std::uint8_t Filler = 0xA5;

using Session = RoadSession;

// What one fetch left: its return code, the state of a failed row, the first
// column's buffer and indicator, and the text column's value.
struct RowOutcome {
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    std::vector<std::uint8_t> bytes;
    SQLLEN indicator = 0;
    std::string text;

    bool operator==(const RowOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowOutcome& row) {
    return out << "result " << row.result << " " << row.state << " bytes " << Hex(row.bytes) << " indicator "
               << row.indicator << " text '" << row.text << "'";
}

struct ColumnCase {
    const char* name = "";
    SQLSMALLINT cType = 0;
    SQLLEN length = 0;  // the bound buffer's
    const char* column = "";
};

bool FixedLength(SQLSMALLINT cType) { return cType != SQL_C_CHAR && cType != SQL_C_WCHAR && cType != SQL_C_BINARY; }

// The bytes of the buffer that the value defines: none for a NULL, a text's
// units up to its terminator, a fixed-length value whole.
std::vector<std::uint8_t> RowOutcomesDefinedBytes(const std::vector<std::uint8_t>& bytes, SQLSMALLINT cType,
                                                  SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) {
        return {};
    }
    if (FixedLength(cType) || indicator == SQL_NO_TOTAL) {
        return bytes;
    }
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : (cType == SQL_C_WCHAR ? 2 : 0);
    const auto defined = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(indicator + terminator));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(defined));
}

// Column 1 bound as the case's C type and column 3 as CHAR[200], the whole
// result fetched one row at a time; the buffer is filled before each fetch, so
// that bytes the driver leaves alone count too.
std::vector<RowOutcome> FetchAll(Session& session, const ColumnCase& column) {
    std::vector<RowOutcome> rows;
    if (!session.Runs(std::string("SELECT ") + column.column + " AS value, id, txt FROM vxl_odbc_test ORDER BY id")) {
        ADD_FAILURE() << session.Error().message;
        return rows;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(column.length));
    SQLLEN indicator = 0;
    std::array<SQLCHAR, 200> text{};
    SQLLEN textIndicator = 0;
    const SQLHSTMT statement = session.Statement();
    // A driver may refuse a C type: the same on every road.
    if (const SQLRETURN bound = SQLBindCol(statement, 1, column.cType, bytes.data(), column.length, &indicator);
        !SQL_SUCCEEDED(bound)) {
        rows.push_back(RowOutcome{bound, session.Error().state, {}, 0, {}});
        return rows;
    }
    EXPECT_EQ(SQLBindCol(statement, 3, SQL_C_CHAR, text.data(), text.size(), &textIndicator), SQL_SUCCESS);
    for (;;) {
        std::memset(bytes.data(), Filler, bytes.size());
        text.fill(0);
        indicator = 0;
        RowOutcome row;
        row.result = SQLFetch(statement);
        if (row.result == SQL_NO_DATA || rows.size() > RowOutcomesResultRows) {
            break;
        }
        if (!SQL_SUCCEEDED(row.result)) {
            // The buffers of a failed row hold nothing ODBC defines.
            row.state = session.Error().state;
            rows.push_back(row);
            continue;
        }
        row.indicator = indicator;
        row.text = reinterpret_cast<const char*>(text.data());
        row.bytes = RowOutcomesDefinedBytes(bytes, column.cType, indicator);
        // psqlODBC leaves the indicator of a fixed-length value alone in process.
        if (FixedLength(column.cType) && indicator != SQL_NULL_DATA) {
            row.indicator = 0;
        }
        rows.push_back(row);
    }
    return rows;
}

class RowOutcomesRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        Session session(Source(), OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_odbc_test"));
        // Texts short enough that the server fetches their rows in rowsets.
        ASSERT_TRUE(session.Runs("CREATE TABLE vxl_odbc_test (id INTEGER, stamp TIMESTAMP, guid VARCHAR(40), "
                                 "txt VARCHAR(20))"));
        // SQLite keeps a stamp as its text, which its driver converts when fetched.
        const std::string stamp = "'2024-03-' || CAST(10 + i % 19 AS VARCHAR(2)) || ' 10:' || "
                                  "CAST(10 + i % 50 AS VARCHAR(2)) || ':30'";
        // Every hundredth guid from the 50th is no GUID.
        ASSERT_TRUE(session.Runs(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(RowOutcomesResultRows) + ") INSERT INTO vxl_odbc_test SELECT i, " +
            (IsPostgreSql() ? "CAST(" + stamp + " AS TIMESTAMP)" : stamp) +
            ", CASE WHEN i % 100 = 50 THEN 'x' ELSE 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd38' || CAST(1000 + i AS "
            "VARCHAR(4)) END, 'text of row ' || CAST(i AS VARCHAR(4)) FROM n"));
    }

    void TearDown() override {
        LeaveTheBridge();
        Session session(Source(), OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_odbc_test"));
    }
};

// Every C type the bridge may fetch in rowsets, from a column the driver
// converts to it: through the bridge each row holds what the same fetch holds
// in process, bytes the driver leaves alone included, and fails where it fails.
TEST_P(RowOutcomesRoadTest, EveryRowOfEveryCTypeArrivesAsInProcess) {
    const ColumnCase cases[] = {
        {"bit", SQL_C_BIT, 1, "id % 2"},
        {"tinyint", SQL_C_TINYINT, 1, "id % 100"},
        {"signed tinyint", SQL_C_STINYINT, 1, "id % 100"},
        {"unsigned tinyint", SQL_C_UTINYINT, 1, "id % 100"},
        {"short", SQL_C_SHORT, 2, "id % 100"},
        {"signed short", SQL_C_SSHORT, 2, "id % 100"},
        {"unsigned short", SQL_C_USHORT, 2, "id % 100"},
        {"long", SQL_C_LONG, 4, "id % 100"},
        {"signed long", SQL_C_SLONG, 4, "id % 100"},
        {"unsigned long", SQL_C_ULONG, 4, "id % 100"},
        {"float", SQL_C_FLOAT, 4, "id % 100"},
        {"signed bigint", SQL_C_SBIGINT, 8, "id % 100"},
        {"unsigned bigint", SQL_C_UBIGINT, 8, "id % 100"},
        {"double", SQL_C_DOUBLE, 8, "id % 100"},
        {"numeric", SQL_C_NUMERIC, sizeof(SQL_NUMERIC_STRUCT), "id % 100"},
        {"char", SQL_C_CHAR, 7, "id % 100"},
        {"wchar", SQL_C_WCHAR, 10, "id % 100"},
        {"binary", SQL_C_BINARY, 5, "txt"},
        {"date", SQL_C_DATE, sizeof(DATE_STRUCT), "stamp"},
        {"type date", SQL_C_TYPE_DATE, sizeof(DATE_STRUCT), "stamp"},
        {"time", SQL_C_TIME, sizeof(TIME_STRUCT), "stamp"},
        {"type time", SQL_C_TYPE_TIME, sizeof(TIME_STRUCT), "stamp"},
        {"timestamp", SQL_C_TIMESTAMP, sizeof(TIMESTAMP_STRUCT), "stamp"},
        {"type timestamp", SQL_C_TYPE_TIMESTAMP, sizeof(TIMESTAMP_STRUCT), "stamp"},
        // Rows 50, 150 and 250 hold no GUID: they fail alone where the driver fails them.
        {"guid", SQL_C_GUID, sizeof(SQLGUID), "guid"},
    };
    std::vector<std::vector<RowOutcome>> inProcess;
    {
        const auto session = InProcess();
        for (const ColumnCase& column : cases) {
            inProcess.push_back(FetchAll(*session, column));
        }
    }
    const auto session = ThroughTheBridge();
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].name);
        const std::vector<RowOutcome> bridged = FetchAll(*session, cases[index]);
        ASSERT_TRUE(inProcess[index].size() == RowOutcomesResultRows || inProcess[index].size() == 1);
        ASSERT_EQ(bridged.size(), inProcess[index].size());
        int wrong = 0;
        for (std::size_t row = 0; row < bridged.size() && wrong < 3; ++row) {
            if (!(bridged[row] == inProcess[index][row])) {
                ++wrong;
                ADD_FAILURE() << "row " << row + 1 << " through the bridge: " << bridged[row]
                              << "\nin process: " << inProcess[index][row];
            }
        }
    }
}

// A NULL into a column bound without length/indicator variable fails its row
// with 22002 as ODBC says, the buffer left as it was; the rows around it come
// whole, and the rest of the result goes on.
TEST_P(RowOutcomesRoadTest, ANullWithoutIndicatorFailsItsRowAlone) {
    const auto session = ThroughTheBridge();
    const SQLHSTMT statement = session->Statement();
    struct NullCase {
        const char* name;
        const char* column;
        SQLSMALLINT cType;
    };
    const NullCase cases[] = {
        {"number", "CASE WHEN id % 100 = 0 THEN NULL ELSE id END AS value", SQL_C_SLONG},
        {"text", "CASE WHEN id % 100 = 0 THEN NULL ELSE CAST(id AS VARCHAR(10)) END AS value", SQL_C_CHAR},
    };
    for (const NullCase& nullCase : cases) {
        SCOPED_TRACE(nullCase.name);
        ASSERT_TRUE(session->Runs(std::string("SELECT ") + nullCase.column + ", txt FROM vxl_odbc_test ORDER BY id"));
        std::array<SQLCHAR, 16> value{};
        std::array<SQLCHAR, 200> text{};
        SQLLEN textIndicator = 0;
        ASSERT_EQ(SQLBindCol(statement, 1, nullCase.cType, value.data(), value.size(), nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(statement, 2, SQL_C_CHAR, text.data(), text.size(), &textIndicator), SQL_SUCCESS);
        for (int id = 1; id <= RowOutcomesResultRows && !HasFailure(); ++id) {
            SCOPED_TRACE("row " + std::to_string(id));
            value.fill(Filler);
            const SQLRETURN fetched = SQLFetch(statement);
            if (id % 100 == 0) {
                ASSERT_EQ(fetched, SQL_ERROR);
                EXPECT_EQ(session->Error().state, "22002");
                EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](SQLCHAR byte) { return byte == Filler; }));
                continue;
            }
            ASSERT_EQ(fetched, SQL_SUCCESS) << session->Error().message;
            if (nullCase.cType == SQL_C_SLONG) {
                SQLINTEGER number = 0;
                std::memcpy(&number, value.data(), sizeof(number));
                EXPECT_EQ(number, id);
            } else {
                EXPECT_STREQ(reinterpret_cast<const char*>(value.data()), std::to_string(id).c_str());
            }
            EXPECT_EQ(reinterpret_cast<const char*>(text.data()), "text of row " + std::to_string(id));
        }
        EXPECT_EQ(SQLFetch(statement), SQL_NO_DATA);
    }
}

// The record that the bridge posts for a call it refuses itself: every field
// reads through SQLGetDiagField, narrow and wide, as the record reads through
// SQLGetDiagRec, with the header and origins a driver's record of that state has.
TEST_P(RowOutcomesRoadTest, EveryFieldOfARecordTheBridgePostsReads) {
    const auto session = ThroughTheBridge();
    const SQLHSTMT statement = session->Statement();
    struct RefusalCase {
        const char* name;
        const char* state;
        const char* origin;  // of class and subclass alike
    };
    const RefusalCase cases[] = {
        {"a column bound anew while rows fetched ahead remain", "S1000", "ODBC 3.0"},
        {"a NULL into a column bound without indicator", "22002", "ISO 9075"},
    };
    for (const RefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        const bool rebinds = std::string(refusal.state) == "S1000";
        ASSERT_TRUE(session->Runs(rebinds ? "SELECT id, txt FROM vxl_odbc_test ORDER BY id"
                                          : "SELECT CASE WHEN id = 2 THEN NULL ELSE id END AS value, txt FROM vxl_odbc_test "
                                            "ORDER BY id"));
        SQLINTEGER id = 0;
        std::array<SQLCHAR, 200> text{};
        SQLLEN textIndicator = 0;
        ASSERT_EQ(SQLBindCol(statement, 1, SQL_C_SLONG, &id, 0, nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLBindCol(statement, 2, SQL_C_CHAR, text.data(), text.size(), &textIndicator), SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(statement), SQL_SUCCESS);
        const SQLRETURN refused = rebinds ? SQLBindCol(statement, 2, SQL_C_SLONG, &id, 0, nullptr) : SQLFetch(statement);
        ASSERT_EQ(refused, SQL_ERROR);

        std::array<SQLCHAR, 6> recordState{};
        SQLINTEGER recordNative = -1;
        std::array<SQLCHAR, 512> recordMessage{};
        SQLSMALLINT recordLength = 0;
        ASSERT_EQ(SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, recordState.data(), &recordNative,
                                recordMessage.data(), recordMessage.size(), &recordLength),
                  SQL_SUCCESS);
        const std::string message = reinterpret_cast<const char*>(recordMessage.data());
        EXPECT_EQ(reinterpret_cast<const char*>(recordState.data()), std::string(refusal.state));

        struct TextField {
            SQLSMALLINT field;
            std::string expected;
        };
        const TextField texts[] = {
            {SQL_DIAG_SQLSTATE, refusal.state},       {SQL_DIAG_MESSAGE_TEXT, message},
            {SQL_DIAG_CLASS_ORIGIN, refusal.origin},  {SQL_DIAG_SUBCLASS_ORIGIN, refusal.origin},
            {SQL_DIAG_CONNECTION_NAME, ""},           {SQL_DIAG_SERVER_NAME, ""},
        };
        for (const TextField& field : texts) {
            SCOPED_TRACE("field " + std::to_string(field.field));
            std::array<SQLCHAR, 512> narrow{};
            SQLSMALLINT length = -1;
            EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, field.field, narrow.data(), narrow.size(), &length),
                      SQL_SUCCESS);
            EXPECT_EQ(reinterpret_cast<const char*>(narrow.data()), field.expected);
            EXPECT_EQ(length, static_cast<SQLSMALLINT>(field.expected.size()));
            std::array<SQLWCHAR, 512> wide{};
            length = -1;
            EXPECT_EQ(SQLGetDiagFieldW(SQL_HANDLE_STMT, statement, 1, field.field, wide.data(),
                                       static_cast<SQLSMALLINT>(sizeof(wide)), &length),
                      SQL_SUCCESS);
            EXPECT_EQ(std::string(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(field.expected.size())),
                      field.expected);
            EXPECT_EQ(wide[field.expected.size()], 0);
            EXPECT_EQ(length, static_cast<SQLSMALLINT>(field.expected.size() * sizeof(SQLWCHAR)));
        }
        // A message cut to fit the buffer is told with its whole length.
        std::array<SQLCHAR, 8> shortBuffer{};
        SQLSMALLINT length = -1;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, SQL_DIAG_MESSAGE_TEXT, shortBuffer.data(),
                                  shortBuffer.size(), &length),
                  SQL_SUCCESS_WITH_INFO);
        EXPECT_EQ(reinterpret_cast<const char*>(shortBuffer.data()), message.substr(0, shortBuffer.size() - 1));
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(message.size()));

        SQLINTEGER native = -1;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, SQL_DIAG_NATIVE, &native, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(native, recordNative);
        SQLINTEGER count = -1;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &count, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(count, 1);
        SQLRETURN returnCode = 0;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_RETURNCODE, &returnCode, 0, nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(returnCode, SQL_ERROR);
        SQLLEN rowNumber = 0;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, SQL_DIAG_ROW_NUMBER, &rowNumber, 0, nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(rowNumber, SQL_ROW_NUMBER_UNKNOWN);
        SQLINTEGER columnNumber = 0;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, SQL_DIAG_COLUMN_NUMBER, &columnNumber, 0, nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(columnNumber, SQL_COLUMN_NUMBER_UNKNOWN);
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, statement, 2, SQL_DIAG_SQLSTATE, recordState.data(),
                                  recordState.size(), &length),
                  SQL_NO_DATA);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RowOutcomesRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest
