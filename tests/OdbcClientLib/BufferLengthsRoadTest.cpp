// Every C type with every kind of buffer length, the texts of diagnostics and an application's bad
// lengths and pointers, through both servers as in process: whatever length an application gives,
// the bridge writes nothing past its buffer, delivers what in process delivers and never ends the
// program.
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
#include "TestSeed.h"

namespace VxlTest {
namespace {

// Wider than any write around a buffer seen in process (unixODBC's SQLGetDiagField
// of SQLite's records writes hundreds of bytes around one of length 0 or -1).
constexpr std::size_t GuardBytes = 4096;
constexpr std::uint8_t Fill = 0xA5;
// Preset before each call; no driver leaves a length at this.
constexpr SQLLEN UntouchedLength = 7777;

// An application's buffer between guard bytes that no driver and no bridge may write.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t size) : bytes_(size + 2 * GuardBytes) {}
    void Refill() { std::fill(bytes_.begin(), bytes_.end(), Fill); }
    SQLPOINTER Data() { return bytes_.data() + GuardBytes; }
    std::vector<std::uint8_t> Region(std::size_t most) const {
        const std::size_t size = std::min(most, bytes_.size() - 2 * GuardBytes);
        return {bytes_.begin() + GuardBytes, bytes_.begin() + static_cast<std::ptrdiff_t>(GuardBytes + size)};
    }
    bool GuardsKept() const {
        const auto kept = [](auto first, auto last) { return std::all_of(first, last, [](auto b) { return b == Fill; }); };
        return kept(bytes_.begin(), bytes_.begin() + GuardBytes) && kept(bytes_.end() - GuardBytes, bytes_.end());
    }

private:
    std::vector<std::uint8_t> bytes_;
};

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

// What one call left in the application's buffers.
struct CallOutcome {
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    SQLLEN length = 0;
    std::vector<std::uint8_t> bytes;
    bool guardsKept = true;

    bool operator==(const CallOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CallOutcome& call) {
    return out << "result " << call.result << " " << call.state << " length " << call.length << " bytes "
               << Hex(call.bytes) << (call.guardsKept ? "" : " WROTE PAST THE BUFFER");
}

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
    bool text;               // its default C type is SQL_C_CHAR
};

const Column Columns[] = {
    {"i", "INTEGER", "INTEGER", false},
    {"d", "DOUBLE PRECISION", "DOUBLE PRECISION", false},
    {"n", "NUMERIC(12,3)", "NUMERIC(12,3)", true},
    {"t", "VARCHAR(40)", "VARCHAR(40)", true},
    {"dt", "DATE", "DATE", false},
    {"ts", "TIMESTAMP", "TIMESTAMP", false},
    {"iv", nullptr, "INTERVAL", false},
};

// The rows of the table, from the seed: numbers in and out of the small
// integer types' ranges, texts of numbers, dates, GUIDs and words, and NULLs.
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
        rows.push_back(row.str());
    }
    rows.push_back(postgreSql ? "9, NULL, NULL, NULL, NULL, NULL, NULL, NULL" : "9, NULL, NULL, NULL, NULL, NULL, NULL");
    return rows;
}

// One binding of one column: each row's outcome, and whether the driver wrote
// past the application's buffer in any of them.
struct BindingOutcome {
    std::vector<CallOutcome> rows;
    bool overran = false;
};

// The bytes of a fetched value that ODBC defines: a text's whole characters and
// terminator (those that fit, when it is cut), binary bytes that were not cut
// (psqlODBC writes none of a cut value), a fixed-size value's whole buffer.
std::vector<std::uint8_t> DefinedBytes(const GuardedBuffer& buffer, std::size_t size, SQLSMALLINT valueType,
                                       SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) {
        return {};
    }
    if (valueType != SQL_C_CHAR && valueType != SQL_C_WCHAR && valueType != SQL_C_BINARY) {
        return buffer.Region(size);
    }
    const std::size_t terminator = valueType == SQL_C_CHAR ? 1 : (valueType == SQL_C_WCHAR ? 2 : 0);
    const bool whole = indicator >= 0 && static_cast<std::size_t>(indicator) + terminator <= size;
    if (whole) {
        return buffer.Region(static_cast<std::size_t>(indicator) + terminator);
    }
    switch (valueType) {
    case SQL_C_CHAR:
        return buffer.Region(size);
    case SQL_C_WCHAR:
        return buffer.Region(size / 2 * 2);
    default:
        return {};
    }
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
    const SQLRETURN bound = SQLBindCol(statement, 1, type.cType, buffer.Data(), length, &indicator);
    if (!SQL_SUCCEEDED(bound)) {
        outcome.rows.push_back(CallOutcome{bound, session.Error().state, 0, {}, buffer.GuardsKept()});
        return outcome;
    }
    // SQL_C_DEFAULT stands for SQL_C_CHAR with a text column; a value of fixed size otherwise.
    const SQLSMALLINT valueType = type.cType == SQL_C_DEFAULT && column.text ? SQL_C_CHAR : type.cType;
    const bool fixedSize = valueType != SQL_C_CHAR && valueType != SQL_C_WCHAR && valueType != SQL_C_BINARY;
    for (int row = 0; row < 12; ++row) {
        buffer.Refill();
        indicator = 0;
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
            fetched.bytes = DefinedBytes(buffer, size, valueType, indicator);
            // A driver may leave a fixed-size value's indicator alone (psqlODBC
            // in process); the bridge then tells the value's size.
            fetched.length = fixedSize && indicator != SQL_NULL_DATA ? 0 : indicator;
        }
        outcome.rows.push_back(fetched);
    }
    return outcome;
}

class BufferLengthsRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        // The i386 server, started by this process's first "32" call, checks its
        // heap as glibc can (MALLOC_CHECK_ takes the debugging malloc since 2.34);
        // under qemu's user mode the preload is the emulated program's alone.
        if (std::get<1>(GetParam()) == Road::I386Server) {
            ::setenv("MALLOC_CHECK_", "3", 1);
            ::setenv("QEMU_SET_ENV", "LD_PRELOAD=/usr/lib/i386-linux-gnu/libc_malloc_debug.so.0", 1);
        }
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_length_test"));
        std::string create = "CREATE TABLE vxl_length_test (id INTEGER";
        for (const Column& column : Columns) {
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
        for (const Column& column : Columns) {
            if ((IsPostgreSql() ? column.postgreSql : column.sqlite) != nullptr) {
                columns.push_back(&column);
            }
        }
        return columns;
    }
};

// Every C type, fixed-size ones with lengths that ODBC ignores (0 among them),
// from every column type: each row through the bridge is what the same fetch
// gives in process, or, where the driver writes past the application's buffer
// in process, anything but a write past it.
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
        if (inProcess[index].overran || bridged.rows == inProcess[index].rows) {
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

// Executes a statement that reads the parameter back as text, the parameter
// bound with the C type and buffer length and the value in a guarded buffer.
CallOutcome ReadParameterBack(RoadSession& session, const CType& type, const ParameterSource& source, SQLLEN length) {
    CallOutcome outcome;
    SQLFreeStmt(session.Statement(), SQL_CLOSE);
    SQLFreeStmt(session.Statement(), SQL_UNBIND);
    SQLFreeStmt(session.Statement(), SQL_RESET_PARAMS);
    GuardedBuffer value(source.value.size());
    value.Refill();
    std::memcpy(value.Data(), source.value.data(), source.value.size());
    // ODBC reads a fixed-size value whole whatever the length says.
    SQLLEN indicator = type.size != 0 ? 0 : static_cast<SQLLEN>(source.value.size());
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

// An input parameter of every C type, fixed-size ones with buffer lengths that
// ODBC ignores (0 among them), SQL_C_DEFAULT with the parameter's SQL type:
// the statement reads through the bridge the value it reads in process.
TEST_P(BufferLengthsRoadTest, ParametersOfEveryCTypeWithEveryBufferLengthArriveAsInProcess) {
    struct Case {
        const Column* column;
        const CType* type;
        ParameterSource source;
        SQLLEN length;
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
                for (const SQLLEN length : {lengths.front(), lengths[1], lengths.back()}) {
                    cases.push_back({column, &type, *source, length});
                    inProcess.push_back(ReadParameterBack(*session, type, *source, length));
                }
            }
        }
    }
    const auto session = ThroughTheBridge();
    int wrong = 0;
    for (std::size_t index = 0; index < cases.size() && wrong < 20; ++index) {
        const Case& c = cases[index];
        const CallOutcome bridged = ReadParameterBack(*session, *c.type, c.source, c.length);
        if (!(bridged == inProcess[index])) {
            ++wrong;
            ADD_FAILURE() << c.column->name << " as " << c.type->name << " with length " << c.length
                          << " through the bridge: " << bridged << "\nin process: " << inProcess[index];
        }
    }
}

// The same text call's outcome, but for a buffer that unixODBC's
// SQLGetDiagFieldW leaves as it was in process with a successful answer and a
// length that is not the text's (psqlODBC's message never arrives there): the
// bridge, which asks the driver manager for the whole text, succeeds too, with
// the text that arrives (none, so an empty one) or nothing in a buffer too
// short for its terminator.
bool SameText(const CallOutcome& bridged, const CallOutcome& inProcess) {
    if (bridged == inProcess) {
        return true;
    }
    const auto untouched = [](auto first, auto last) { return std::all_of(first, last, [](auto b) { return b == Fill; }); };
    const auto text = std::find_if(bridged.bytes.begin(), bridged.bytes.end(), [](auto b) { return b != 0; });
    const bool empty = text - bridged.bytes.begin() >= 2 && untouched(text, bridged.bytes.end());
    return untouched(inProcess.bytes.begin(), inProcess.bytes.end()) && SQL_SUCCEEDED(inProcess.result) &&
           SQL_SUCCEEDED(bridged.result) && bridged.guardsKept &&
           (empty || untouched(bridged.bytes.begin(), bridged.bytes.end()));
}

// The texts of a driver's diagnostic record, in buffers of every kind of length:
// the bridge gives what in process gives, cut to the buffer as ODBC says, with
// the whole length told, and writes nothing past the buffer; a negative length
// is refused with SQL_ERROR.
TEST_P(BufferLengthsRoadTest, DiagnosticTextsOfEveryBufferLengthArriveAsInProcessAndWithinTheirBuffers) {
    // unixODBC writes far around the buffer in process for these fields of a
    // SQLite record (memcpy of -1 or -2 bytes into a buffer of length 0): they
    // are not asked in process, where they count as written past the buffer.
    const auto mishandled = [this](bool wide, SQLSMALLINT field, SQLSMALLINT length) {
        return !IsPostgreSql() && (wide ? length <= 0 && (field == SQL_DIAG_SQLSTATE || field == SQL_DIAG_MESSAGE_TEXT)
                                        : length == 0 && field == SQL_DIAG_SQLSTATE);
    };
    const auto readAll = [&](RoadSession& session, bool local) {
        std::vector<CallOutcome> calls;
        EXPECT_FALSE(session.Runs("SELECT nothing FROM vxl_no_such_table"));
        const SQLHSTMT statement = session.Statement();
        const SQLSMALLINT fields[] = {SQL_DIAG_SQLSTATE,       SQL_DIAG_MESSAGE_TEXT,     SQL_DIAG_CLASS_ORIGIN,
                                      SQL_DIAG_SUBCLASS_ORIGIN, SQL_DIAG_CONNECTION_NAME, SQL_DIAG_SERVER_NAME};
        const SQLSMALLINT lengths[] = {-1, 0, 1, 2, 3, 5, 6, 7, 11, 512};
        for (const bool wide : {false, true}) {
            for (const SQLSMALLINT field : fields) {
                for (const SQLSMALLINT length : lengths) {
                    GuardedBuffer buffer(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
                    buffer.Refill();
                    SQLSMALLINT told = UntouchedLength;
                    CallOutcome call;
                    if (local && mishandled(wide, field, length)) {
                        call.guardsKept = false;
                        calls.push_back(call);
                        continue;
                    }
                    call.result = wide ? SQLGetDiagFieldW(SQL_HANDLE_STMT, statement, 1, field, buffer.Data(), length, &told)
                                       : SQLGetDiagField(SQL_HANDLE_STMT, statement, 1, field, buffer.Data(), length, &told);
                    call.length = told;
                    call.bytes = buffer.Region(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
                    call.guardsKept = buffer.GuardsKept();
                    calls.push_back(call);
                }
            }
            for (const SQLSMALLINT length : lengths) {
                const std::size_t unit = wide ? sizeof(SQLWCHAR) : 1;
                const auto size = static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) * unit;
                GuardedBuffer message(size);
                message.Refill();
                std::array<SQLWCHAR, 6> state{};
                SQLINTEGER native = 0;
                SQLSMALLINT told = UntouchedLength;
                CallOutcome call;
                call.result = wide ? SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state.data(), &native,
                                                    static_cast<SQLWCHAR*>(message.Data()), length, &told)
                                   : SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, reinterpret_cast<SQLCHAR*>(state.data()),
                                                   &native, static_cast<SQLCHAR*>(message.Data()), length, &told);
                call.length = told;
                call.bytes = message.Region(size);
                call.guardsKept = message.GuardsKept();
                calls.push_back(call);
            }
        }
        // The session goes on.
        EXPECT_TRUE(session.Runs("SELECT 1"));
        return calls;
    };
    std::vector<CallOutcome> inProcess;
    {
        const auto session = InProcess();
        inProcess = readAll(*session, true);
    }
    const auto session = ThroughTheBridge();
    const std::vector<CallOutcome> bridged = readAll(*session, false);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t call = 0; call < bridged.size(); ++call) {
        EXPECT_TRUE(bridged[call].guardsKept) << "call " << call << ": " << bridged[call];
        if (inProcess[call].guardsKept) {
            EXPECT_TRUE(SameText(bridged[call], inProcess[call]))
                << "call " << call << " through the bridge: " << bridged[call] << "\nin process: " << inProcess[call];
        }
    }
}

// An application's length or pointer that the driver manager refuses is
// refused through the bridge too, with the driver manager's SQLSTATE, and the
// session goes on; none of them ends the program.
TEST_P(BufferLengthsRoadTest, BadLengthsAndPointersAreRefusedAsInProcess) {
    struct BadCall {
        const char* name;
        std::function<SQLRETURN(RoadSession&)> call;
        SQLSMALLINT posts;  // on the statement or the connection, or 0 for a diagnostics call
    };
    GuardedBuffer narrowBuffer(64);
    GuardedBuffer wideBuffer(64 * sizeof(SQLWCHAR));
    auto* const narrow = static_cast<SQLCHAR*>(narrowBuffer.Data());
    auto* const wide = static_cast<SQLWCHAR*>(wideBuffer.Data());
    SQLSMALLINT told = 0;
    SQLLEN number = 0;
    SQLINTEGER value = 0;
    const SQLWCHAR wideQuery[] = {'S', 'E', 'L', 'E', 'C', 'T', ' ', '1', 0};
    SQLCHAR query[] = "SELECT 1";
    const auto failWith = [](RoadSession& session) {
        EXPECT_FALSE(session.Runs("SELECT nothing FROM vxl_no_such_table"));
        return session.Statement();
    };
    const BadCall calls[] = {
        {"SQLGetDiagField of a text with length -1",
         [&](RoadSession& s) { return SQLGetDiagField(SQL_HANDLE_STMT, failWith(s), 1, SQL_DIAG_MESSAGE_TEXT, narrow, -1, &told); },
         0},
        {"SQLGetDiagFieldW of a text with length -1",
         [&](RoadSession& s) { return SQLGetDiagFieldW(SQL_HANDLE_STMT, failWith(s), 1, SQL_DIAG_SQLSTATE, wide, -1, &told); },
         0},
        {"SQLGetDiagRec with length -1",
         [&](RoadSession& s) {
             return SQLGetDiagRec(SQL_HANDLE_STMT, failWith(s), 1, narrow, &value, narrow + 8, -1, &told);
         },
         0},
        {"SQLGetDiagRecW with length -1",
         [&](RoadSession& s) { return SQLGetDiagRecW(SQL_HANDLE_STMT, failWith(s), 1, wide, &value, wide + 8, -1, &told); },
         0},
        {"SQLBindCol with length -1",
         [&](RoadSession& s) { return SQLBindCol(s.Statement(), 1, SQL_C_CHAR, narrow, -1, &number); }, SQL_HANDLE_STMT},
        {"SQLBindParameter with length -1",
         [&](RoadSession& s) {
             return SQLBindParameter(s.Statement(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, narrow, -1, &number);
         },
         SQL_HANDLE_STMT},
        {"SQLBindParameter without value or indicator",
         [&](RoadSession& s) {
             return SQLBindParameter(s.Statement(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, nullptr, 0, nullptr);
         },
         SQL_HANDLE_STMT},
        {"SQLExecDirect without text", [&](RoadSession& s) { return SQLExecDirect(s.Statement(), nullptr, SQL_NTS); }, SQL_HANDLE_STMT},
        {"SQLExecDirect with length -5", [&](RoadSession& s) { return SQLExecDirect(s.Statement(), query, -5); }, SQL_HANDLE_STMT},
        {"SQLExecDirectW with length -5",
         [&](RoadSession& s) { return SQLExecDirectW(s.Statement(), const_cast<SQLWCHAR*>(wideQuery), -5); }, SQL_HANDLE_STMT},
        {"SQLPrepareW without text", [&](RoadSession& s) { return SQLPrepareW(s.Statement(), nullptr, SQL_NTS); }, SQL_HANDLE_STMT},
        {"SQLDescribeCol with length -1",
         [&](RoadSession& s) {
             EXPECT_TRUE(s.Runs("SELECT id FROM vxl_length_test"));
             return SQLDescribeCol(s.Statement(), 1, narrow, -1, &told, nullptr, nullptr, nullptr, nullptr);
         },
         SQL_HANDLE_STMT},
        {"SQLDescribeColW with length -1",
         [&](RoadSession& s) {
             EXPECT_TRUE(s.Runs("SELECT id FROM vxl_length_test"));
             return SQLDescribeColW(s.Statement(), 1, wide, -1, &told, nullptr, nullptr, nullptr, nullptr);
         },
         SQL_HANDLE_STMT},
        {"SQLColumns with length -5",
         [&](RoadSession& s) {
             return SQLColumns(s.Statement(), nullptr, 0, nullptr, 0, narrow, -5, nullptr, 0);
         },
         SQL_HANDLE_STMT},
        {"SQLTablesW with length -5",
         [&](RoadSession& s) { return SQLTablesW(s.Statement(), nullptr, 0, nullptr, 0, wide, -5, nullptr, 0); }, SQL_HANDLE_STMT},
        {"SQLColAttributesW of a text with length -1",
         [&](RoadSession& s) {
             EXPECT_TRUE(s.Runs("SELECT id FROM vxl_length_test"));
             return SQLColAttributesW(s.Statement(), 1, SQL_COLUMN_NAME, wide, -1, &told, &number);
         },
         SQL_HANDLE_STMT},
        {"SQLGetInfo with length -1",
         [&](RoadSession& s) { return SQLGetInfo(s.Connection(), SQL_DBMS_NAME, narrow, -1, &told); }, SQL_HANDLE_DBC},
        {"SQLGetInfoW with length -1",
         [&](RoadSession& s) { return SQLGetInfoW(s.Connection(), SQL_DBMS_NAME, wide, -1, &told); }, SQL_HANDLE_DBC},
    };
    const auto runAll = [&](RoadSession& session) {
        std::vector<CallOutcome> outcomes;
        for (const BadCall& bad : calls) {
            narrowBuffer.Refill();
            wideBuffer.Refill();
            CallOutcome outcome;
            outcome.result = bad.call(session);
            if (outcome.result == SQL_ERROR && bad.posts != 0) {
                outcome.state =
                    (bad.posts == SQL_HANDLE_STMT ? session.Error() : session.ConnectionError()).state;
            }
            // What the call wrote into the buffers it was given.
            outcome.bytes = narrowBuffer.Region(16);
            const std::vector<std::uint8_t> wideBytes = wideBuffer.Region(16);
            outcome.bytes.insert(outcome.bytes.end(), wideBytes.begin(), wideBytes.end());
            outcome.guardsKept = narrowBuffer.GuardsKept() && wideBuffer.GuardsKept();
            outcomes.push_back(outcome);
            EXPECT_TRUE(session.Runs("SELECT 1")) << bad.name;
        }
        return outcomes;
    };
    std::vector<CallOutcome> inProcess;
    {
        const auto session = InProcess();
        inProcess = runAll(*session);
    }
    const auto session = ThroughTheBridge();
    const std::vector<CallOutcome> bridged = runAll(*session);
    ASSERT_EQ(bridged.size(), inProcess.size());
    for (std::size_t call = 0; call < bridged.size(); ++call) {
        EXPECT_TRUE(bridged[call].guardsKept) << calls[call].name << ": " << bridged[call];
        // Where the driver manager writes around the buffer in process, it refuses the call too.
        if (inProcess[call].guardsKept) {
            EXPECT_EQ(bridged[call], inProcess[call]) << calls[call].name;
        } else {
            EXPECT_EQ(bridged[call].result, inProcess[call].result) << calls[call].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BufferLengthsRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest
