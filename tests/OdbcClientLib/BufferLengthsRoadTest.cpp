// Every C type with every kind of buffer length, bound to columns and parameters, through both
// servers as in process: whatever length an application gives, the bridge writes nothing past its
// buffer and delivers what in process delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"
#include "DefinedBytes.h"
#include "GuardedBuffer.h"
#include "TestSeed.h"

namespace VxlTest {
namespace {

struct CType {
    const char* name;
    SQLSMALLINT cType;
    std::size_t size;  // of a fixed-size type's value, else 0
};

const CType CTypes[] = {
    {"char", SQL_C_CHAR, 0},
    {"wchar", SQL_C_WCHAR, 0},
    {"binary", SQL_C_BINARY, 0},
    {"default", SQL_C_DEFAULT, 0},
    {"bit", SQL_C_BIT, 1},
    {"tinyint", SQL_C_TINYINT, 1},
    {"stinyint", SQL_C_STINYINT, 1},
    {"utinyint", SQL_C_UTINYINT, 1},
    {"short", SQL_C_SHORT, 2},
    {"sshort", SQL_C_SSHORT, 2},
    {"ushort", SQL_C_USHORT, 2},
    {"long", SQL_C_LONG, 4},
    {"slong", SQL_C_SLONG, 4},
    {"ulong", SQL_C_ULONG, 4},
    {"float", SQL_C_FLOAT, 4},
    {"double", SQL_C_DOUBLE, 8},
    {"sbigint", SQL_C_SBIGINT, 8},
    {"ubigint", SQL_C_UBIGINT, 8},
    {"numeric", SQL_C_NUMERIC, sizeof(SQL_NUMERIC_STRUCT)},
    {"date", SQL_C_DATE, sizeof(DATE_STRUCT)},
    {"type date", SQL_C_TYPE_DATE, sizeof(DATE_STRUCT)},
    {"time", SQL_C_TIME, sizeof(TIME_STRUCT)},
    {"type time", SQL_C_TYPE_TIME, sizeof(TIME_STRUCT)},
    {"timestamp", SQL_C_TIMESTAMP, sizeof(TIMESTAMP_STRUCT)},
    {"type timestamp", SQL_C_TYPE_TIMESTAMP, sizeof(TIMESTAMP_STRUCT)},
    {"guid", SQL_C_GUID, sizeof(SQLGUID)},
    {"interval year", SQL_C_INTERVAL_YEAR, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval month", SQL_C_INTERVAL_MONTH, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval day", SQL_C_INTERVAL_DAY, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval hour", SQL_C_INTERVAL_HOUR, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval minute", SQL_C_INTERVAL_MINUTE, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval second", SQL_C_INTERVAL_SECOND, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval year to month", SQL_C_INTERVAL_YEAR_TO_MONTH, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval day to hour", SQL_C_INTERVAL_DAY_TO_HOUR, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval day to minute", SQL_C_INTERVAL_DAY_TO_MINUTE, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval day to second", SQL_C_INTERVAL_DAY_TO_SECOND, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval hour to minute", SQL_C_INTERVAL_HOUR_TO_MINUTE, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval hour to second", SQL_C_INTERVAL_HOUR_TO_SECOND, sizeof(SQL_INTERVAL_STRUCT)},
    {"interval minute to second", SQL_C_INTERVAL_MINUTE_TO_SECOND, sizeof(SQL_INTERVAL_STRUCT)},
};

// The application's buffer for a binding: a fixed-size type's value whatever
// the length (ODBC ignores it), for SQL_C_DEFAULT the largest of them, else the length.
std::size_t ApplicationBufferSize(const CType& type, SQLLEN length) {
    const auto asked = static_cast<std::size_t>(std::max<SQLLEN>(length, 0));
    if (type.cType == SQL_C_DEFAULT) {
        return std::max(asked, sizeof(SQL_INTERVAL_STRUCT));
    }
    return std::max(asked, type.size);
}

// Buffer lengths of every kind: none, one byte, odd, shorter than the value, exact.
std::vector<SQLLEN> BufferLengths(const CType& type) {
    if (type.size != 0) {
        return {0, 1, 7, static_cast<SQLLEN>(type.size) - 1, static_cast<SQLLEN>(type.size)};
    }
    const SQLLEN whole = type.cType == SQL_C_WCHAR ? 2 * 48 : 48;
    return {0, 1, 7, 4, whole};
}

struct Column {
    const char* name;
    const char* sqlite;
    const char* postgreSql;  // nullptr: not on PostgreSQL
};

const Column TableColumnsOfEveryType[] = {
    {"i", "INTEGER", "INTEGER"},
    {"d", "DOUBLE PRECISION", "DOUBLE PRECISION"},
    {"n", "NUMERIC(12,3)", "NUMERIC(12,3)"},
    {"t", "VARCHAR(40)", "VARCHAR(40)"},
    {"dt", "DATE", "DATE"},
    {"ts", "TIMESTAMP", "TIMESTAMP"},
    {"iv", nullptr, "INTERVAL"},
    {"b", "BIGINT", "BIGINT"},
    {"bl", "BLOB", "BYTEA"},
};

// Bytes of up to 20, as hexadecimal digits; 0xA5 comes often.
std::string SeededHexBytes(std::mt19937& random) {
    const auto below = [&](int most) { return std::uniform_int_distribution<int>(0, most - 1)(random); };
    std::string hex;
    for (int count = below(21); count > 0; --count) {
        const int byte = below(3) == 0 ? 0xA5 : below(256);
        hex += "0123456789abcdef"[byte / 16];
        hex += "0123456789abcdef"[byte % 16];
    }
    return hex;
}

// The rows of the table, from the seed: numbers in and out of the small
// integer types' ranges, texts of numbers, dates, GUIDs and words, bytes, and NULLs.
std::vector<std::string> SeededRows(std::mt19937& random, bool postgreSql) {
    const auto below = [&](int most) { return std::uniform_int_distribution<int>(0, most - 1)(random); };
    std::vector<std::string> rows;
    for (int id = 1; id <= 8; ++id) {
        const int number = below(601) - 300;
        const std::string date = "2020-0" + std::to_string(1 + below(9)) + "-1" + std::to_string(below(10));
        const std::string time = std::to_string(10 + below(14)) + ":" + std::to_string(10 + below(50)) + ":3" +
                                 std::to_string(below(10));
        std::string text;
        switch (below(4)) {
        case 0:
            text = std::to_string(number);
            break;
        case 1:
            text = date;
            break;
        case 2:
            text = "a0eebc99-9c0b-4ef8-bb6d-6bb9bd38" + std::to_string(1000 + below(9000));
            break;
        default:
            text = std::string(static_cast<std::size_t>(below(31)), static_cast<char>('a' + below(26)));
        }
        std::ostringstream row;
        row << id << ", " << number << ", " << number / 8.0 << ", " << number * 7 << "." << below(1000) << ", '" << text
            << "', '" << date << "', '" << date << " " << time << "'";
        if (postgreSql) {
            row << ", '" << (below(2) == 0 ? std::to_string(below(30)) + " years " + std::to_string(below(12)) + " mons"
                                           : std::to_string(below(40)) + " days " + time)
                << "'";
        }
        const std::string bytes = SeededHexBytes(random);
        row << ", " << number * 1000003 << ", " << (postgreSql ? "decode('" + bytes + "', 'hex')" : "X'" + bytes + "'");
        rows.push_back(row.str());
    }
    rows.push_back(postgreSql ? "9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"
                              : "9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    return rows;
}

// One binding of one column: each row's outcome, and whether the driver wrote
// past the application's buffer in any of them.
struct BindingOutcome {
    std::vector<CallOutcome> rows;
    bool overran = false;
};

// The bytes of a fetched value that ODBC defines: every byte of the buffer,
// but for these, which ODBC leaves undefined: the whole buffer of a NULL; the
// bytes after a whole text's terminator (SQLite3 ODBC clears them); the odd
// last byte of a wide text's buffer; for a binary or SQL_C_DEFAULT value those
// DefinedValueBytes leaves out, by the driver's answers and the SQL type it
// describes the column or parameter with.
std::vector<std::uint8_t> BufferLengthsDefinedBytes(const GuardedBuffer& buffer, std::size_t size, SQLSMALLINT cType,
                                                    SQLSMALLINT sqlType, SQLLEN length, const ValueAnswer& answer) {
    const SQLLEN indicator = answer.indicator;
    if (indicator == SQL_NULL_DATA) {
        return {};
    }
    if (Orlevant::MeasuresDriverWrites(cType)) {
        return buffer.Region(std::min(size, DefinedValueBytes(cType, sqlType, length, answer)));
    }
    if (cType != SQL_C_CHAR && cType != SQL_C_WCHAR) {
        return buffer.Region(size);
    }
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 2;
    if (indicator >= 0 && static_cast<std::size_t>(indicator) + terminator <= size) {
        return buffer.Region(static_cast<std::size_t>(indicator) + terminator);
    }
    return buffer.Region(cType == SQL_C_CHAR ? size : size / 2 * 2);
}

// The same fetch, but for a fixed-size value's indicator that the driver leaves
// alone or sets to 0 in process (psqlODBC's numerics and intervals), which the
// bridge sets to the value's size, as ODBC defines it.
bool SameRows(const std::vector<CallOutcome>& bridged, std::vector<CallOutcome> inProcess, const CType& type,
              bool sqlite) {
    // An empty text in a wide buffer of 1 byte: the bridge gives the SQLite
    // driver room for its terminator (its i386 build corrupts its heap on 1
    // byte), and it then tells no cut.
    if (type.cType == SQL_C_WCHAR && sqlite) {
        for (std::size_t row = 0; row < inProcess.size() && row < bridged.size(); ++row) {
            if (inProcess[row].length == 0 && inProcess[row].result == SQL_SUCCESS_WITH_INFO &&
                bridged[row].result == SQL_SUCCESS && bridged[row].length == 0 && bridged[row].bytes.empty()) {
                inProcess[row] = bridged[row];
            }
        }
    }
    if (type.size != 0) {
        for (std::size_t row = 0; row < inProcess.size() && row < bridged.size(); ++row) {
            if ((inProcess[row].length == UntouchedLength || inProcess[row].length == 0) &&
                bridged[row].length == static_cast<SQLLEN>(type.size)) {
                inProcess[row].length = bridged[row].length;
            }
        }
    }
    return bridged == inProcess;
}

BindingOutcome FetchColumn(RoadSession& session, const Column& column, const CType& type, SQLLEN length) {
    BindingOutcome outcome;
    if (!session.Runs(std::string("SELECT ") + column.name + " FROM vxl_length_test ORDER BY id")) {
        ADD_FAILURE() << session.Error().message;
        return outcome;
    }
    const std::size_t size = ApplicationBufferSize(type, length);
    GuardedBuffer buffer(size);
    buffer.Refill();
    SQLLEN indicator = 0;
    const SQLHSTMT statement = session.Statement();
    const SQLSMALLINT sqlType = DescribedType(statement, 1);
    const SQLRETURN bound = SQLBindCol(statement, 1, type.cType, buffer.Data(), length, &indicator);
    if (!SQL_SUCCEEDED(bound)) {
        outcome.rows.push_back(CallOutcome{bound, session.Error().state, 0, {}, buffer.GuardsKept()});
        return outcome;
    }
    for (int row = 0; row < 12; ++row) {
        buffer.Refill();
        indicator = UntouchedLength;
        CallOutcome fetched;
        fetched.result = SQLFetch(statement);
        if (fetched.result == SQL_NO_DATA) {
            break;
        }
        fetched.guardsKept = buffer.GuardsKept();
        outcome.overran = outcome.overran || !fetched.guardsKept;
        if (fetched.result != SQL_SUCCESS) {
            fetched.state = session.Error().state;
        }
        if (SQL_SUCCEEDED(fetched.result)) {
            fetched.bytes = BufferLengthsDefinedBytes(buffer, size, type.cType, sqlType, length,
                                                      ValueAnswer{fetched.result, indicator});
            fetched.length = indicator;
        }
        outcome.rows.push_back(fetched);
    }
    return outcome;
}

class BufferLengthsRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        CheckTheI386ServersHeap();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_length_test"));
        std::string create = "CREATE TABLE vxl_length_test (id INTEGER";
        for (const Column& column : TableColumnsOfEveryType) {
            const char* type = IsPostgreSql() ? column.postgreSql : column.sqlite;
            if (type != nullptr) {
                create += std::string(", ") + column.name + " " + type;
            }
        }
        ASSERT_TRUE(session.Runs(create + ")"));
        std::mt19937 random(TestSeed());
        for (const std::string& row : SeededRows(random, IsPostgreSql())) {
            ASSERT_TRUE(session.Runs("INSERT INTO vxl_length_test VALUES (" + row + ")"));
        }
    }

    void TearDown() override {
        LeaveTheBridge();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_length_test"));
    }

    std::vector<const Column*> TableColumns() const {
        std::vector<const Column*> columns;
        for (const Column& column : TableColumnsOfEveryType) {
            if ((IsPostgreSql() ? column.postgreSql : column.sqlite) != nullptr) {
                columns.push_back(&column);
            }
        }
        return columns;
    }
};

// The same return codes, SQLSTATEs and indicators, whatever the bytes: where the
// driver writes past the application's buffer in process (SQLite3 ODBC's wide
// terminator in a buffer of 1 byte), its bytes are no reference, its answer is.
bool SameAnswers(std::vector<CallOutcome> bridged, std::vector<CallOutcome> inProcess, const CType& type,
                 bool sqlite) {
    for (auto* rows : {&bridged, &inProcess}) {
        for (CallOutcome& row : *rows) {
            row.bytes.clear();
            row.guardsKept = true;
        }
    }
    return SameRows(bridged, inProcess, type, sqlite);
}

// Every C type, fixed-size ones with lengths that ODBC ignores (0 among them),
// from every column type: each row through the bridge is what the same fetch
// gives in process, or, where the driver writes past the application's buffer
// in process, the same answer without a write past it.
TEST_P(BufferLengthsRoadTest, EveryCTypeWithEveryBufferLengthArrivesAsInProcessAndWithinItsBuffer) {
    struct Case {
        const Column* column;
        const CType* type;
        SQLLEN length;
    };
    std::vector<Case> cases;
    for (const Column* column : TableColumns()) {
        for (const CType& type : CTypes) {
            for (const SQLLEN length : BufferLengths(type)) {
                cases.push_back({column, &type, length});
            }
        }
    }
    std::vector<BindingOutcome> inProcess;
    {
        const auto session = InProcess();
        for (const Case& c : cases) {
            inProcess.push_back(FetchColumn(*session, *c.column, *c.type, c.length));
        }
    }
    const auto session = ThroughTheBridge();
    int wrong = 0;
    for (std::size_t index = 0; index < cases.size() && wrong < 20; ++index) {
        const Case& c = cases[index];
        const BindingOutcome bridged = FetchColumn(*session, *c.column, *c.type, c.length);
        const std::string name = std::string(c.column->name) + " as " + c.type->name + " with length " +
                                 std::to_string(c.length);
        for (std::size_t row = 0; row < bridged.rows.size(); ++row) {
            if (!bridged.rows[row].guardsKept) {
                ++wrong;
                ADD_FAILURE() << name << ", row " << row + 1 << ": the bridge wrote past the buffer: "
                              << bridged.rows[row];
            }
        }
        if (SameRows(bridged.rows, inProcess[index].rows, *c.type, !IsPostgreSql()) ||
            (inProcess[index].overran && SameAnswers(bridged.rows, inProcess[index].rows, *c.type, !IsPostgreSql()))) {
            continue;
        }
        ++wrong;
        std::ostringstream rows;
        for (std::size_t row = 0; row < std::max(bridged.rows.size(), inProcess[index].rows.size()); ++row) {
            rows << "\nrow " << row + 1 << " through the bridge: ";
            if (row < bridged.rows.size()) {
                rows << bridged.rows[row];
            }
            rows << "\n      in process:          ";
            if (row < inProcess[index].rows.size()) {
                rows << inProcess[index].rows[row];
            }
        }
        ADD_FAILURE() << name << rows.str();
    }
}

// The SQL type, size and digits of a column of the table, and the first row's
// value in a C type (exact buffer length); no value when that row's fetch fails.
struct ParameterSource {
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    std::vector<std::uint8_t> value;
};

std::optional<ParameterSource> FirstValue(RoadSession& session, const Column& column, const CType& type) {
    if (!session.Runs(std::string("SELECT ") + column.name + " FROM vxl_length_test ORDER BY id")) {
        return std::nullopt;
    }
    ParameterSource source;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(session.Statement(), 1, nullptr, 0, nullptr, &source.sqlType, &source.size,
                                      &source.digits, &nullable))) {
        return std::nullopt;
    }
    const SQLLEN length = BufferLengths(type).back();
    source.value.assign(ApplicationBufferSize(type, length), 0);
    SQLLEN indicator = 0;
    if (SQLBindCol(session.Statement(), 1, type.cType, source.value.data(), length, &indicator) != SQL_SUCCESS ||
        SQLFetch(session.Statement()) != SQL_SUCCESS || indicator == SQL_NULL_DATA) {
        return std::nullopt;
    }
    if (type.size == 0 && type.cType != SQL_C_DEFAULT) {
        source.value.resize(static_cast<std::size_t>(indicator));
    }
    return source;
}

// The length/indicator classes of an input value: its length, SQL_NTS (which a
// value of fixed size ignores), SQL_NULL_DATA, and a value left for data at
// execution, with or without its length.
enum class IndicatorClass { Length, Nts, NullData, DataAtExec, LengthDataAtExec };

SQLLEN IndicatorOf(IndicatorClass indicatorClass, const CType& type, std::size_t valueSize) {
    switch (indicatorClass) {
    case IndicatorClass::Nts:
        return SQL_NTS;
    case IndicatorClass::NullData:
        return SQL_NULL_DATA;
    case IndicatorClass::DataAtExec:
        return SQL_DATA_AT_EXEC;
    case IndicatorClass::LengthDataAtExec:
        return SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(valueSize));
    case IndicatorClass::Length:
        break;
    }
    // ODBC reads a fixed-size value whole whatever the length says.
    return type.size != 0 ? 0 : static_cast<SQLLEN>(valueSize);
}

// SQL_NTS with the value of a C type: psqlODBC 13.02 crashes in process on
// SQL_NTS with a structure (a date, time, timestamp, numeric, GUID or
// interval); numbers, texts and bytes (ended by a NUL here) take it.
bool TakesNtsInProcess(const CType& type) {
    return type.size <= sizeof(SQLBIGINT) && type.cType != SQL_C_DATE &&
           type.cType != SQL_C_TYPE_DATE && type.cType != SQL_C_TIME && type.cType != SQL_C_TYPE_TIME;
}

// Executes a statement that reads the parameter back as text, the parameter
// bound with the C type and buffer length and the value, ended by a NUL of
// either width, in a guarded buffer.
CallOutcome ReadParameterBack(RoadSession& session, const CType& type, const ParameterSource& source, SQLLEN length,
                              IndicatorClass indicatorClass) {
    CallOutcome outcome;
    SQLFreeStmt(session.Statement(), SQL_CLOSE);
    SQLFreeStmt(session.Statement(), SQL_UNBIND);
    SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
    GuardedBuffer value(source.value.size() + sizeof(SQLWCHAR));
    value.Refill();
    std::copy(source.value.begin(), source.value.end(), static_cast<std::uint8_t*>(value.Data()));
    std::memset(static_cast<std::uint8_t*>(value.Data()) + source.value.size(), 0, sizeof(SQLWCHAR));
    SQLLEN indicator = IndicatorOf(indicatorClass, type, source.value.size());
    const SQLRETURN bound = SQLBindParameter(session.Statement(), 1, SQL_PARAM_INPUT, type.cType, source.sqlType,
                                             source.size, source.digits, value.Data(), length, &indicator);
    outcome.result = bound;
    if (SQL_SUCCEEDED(bound)) {
        SQLCHAR sql[] = "SELECT CAST(? AS VARCHAR(80))";
        outcome.result = SQLExecDirect(session.Statement(), sql, SQL_NTS);
    }
    if (SQL_SUCCEEDED(outcome.result)) {
        std::array<SQLCHAR, 128> text{};
        SQLLEN textLength = 0;
        SQLBindCol(session.Statement(), 1, SQL_C_CHAR, text.data(), text.size(), &textLength);
        outcome.result = SQLFetch(session.Statement());
        outcome.length = textLength;
        outcome.bytes.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::strlen(
                                                              reinterpret_cast<const char*>(text.data()))));
    }
    if (!SQL_SUCCEEDED(outcome.result)) {
        outcome.state = session.Error().state;
    }
    outcome.guardsKept = value.GuardsKept();
    SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
    return outcome;
}

// An input parameter of every C type, with buffer lengths of every class (0
// and -1 among them, which ODBC ignores for a fixed-size type) and every
// length/indicator class, SQL_C_DEFAULT with the parameter's SQL type: the
// statement reads through the bridge the value it reads in process.
TEST_P(BufferLengthsRoadTest, ParametersOfEveryCTypeWithEveryBufferLengthArriveAsInProcess) {
    struct Case {
        const Column* column;
        const CType* type;
        ParameterSource source;
        SQLLEN length;
        IndicatorClass indicatorClass;
    };
    std::vector<Case> cases;
    std::vector<CallOutcome> inProcess;
    {
        const auto session = InProcess();
        for (const Column* column : TableColumns()) {
            for (const CType& type : CTypes) {
                const std::optional<ParameterSource> source = FirstValue(*session, *column, type);
                if (!source) {
                    continue;
                }
                const std::vector<SQLLEN> lengths = BufferLengths(type);
                for (const SQLLEN length : {lengths.front(), lengths[1], lengths.back(), SQLLEN{-1}}) {
                    for (const IndicatorClass indicatorClass :
                         {IndicatorClass::Length, IndicatorClass::Nts, IndicatorClass::NullData}) {
                        if (indicatorClass == IndicatorClass::Nts && !TakesNtsInProcess(type)) {
                            continue;
                        }
                        cases.push_back({column, &type, *source, length, indicatorClass});
                        inProcess.push_back(ReadParameterBack(*session, type, *source, length, indicatorClass));
                    }
                }
            }
        }
    }
    const auto session = ThroughTheBridge();
    int wrong = 0;
    for (std::size_t index = 0; index < cases.size() && wrong < 20; ++index) {
        const Case& c = cases[index];
        const CallOutcome bridged = ReadParameterBack(*session, *c.type, c.source, c.length, c.indicatorClass);
        if (!(bridged == inProcess[index])) {
            ++wrong;
            ADD_FAILURE() << c.column->name << " as " << c.type->name << " with length " << c.length
                          << " and indicator class " << static_cast<int>(c.indicatorClass)
                          << " through the bridge: " << bridged << "\nin process: " << inProcess[index];
        }
    }
}

// A parameter left for data at execution: in process the execution asks for
// its data (SQL_NEED_DATA); the bridge carries no SQLParamData or SQLPutData,
// so it refuses the execution as a function the driver lacks, reads nothing of
// the value, and the statement runs on with the value bound whole, as in
// process once the wait for data is cancelled.
TEST_P(BufferLengthsRoadTest, AParameterLeftForDataAtExecutionIsRefusedAndTheStatementRunsOn) {
    struct Case {
        const Column* column;
        const CType* type;
        ParameterSource source;
        IndicatorClass indicatorClass;
    };
    const auto leftThenWhole = [](RoadSession& session, const Case& c) {
        const CallOutcome left = ReadParameterBack(session, *c.type, c.source, SQLLEN{0}, c.indicatorClass);
        EXPECT_TRUE(SQL_SUCCEEDED(SQLCancel(session.Statement())));
        return std::make_pair(left, ReadParameterBack(session, *c.type, c.source, SQLLEN{0}, IndicatorClass::Length));
    };
    std::vector<Case> cases;
    std::vector<std::pair<CallOutcome, CallOutcome>> inProcess;
    {
        const auto session = InProcess();
        for (const Column* column : TableColumns()) {
            for (const CType& type : CTypes) {
                if (type.cType != SQL_C_CHAR && type.cType != SQL_C_WCHAR && type.cType != SQL_C_BINARY &&
                    type.cType != SQL_C_SLONG && type.cType != SQL_C_DOUBLE) {
                    continue;
                }
                const std::optional<ParameterSource> source = FirstValue(*session, *column, type);
                if (!source) {
                    continue;
                }
                for (const IndicatorClass indicatorClass :
                     {IndicatorClass::DataAtExec, IndicatorClass::LengthDataAtExec}) {
                    cases.push_back({column, &type, *source, indicatorClass});
                    inProcess.push_back(leftThenWhole(*session, cases.back()));
                    EXPECT_EQ(inProcess.back().first.result, SQL_NEED_DATA) << column->name << " as " << type.name;
                }
            }
        }
    }
    ASSERT_FALSE(cases.empty());
    const auto session = ThroughTheBridge();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        const auto [left, whole] = leftThenWhole(*session, c);
        const std::string name = std::string(c.column->name) + " as " + c.type->name + " with indicator class " +
                                 std::to_string(static_cast<int>(c.indicatorClass));
        EXPECT_EQ(left.result, SQL_ERROR) << name;
        EXPECT_EQ(left.state, "S1C00") << name;
        EXPECT_TRUE(left.guardsKept) << name;
        EXPECT_EQ(whole, inProcess[index].second) << name;
    }
}

// An output parameter of every C type and buffer length class, of several SQL
// types: the bridge writes into the application's buffer, its indicator and
// return code what the driver writes in process; for SQL_C_DEFAULT what the
// driver makes of it.
TEST_P(BufferLengthsRoadTest, OutputParametersOfEveryCTypeArriveAsInProcess) {
    struct Call {
        SQLSMALLINT sqlType;
        const char* sql;
    };
    const Call calls[] = {
        {SQL_BIT, "{? = call booleq(true, true)}"},
        {SQL_INTEGER, "{? = call abs(-42)}"},
        // Within 32 bits: psqlODBC's i386 build converts through a 32-bit long.
        {SQL_BIGINT, "{? = call abs(CAST(-2100000000 AS BIGINT))}"},
        {SQL_VARCHAR, "{? = call upper('hello')}"},
    };
    struct Case {
        const Call* call;
        const CType* type;
        SQLLEN length;
    };
    std::vector<Case> cases;
    for (const Call& call : calls) {
        for (const CType& type : CTypes) {
            for (const SQLLEN length : BufferLengths(type)) {
                cases.push_back({&call, &type, length});
            }
        }
    }
    const auto runAll = [&](RoadSession& session) {
        std::vector<CallOutcome> outcomes;
        for (const Case& c : cases) {
            SQLFreeStmt(session.Statement(), SQL_CLOSE);
            SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
            const std::size_t size = ApplicationBufferSize(*c.type, c.length);
            GuardedBuffer buffer(size);
            buffer.Refill();
            // SQLite3 ODBC reads an output parameter's buffer as input, as many bytes as
            // its indicator says: none.
            SQLLEN indicator = 0;
            CallOutcome outcome;
            outcome.result = SQLBindParameter(session.Statement(), 1, SQL_PARAM_OUTPUT, c.type->cType, c.call->sqlType,
                                              20, 0, buffer.Data(), c.length, &indicator);
            if (SQL_SUCCEEDED(outcome.result)) {
                SQLCHAR* sql = reinterpret_cast<SQLCHAR*>(const_cast<char*>(c.call->sql));
                outcome.result = SQLExecDirect(session.Statement(), sql, SQL_NTS);
            }
            if (outcome.result != SQL_SUCCESS) {
                outcome.state = session.Error().state;
            }
            if (SQL_SUCCEEDED(outcome.result)) {
                outcome.length = indicator;
                outcome.bytes = BufferLengthsDefinedBytes(buffer, size, c.type->cType, c.call->sqlType, c.length,
                                                          ValueAnswer{outcome.result, indicator});
            }
            outcome.guardsKept = buffer.GuardsKept();
            outcomes.push_back(outcome);
        }
        SQLFreeStmt(session.Statement(), SQL_CLOSE);
        SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(runAll);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        EXPECT_TRUE(bridged[index].guardsKept) << c.call->sql << " as " << c.type->name << ": " << bridged[index];
        if (inProcess[index].guardsKept && !SameRows({bridged[index]}, {inProcess[index]}, *c.type, !IsPostgreSql())) {
            ADD_FAILURE() << c.call->sql << " as " << c.type->name << " with length " << c.length
                          << "\nthrough the bridge: " << bridged[index] << "\nin process:         " << inProcess[index];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BufferLengthsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest
