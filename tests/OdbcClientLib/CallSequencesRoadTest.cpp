// Seeded random sequences of statement calls through both servers, compared with the same sequence in
// process after every call: return code, SQLSTATE, every byte and indicator of the application's buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "BridgeRoads.h"
#include "CommonNonMfcLib/WideString.h"
#include "DefinedBytes.h"
#include "GuardedBuffer.h"
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcDriverManager/OdbcText.h"
#include "TestSeed.h"

namespace VxlTest {
namespace {

// The application's buffers that bindings choose from, each large enough for
// any C type bound here (SQL_C_DEFAULT's fixed-size values among them).
constexpr std::size_t SequenceSlots = 4;
constexpr std::size_t SequenceSlotBytes = 40;

// How a column is bound.
struct SequenceSpec {
    SQLSMALLINT cType;
    SQLLEN length;
};

// C types and lengths whose answers ODBC fixes and both drivers give alike in
// every build. Left out, each for its own reason: a wide buffer of 1 byte (the
// i386 SQLite driver corrupts its heap, the bridge gives it room for a
// terminator); numerics and intervals (psqlODBC leaves their indicator alone).
constexpr std::array<SequenceSpec, 9> SequenceSpecs = {{
    {SQL_C_SLONG, 4},
    {SQL_C_CHAR, 1},
    {SQL_C_CHAR, 8},
    {SQL_C_CHAR, 32},
    {SQL_C_WCHAR, 16},
    {SQL_C_DOUBLE, 8},
    {SQL_C_DEFAULT, 8},
    {SQL_C_BINARY, 2},
    {SQL_C_BINARY, 16},
}};

struct SequenceQuery {
    const char* sql;
    int columns;
};

const SequenceQuery SequenceQueries[] = {
    {"SELECT i, t, d, b FROM vxl_sequence_test ORDER BY i", 4},
    {"SELECT t, i FROM vxl_sequence_test WHERE i > 3 ORDER BY i", 2},
    {"SELECT i, b FROM vxl_sequence_test ORDER BY i DESC", 2},
    {"SELECT d FROM vxl_sequence_test WHERE i < 0", 1},
};

// SQL_C_DEFAULT, whose C type each driver chooses, at odd and even lengths from
// 0 up to a slot's bytes, among a few other types.
constexpr std::array<SequenceSpec, 13> DefaultSequenceSpecs = {{
    {SQL_C_DEFAULT, 0},
    {SQL_C_DEFAULT, 1},
    {SQL_C_DEFAULT, 2},
    {SQL_C_DEFAULT, 5},
    {SQL_C_DEFAULT, 6},
    {SQL_C_DEFAULT, 8},
    {SQL_C_DEFAULT, 9},
    {SQL_C_DEFAULT, 16},
    {SQL_C_DEFAULT, 27},
    {SQL_C_DEFAULT, 32},
    {SQL_C_CHAR, 8},
    {SQL_C_SLONG, 4},
    {SQL_C_BINARY, 16},
}};

// Every SQL type of the table (SequenceTypedColumns), a few at a time.
const SequenceQuery DefaultSequenceQueries[] = {
    {"SELECT bi, n, t, f, c, i, fi, fb FROM vxl_sequence_test ORDER BY i", 8},
    {"SELECT si, r, dt, ts, tx, d, g, fi FROM vxl_sequence_test ORDER BY i DESC", 8},
    {"SELECT tx, b, c, bi, fb, g FROM vxl_sequence_test WHERE i > 2 ORDER BY i", 6},
    {"SELECT n, f FROM vxl_sequence_test WHERE i < 0", 2},
};

// What a sequence test draws from: how columns are bound, what is queried, and
// the columns a binding chooses from (1 to bindColumns).
struct SequenceMenu {
    std::span<const SequenceSpec> specs;
    std::span<const SequenceQuery> queries;
    int bindColumns;
};

constexpr SequenceMenu CommonSequenceMenu{SequenceSpecs, SequenceQueries, 4};
constexpr SequenceMenu DefaultSequenceMenu{DefaultSequenceSpecs, DefaultSequenceQueries, 8};
// The most columns any menu binds, and one more for the arrays indexed by column.
constexpr std::size_t SequenceColumnSlots = 9;

enum class SequenceOp {
    Query, Insert, Prepare, Bind, Unbind, Fetch, Close, Tables, Columns, Write, CountColumns, Attribute,
    InsertLarge, FetchLarge
};

// Values past the bridge's channel, which these sequences make small
// (SmallChannelSize): a row of two values that each fit a channel and
// together do not (a text and a binary), and a row of one binary value of
// about four channels, each inserted through bound parameters and fetched
// whole. Their sizes fall on no piece's boundary.
constexpr std::size_t LargeValueBytes = 150'001;
constexpr std::size_t LargestValueBytes = 1'000'003;
static_assert(LargeValueBytes < SmallChannelSize && 2 * LargeValueBytes > SmallChannelSize);
constexpr int LargeRowKey = 100;
const char* const LargeRowsQuery = "SELECT i, big, b FROM vxl_sequence_test WHERE i >= 100 ORDER BY i";

// The fields a column attribute call asks, texts and numbers; a text's buffer
// holds any of them whole (how a cut text compares is another test's).
const SQLUSMALLINT SequenceFields[] = {SQL_COLUMN_NAME, SQL_COLUMN_TYPE, SQL_COLUMN_DISPLAY_SIZE, SQL_COLUMN_LABEL,
                                       SQL_COLUMN_TYPE_NAME};
constexpr SQLSMALLINT SequenceTextBytes = 200;

// One call of a sequence, with everything it needs to be made again.
struct SequenceCall {
    SequenceOp op = SequenceOp::Fetch;
    int choice = 0;  // the query, inserted key, column, or written byte
    int field = 0;
    int slot = 0;
    int spec = 0;

    std::string Describe(const SequenceMenu& menu) const {
        std::ostringstream out;
        switch (op) {
        case SequenceOp::Query:
            out << "SQLExecDirect(" << menu.queries[static_cast<std::size_t>(choice)].sql << ")";
            break;
        case SequenceOp::Insert:
            out << "SQLExecDirect(INSERT " << choice << ")";
            break;
        case SequenceOp::Prepare:
            out << "SQLPrepareW(" << menu.queries[static_cast<std::size_t>(choice)].sql << ")";
            break;
        case SequenceOp::Bind:
            out << "SQLBindCol(" << choice << ", C type " << menu.specs[static_cast<std::size_t>(spec)].cType
                << ", length " << menu.specs[static_cast<std::size_t>(spec)].length << ", slot " << slot << ")";
            break;
        case SequenceOp::Unbind:
            out << "SQLFreeStmt(SQL_UNBIND)";
            break;
        case SequenceOp::Fetch:
            out << "SQLFetch";
            break;
        case SequenceOp::Close:
            out << "SQLFreeStmt(SQL_CLOSE)";
            break;
        case SequenceOp::Tables:
            out << "SQLTablesW";
            break;
        case SequenceOp::Columns:
            out << "SQLColumns";
            break;
        case SequenceOp::Write:
            out << "the application writes " << choice << " into slot " << slot;
            break;
        case SequenceOp::CountColumns:
            out << "SQLNumResultCols";
            break;
        case SequenceOp::Attribute:
            out << "SQLColAttributesW(" << choice << ", field " << SequenceFields[field] << ")";
            break;
        case SequenceOp::InsertLarge:
            out << "SQLFreeStmt(SQL_CLOSE), SQLExecDirect(INSERT " << choice
                << (field == 0 ? ", bound a text and a binary value of " + std::to_string(LargeValueBytes) + " bytes"
                               : ", bound a binary value of " + std::to_string(LargestValueBytes) + " bytes")
                << ")";
            break;
        case SequenceOp::FetchLarge:
            out << "SQLFreeStmt(SQL_CLOSE and SQL_UNBIND), SQLExecDirect(" << LargeRowsQuery
                << "), every row fetched whole as SQL_C_CHAR and SQL_C_BINARY";
            break;
        }
        return out.str();
    }
};

// What the application sees after one call.
struct SequenceSight {
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    SQLSMALLINT count = 0;  // of columns, or a column attribute's length told
    SQLLEN number = 0;
    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> bytes;
    std::array<SQLLEN, SequenceSlots> indicators{};
    // Of each row of values past a channel: its return code, its values'
    // indicators, and a digest of the bytes ODBC defines of each.
    std::vector<std::size_t> largeRows;
    bool guardsKept = true;

    bool operator==(const SequenceSight&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SequenceSight& sight) {
    out << "result " << sight.result << " " << sight.state << " count " << sight.count << " number " << sight.number
        << " text " << Hex(sight.text) << " indicators";
    for (const SQLLEN indicator : sight.indicators) {
        out << " " << indicator;
    }
    if (!sight.largeRows.empty()) {
        out << "\n    rows past a channel (return code, indicators, digests):";
        for (const std::size_t field : sight.largeRows) {
            out << " " << static_cast<std::ptrdiff_t>(field);
        }
    }
    return out << "\n    bytes " << Hex(sight.bytes) << (sight.guardsKept ? "" : " WROTE PAST A BUFFER");
}

// One session's application: its buffers and what its calls make of them.
class SequenceApplication {
public:
    SequenceApplication(RoadSession& session, const SequenceMenu& menu) : session_(session), menu_(menu) {
        for (std::size_t slot = 0; slot < SequenceSlots; ++slot) {
            slots_.emplace_back(SequenceSlotBytes);
            slots_.back().Refill();
            indicators_[slot] = UntouchedLength;
        }
    }

    SequenceSight Make(const SequenceCall& call, bool postgreSql) {
        SequenceSight sight;
        const SQLHSTMT statement = session_.Statement();
        switch (call.op) {
        case SequenceOp::Query:
            sight.result = Run(menu_.queries[static_cast<std::size_t>(call.choice)].sql);
            break;
        case SequenceOp::Insert: {
            const std::string key = std::to_string(call.choice);
            const std::string bytes = postgreSql ? "decode('0a" + key + "5a', 'hex')" : "X'0a" + key + "5a'";
            sight.result = Run("INSERT INTO vxl_sequence_test (i, t, d, b) VALUES (" + key + ", 'k" + key + "', " +
                               key + ".25, " + bytes + ")");
            break;
        }
        case SequenceOp::Prepare: {
            Orlevant::SqlWString text = Orlevant::ToSqlWString(
                Orlevant::Utf8ToUtf16(menu_.queries[static_cast<std::size_t>(call.choice)].sql));
            sight.result = SQLPrepareW(statement, text.data(), SQL_NTS);
            break;
        }
        case SequenceOp::Bind: {
            const SequenceSpec& spec = menu_.specs[static_cast<std::size_t>(call.spec)];
            sight.result = SQLBindCol(statement, static_cast<SQLUSMALLINT>(call.choice), spec.cType,
                                      slots_[call.slot].Data(), spec.length, &indicators_[call.slot]);
            if (SQL_SUCCEEDED(sight.result)) {
                slotSpecs_[call.slot] = spec;
                slotColumns_[call.slot] = static_cast<SQLUSMALLINT>(call.choice);
            }
            break;
        }
        case SequenceOp::Unbind:
            sight.result = SQLFreeStmt(statement, SQL_UNBIND);
            if (SQL_SUCCEEDED(sight.result)) {
                slotColumns_.fill(0);
            }
            break;
        case SequenceOp::Fetch:
            sight.result = SQLFetch(statement);
            break;
        case SequenceOp::Close:
            sight.result = SQLFreeStmt(statement, SQL_CLOSE);
            break;
        case SequenceOp::Tables: {
            Orlevant::SqlWString table = Orlevant::ToSqlWString(Orlevant::Utf8ToUtf16("vxl_sequence_test"));
            sight.result = SQLTablesW(statement, nullptr, 0, nullptr, 0, table.data(), SQL_NTS, nullptr, 0);
            break;
        }
        case SequenceOp::Columns: {
            SQLCHAR table[] = "vxl_sequence_test";
            sight.result = SQLColumns(statement, nullptr, 0, nullptr, 0, table, SQL_NTS, nullptr, 0);
            break;
        }
        case SequenceOp::Write:
            std::memset(slots_[call.slot].Data(), call.choice, SequenceSlotBytes);
            indicators_[call.slot] = 77;
            break;
        case SequenceOp::CountColumns:
            sight.result = SQLNumResultCols(statement, &sight.count);
            break;
        case SequenceOp::Attribute: {
            GuardedBuffer text(static_cast<std::size_t>(SequenceTextBytes));
            text.Refill();
            sight.count = UntouchedLength;
            sight.result = SQLColAttributesW(statement, static_cast<SQLUSMALLINT>(call.choice), SequenceFields[call.field],
                                             text.Data(), SequenceTextBytes, &sight.count, &sight.number);
            sight.text = text.Region(static_cast<std::size_t>(SequenceTextBytes));
            sight.guardsKept = text.GuardsKept();
            // ODBC leaves the length told by a failed call undefined (unixODBC
            // sets it to 0 in process, the bridge writes nothing): not compared.
            if (!SQL_SUCCEEDED(sight.result)) {
                sight.count = 0;
            }
            break;
        }
        case SequenceOp::InsertLarge:
            sight.result = InsertLarge(call.choice, call.field == 0);
            break;
        case SequenceOp::FetchLarge:
            FetchLarge(sight);
            break;
        }
        // Indicators written by a call other than a fetch are not compared: the
        // SQLite driver sets a bound column's to 0 as it is bound and as a
        // statement runs, which the bridge does not carry back. The application
        // sets them again after such a call, on both roads.
        if (call.op != SequenceOp::Fetch && call.op != SequenceOp::Write) {
            indicators_.fill(UntouchedLength);
        }
        // Every call's records, SQL_SUCCESS's none among them: a fetch handed
        // out from rows fetched ahead shows its own row's, not the records of
        // what the server has asked the driver since.
        if (call.op == SequenceOp::InsertLarge || call.op == SequenceOp::FetchLarge) {
            sight.state = largeStates_;
        } else if (call.op != SequenceOp::Write) {
            sight.state = RecordStates(statement);
        }
        for (std::size_t slot = 0; slot < SequenceSlots; ++slot) {
            // ODBC leaves a NULL's buffer undefined where it fixes the driver's
            // writes otherwise (the SQLite driver writes an empty text or zeros
            // there, psqlODBC nothing): not compared, and the application
            // writes its own fill there on both roads.
            if (call.op == SequenceOp::Fetch && indicators_[slot] == SQL_NULL_DATA &&
                !Orlevant::MeasuresDriverWrites(slotSpecs_[slot].cType)) {
                slots_[slot].Refill();
            }
            // Nor does it define the bytes after a whole text's terminator (the
            // SQLite driver clears some of them): the application fills them again.
            if (call.op == SequenceOp::Fetch && SQL_SUCCEEDED(sight.result)) {
                const SequenceSpec& spec = slotSpecs_[slot];
                const SQLLEN terminator = spec.cType == SQL_C_WCHAR ? 2 : 1;
                if ((spec.cType == SQL_C_CHAR || spec.cType == SQL_C_WCHAR) && indicators_[slot] >= 0 &&
                    indicators_[slot] + terminator <= spec.length) {
                    auto* bytes = static_cast<std::uint8_t*>(slots_[slot].Data());
                    std::fill(bytes + indicators_[slot] + terminator, bytes + SequenceSlotBytes, Fill);
                }
            }
            // Nor the bytes of a binary or SQL_C_DEFAULT buffer past the value
            // (DefinedValueBytes; the SQLite driver clears them).
            if (call.op == SequenceOp::Fetch && sight.result != SQL_NO_DATA &&
                Orlevant::MeasuresDriverWrites(slotSpecs_[slot].cType) && slotColumns_[slot] != 0) {
                const std::size_t defined = std::min(SequenceSlotBytes, DefinedBytesOf(slot, sight));
                auto* bytes = static_cast<std::uint8_t*>(slots_[slot].Data());
                std::fill(bytes + defined, bytes + SequenceSlotBytes, Fill);
            }
            const std::vector<std::uint8_t> bytes = slots_[slot].Region(SequenceSlotBytes);
            sight.bytes.insert(sight.bytes.end(), bytes.begin(), bytes.end());
            sight.indicators[slot] = indicators_[slot];
            sight.guardsKept = sight.guardsKept && slots_[slot].GuardsKept();
        }
        return sight;
    }

private:
    // A row of the key with values past a channel, through bound parameters:
    // two of LargeValueBytes, or one of LargestValueBytes, the statement's result closed
    // first. The parameters are reset after, their records read first.
    SQLRETURN InsertLarge(int key, bool twoValues) {
        const SQLHSTMT statement = session_.Statement();
        SQLFreeStmt(statement, SQL_CLOSE);
        std::string text(twoValues ? LargeValueBytes : 0, 'a');
        std::vector<std::uint8_t> binary(twoValues ? LargeValueBytes : LargestValueBytes);
        for (std::size_t at = 0; at < text.size(); ++at) {
            text[at] = static_cast<char>('a' + (at * 7 + static_cast<std::size_t>(key)) % 26);
        }
        for (std::size_t at = 0; at < binary.size(); ++at) {
            binary[at] = static_cast<std::uint8_t>((at * 13 + static_cast<std::size_t>(key)) % 251);
        }
        SQLINTEGER keyValue = key;
        SQLLEN keyIndicator = 0;
        SQLLEN textIndicator = twoValues ? static_cast<SQLLEN>(text.size()) : SQL_NULL_DATA;
        SQLLEN binaryIndicator = static_cast<SQLLEN>(binary.size());
        SQLRETURN result = SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &keyValue,
                                            0, &keyIndicator);
        if (SQL_SUCCEEDED(result)) {
            result = SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, LargeValueBytes, 0,
                                      text.data(), static_cast<SQLLEN>(text.size()), &textIndicator);
        }
        if (SQL_SUCCEEDED(result)) {
            result = SQLBindParameter(statement, 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                      LargestValueBytes, 0, binary.data(), static_cast<SQLLEN>(binary.size()),
                                      &binaryIndicator);
        }
        if (SQL_SUCCEEDED(result)) {
            result = Run("INSERT INTO vxl_sequence_test (i, big, b) VALUES (?, ?, ?)");
        }
        largeStates_ = RecordStates(statement);
        SQLFreeStmt(statement, SQL_RESET_PARAMS);
        return result;
    }

    // Every row of the large rows' query, its text and binary bound into
    // buffers that hold any of them whole; the statement closed and unbound
    // before and after.
    void FetchLarge(SequenceSight& sight) {
        const SQLHSTMT statement = session_.Statement();
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        slotColumns_.fill(0);
        largeText_.resize(LargestValueBytes + 1, Fill);
        largeBinary_.resize(LargestValueBytes, Fill);
        SQLLEN textIndicator = UntouchedLength;
        SQLLEN binaryIndicator = UntouchedLength;
        sight.result = Run(LargeRowsQuery);
        std::string states = RecordStates(statement);
        if (SQL_SUCCEEDED(sight.result)) {
            sight.result = SQLBindCol(statement, 2, SQL_C_CHAR, largeText_.data(), static_cast<SQLLEN>(largeText_.size()),
                                      &textIndicator);
        }
        if (SQL_SUCCEEDED(sight.result)) {
            sight.result = SQLBindCol(statement, 3, SQL_C_BINARY, largeBinary_.data(),
                                      static_cast<SQLLEN>(largeBinary_.size()), &binaryIndicator);
        }
        // The bytes ODBC defines of a value: a text's with its terminator.
        const auto digest = [](const std::vector<std::uint8_t>& bytes, SQLLEN indicator, SQLLEN terminator) {
            if (indicator < 0) {
                return std::size_t{0};
            }
            const std::size_t defined = std::min(bytes.size(), static_cast<std::size_t>(indicator + terminator));
            return std::hash<std::string_view>{}(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), defined));
        };
        for (SQLRETURN row = sight.result; SQL_SUCCEEDED(row);) {
            row = SQLFetch(statement);
            states += RecordStates(statement);
            sight.largeRows.push_back(static_cast<std::size_t>(row));
            if (SQL_SUCCEEDED(row)) {
                sight.largeRows.insert(sight.largeRows.end(),
                                       {static_cast<std::size_t>(textIndicator), digest(largeText_, textIndicator, 1),
                                        static_cast<std::size_t>(binaryIndicator),
                                        digest(largeBinary_, binaryIndicator, 0)});
            }
        }
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_UNBIND);
        largeStates_ = states;
    }

    // The bytes ODBC defines of a binary or SQL_C_DEFAULT slot's value after a
    // fetch, by the SQL type the driver describes its column with, asked once
    // the fetch's records are read, of a column the result has.
    std::size_t DefinedBytesOf(std::size_t slot, const SequenceSight& sight) {
        if (!SQL_SUCCEEDED(sight.result)) {
            return 0;
        }
        SQLSMALLINT columns = 0;
        const SQLHSTMT statement = session_.Statement();
        if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) || slotColumns_[slot] > columns) {
            return SequenceSlotBytes;
        }
        const SequenceSpec& spec = slotSpecs_[slot];
        return DefinedValueBytes(spec.cType, DescribedType(statement, slotColumns_[slot]), spec.length,
                                 ValueAnswer{sight.result, indicators_[slot]});
    }

    SQLRETURN Run(const std::string& sql) {
        return SQLExecDirect(session_.Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                             SQL_NTS);
    }

    RoadSession& session_;
    const SequenceMenu& menu_;
    std::vector<GuardedBuffer> slots_;
    std::array<SQLLEN, SequenceSlots> indicators_{};
    // How each slot was last bound.
    std::array<SequenceSpec, SequenceSlots> slotSpecs_{};
    // The column each slot is bound to, 0 for none since an unbind.
    std::array<SQLUSMALLINT, SequenceSlots> slotColumns_{};
    // The buffers of the rows past a channel, and the records of the last
    // call that moved them.
    std::vector<std::uint8_t> largeText_;
    std::vector<std::uint8_t> largeBinary_;
    std::string largeStates_;
};

// What the generator knows of the statement, from the answers in process.
// Through the bridge a column's binding may not change to another C type or
// length while rows fetched ahead remain (it is refused), so once a result has
// been fetched from, the generator binds a column again only as it was bound at
// that first fetch, and not at all after an unbind.
//
// The SQLite driver (0.9998) crashes in process on SQLBindCol after an INSERT,
// so columns are bound only while the statement's last statement was a query.
//
// A slot is bound to one column at a time: the driver writes each of a slot's
// columns over the last, and what ODBC leaves undefined in one (a NULL's
// buffer, the bytes past a text's terminator) would stand among what it
// defines in another.
struct SequenceModel {
    SequenceModel() {
        bound.fill(-1);
        slotOf.fill(-1);
        atFirstFetch.fill(-1);
    }

    std::array<int, SequenceColumnSlots> bound{};   // spec by column, -1 unbound
    std::array<int, SequenceColumnSlots> slotOf{};  // the slot each column is bound to
    std::array<int, SequenceColumnSlots> atFirstFetch{};
    bool fetched = false;
    bool unboundSinceFetch = false;
    bool queried = false;
    // The columns of the statement's last query or catalog call (at least those
    // the bindings reach).
    int resultColumns = 0;
    // The rows past a channel inserted, and the fetches of them.
    int largeRows = 0;
    int largeFetches = 0;

    void ResultEnds() {
        fetched = false;
        unboundSinceFetch = false;
    }

    void Take(const SequenceCall& call, const SequenceSight& sight, const SequenceMenu& menu) {
        const bool taken = sight.result != SQL_ERROR && sight.result != SQL_INVALID_HANDLE;
        switch (call.op) {
        case SequenceOp::Query:
        case SequenceOp::Insert:
        case SequenceOp::Prepare:
        case SequenceOp::Tables:
        case SequenceOp::Columns:
        case SequenceOp::Close:
            if (taken) {
                ResultEnds();
                if (call.op != SequenceOp::Close) {
                    queried = call.op != SequenceOp::Insert;
                    if (call.op == SequenceOp::Query || call.op == SequenceOp::Prepare) {
                        resultColumns = menu.queries[static_cast<std::size_t>(call.choice)].columns;
                    } else {
                        resultColumns = call.op == SequenceOp::Insert ? 0 : (call.op == SequenceOp::Tables ? 5 : 18);
                    }
                }
            }
            break;
        case SequenceOp::Bind:
            if (taken) {
                bound[static_cast<std::size_t>(call.choice)] = call.spec;
                slotOf[static_cast<std::size_t>(call.choice)] = call.slot;
            }
            break;
        case SequenceOp::Unbind:
            bound.fill(-1);
            slotOf.fill(-1);
            unboundSinceFetch = fetched;
            break;
        case SequenceOp::InsertLarge:
            if (taken) {
                ResultEnds();
                queried = false;
                resultColumns = 0;
                ++largeRows;
            }
            break;
        case SequenceOp::FetchLarge:
            ResultEnds();
            bound.fill(-1);
            slotOf.fill(-1);
            queried = true;
            resultColumns = 3;
            ++largeFetches;
            break;
        case SequenceOp::Fetch:
            if (!fetched && SQL_SUCCEEDED(sight.result)) {
                fetched = true;
                atFirstFetch = bound;
            }
            if (sight.result == SQL_NO_DATA) {
                ResultEnds();
            }
            break;
        default:
            break;
        }
    }
};

// sqliteOdbc: the SQLite driver (0.9998) resolves SQL_C_DEFAULT as a column is
// bound from the statement's description of that column, which a column beyond
// the result does not have: what it makes of it differs from one process to
// the next, so such a binding is not made there.
SequenceCall NextCall(std::mt19937& random, const SequenceModel& model, bool sqliteOdbc, const SequenceMenu& menu) {
    const auto below = [&](int most) { return std::uniform_int_distribution<int>(0, most - 1)(random); };
    SequenceCall call;
    const int pick = below(100);
    if (pick < 10) {
        call.op = SequenceOp::Query;
        call.choice = below(static_cast<int>(menu.queries.size()));
    } else if (pick < 14) {
        call.op = SequenceOp::Insert;
        call.choice = 10 + below(80);
    } else if (pick < 18) {
        call.op = SequenceOp::Prepare;
        call.choice = below(static_cast<int>(menu.queries.size()));
    } else if (pick < 34) {
        call.op = SequenceOp::Bind;
        call.choice = 1 + below(menu.bindColumns);
        call.slot = below(static_cast<int>(SequenceSlots));
        call.spec = below(static_cast<int>(menu.specs.size()));
        bool slotTaken = false;
        for (std::size_t column = 1; column < model.slotOf.size(); ++column) {
            slotTaken = slotTaken || (column != static_cast<std::size_t>(call.choice) && model.slotOf[column] == call.slot);
        }
        if (slotTaken || !model.queried) {
            call.op = SequenceOp::Fetch;
        } else if (model.fetched) {
            const int then = model.atFirstFetch[static_cast<std::size_t>(call.choice)];
            if (then < 0 || model.unboundSinceFetch) {
                call.op = SequenceOp::Fetch;
            } else {
                call.spec = then;
            }
        }
        if (call.op == SequenceOp::Bind && sqliteOdbc &&
            menu.specs[static_cast<std::size_t>(call.spec)].cType == SQL_C_DEFAULT &&
            call.choice > model.resultColumns) {
            call.op = SequenceOp::Fetch;
        }
    } else if (pick < 37) {
        call.op = SequenceOp::Unbind;
    } else if (pick < 70) {
        call.op = SequenceOp::Fetch;
    } else if (pick < 76) {
        call.op = SequenceOp::Close;
    } else if (pick < 79) {
        call.op = SequenceOp::Tables;
    } else if (pick < 82) {
        call.op = SequenceOp::Columns;
    } else if (pick < 95) {
        call.op = SequenceOp::Write;
        call.slot = below(static_cast<int>(SequenceSlots));
        call.choice = below(3) == 0 ? 0x5A : below(256);
    } else if (pick < 97) {
        call.op = SequenceOp::CountColumns;
    } else {
        call.op = SequenceOp::Attribute;
        call.choice = 1 + below(5);
        call.field = below(static_cast<int>(std::size(SequenceFields)));
    }
    return call;
}

// A call of a sequence's last stretch, which also moves values past a channel:
// the rows of two values of most of a channel and of one of four channels, each
// inserted once, and a fetch of every such row, twice at most; rarely, so that
// an emulated road stays within its time.
SequenceCall NextCallPastAChannel(std::mt19937& random, const SequenceModel& model, bool sqliteOdbc,
                                  const SequenceMenu& menu) {
    const int pick = std::uniform_int_distribution<int>(0, 7)(random);
    SequenceCall call;
    if (pick == 0 && model.largeRows < 2) {
        call.op = SequenceOp::InsertLarge;
        call.choice = LargeRowKey + model.largeRows;
        call.field = model.largeRows;
        return call;
    }
    if (pick == 1 && model.largeRows > 0 && model.largeFetches < 2) {
        call.op = SequenceOp::FetchLarge;
        return call;
    }
    return NextCall(random, model, sqliteOdbc, menu);
}

class CallSequencesRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override {
        CheckTheI386ServersHeap();
        UseSmallChannels();
    }

    void TearDown() override {
        LeaveTheBridge();
        RoadSession session(Source(), Orlevant::OdbcArchitecture::Bits64);
        EXPECT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_sequence_test"));
    }

    // The table as every run of a sequence starts from it: with typed columns,
    // one of every SQL type each driver describes beside the four every menu has.
    void MakeTable(RoadSession& session, bool typedColumns) const {
        ASSERT_TRUE(session.Runs("DROP TABLE IF EXISTS vxl_sequence_test"));
        std::string columns = std::string("i INTEGER, t VARCHAR(20), d DOUBLE PRECISION, b ") +
                              (IsPostgreSql() ? "BYTEA" : "BLOB") + ", big TEXT";
        if (typedColumns) {
            columns += std::string(", bi BIGINT, si SMALLINT, n NUMERIC(10, 2), r REAL, dt DATE, ts TIMESTAMP, f ") +
                       (IsPostgreSql() ? "BOOLEAN" : "BIT") + ", c CHAR(6), tx TEXT, fi INTEGER, fb " +
                       (IsPostgreSql() ? "BYTEA, g UUID" : "BLOB, g BLOB");
        }
        ASSERT_TRUE(session.Runs("CREATE TABLE vxl_sequence_test (" + columns + ")"));
        const char* const rows[] = {
            "1, 'one', 1.5, X'01'",   "2, NULL, 2.5, X'0202'", "3, 'three', NULL, X'5a5a5a5a'",
            "4, 'four', 4.5, NULL",   "5, 'five five five', 1515870810, X'0505050505050505050505'",
            "6, 'ZZZZ', -6.5, X'06'",
            // With typed columns, values made of the bytes the server itself
            // writes into a buffer before the driver does: 0xA7 where the
            // driver's zeros are looked for, zeros and 0xFF, wholly and at some
            // positions of each.
            "7, '', -1.1725540106225486e-117, X'0000a7'",
            "8, 'a', -1.25780494117663e+288, X'a7a7a7a7a7a7a7a7a7'",
        };
        const std::size_t untypedRows = 6;
        // The typed columns' values of each row: numbers whose text is as long as
        // their fixed size and longer, texts empty, short and long, and numbers,
        // uuids and binary values of those bytes, of the bytes past a length a
        // server could fill (0x5D 0x98 0xD3 0x0F 0x4A 0x85 0xC0 0xFB), and binary
        // ones ending in 00 00 a7 at odd lengths.
        const char* const typedValues[] = {
            "9223372036854775807, 32767, 99999999.99, 1.5, '2024-02-29', '2024-02-29 12:34:56', TRUE, 'abcdef', "
            "'a text longer than any buffer of the sequence', -1482184793, X'01020000a7', "
            "'a7a7a7a7-a7a7-a7a7-a7a7-a7a7a7a7a7a7'",
            "12345678, 1234, 12345.67, -2.25, '1999-12-31', '1999-12-31 23:59:59', FALSE, 'ab', '', 0, "
            "X'0102a7a70506', '00000000-0000-0000-0000-000000000000'",
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL",
            "10000000, -1, 0, 0, '2000-01-01', '2000-01-01 00:00:00', TRUE, '', 'abcd', -1, X'ffff', "
            "'ffffffff-ffff-ffff-ffff-ffffffffffff'",
            "-306098221521594275, -26531, 1234.5, 2.0864895e-29, '2038-01-19', '2038-01-19 03:14:07', FALSE, 'xyz', "
            "'four', 265525341, X'a7', '0fd3985d-854a-fbc0-3772-ade8245f9ad5'",
            "1, 0, -0.01, -1e-5, '1970-01-01', '1970-01-01 00:00:00', NULL, 'Z', 'Z', -1482227199, "
            "X'a7a70000a7a70000a7', '0000a7a7-a7a7-0000-a7a7-a7a70000a7a7'",
            "-6365935209750747225, -22617, 0, -4.6533580e-15, '2000-02-29', '2000-02-29 00:00:00', TRUE, '', '', 167, "
            "X'0000a7', '00a7a7a7-a7a7-a7a7-a7a7-a7a7a7a7a7a7'",
            "0, 0, 0, 0, '2001-01-01', '2001-01-01 00:00:00', FALSE, 'a', 'a', 0, X'', "
            "'a7000000-0000-0000-0000-0000000000a7'",
        };
        static_assert(std::size(rows) == std::size(typedValues));
        for (std::size_t index = 0; index < (typedColumns ? std::size(rows) : untypedRows); ++index) {
            std::string row = rows[index] + std::string(", NULL");
            if (typedColumns) {
                row += std::string(", ") + typedValues[index];
            }
            // A uuid is SQLite's 16 bytes of it.
            if (!IsPostgreSql()) {
                static const std::regex uuid("'([0-9a-f]{8})-([0-9a-f]{4})-([0-9a-f]{4})-([0-9a-f]{4})-([0-9a-f]{12})'");
                row = std::regex_replace(row, uuid, "X'$1$2$3$4$5'");
            }
            if (IsPostgreSql()) {
                for (std::size_t at = row.find("X'"); at != std::string::npos; at = row.find("X'")) {
                    const std::size_t end = row.find('\'', at + 2);
                    row = row.substr(0, at) + "decode('" + row.substr(at + 2, end - at - 2) + "', 'hex')" +
                          row.substr(end + 1);
                }
            }
            ASSERT_TRUE(session.Runs("INSERT INTO vxl_sequence_test VALUES (" + row + ")"));
        }
        SQLFreeStmt(session.Statement(), SQL_CLOSE);
    }

    // One sequence drawn from the seed, in process and then through the bridge,
    // after autocommit is set where asked (psqlODBC then describes texts as
    // SQL_WVARCHAR, and still writes them narrow for SQL_C_DEFAULT).
    // The first seed of a test also ends in calls that move values past a
    // channel: every later call then moves them again wherever a query reaches
    // their rows, which one sequence per road shows as well as all would.
    void RunSequence(unsigned seed, const SequenceMenu& menu, bool autocommitSet, bool pastAChannel) {
        const bool typedColumns = &menu == &DefaultSequenceMenu;
        const int calls = std::get<1>(GetParam()) == Road::I386Server ? 120 : 300;
        // Calls that also move values past a channel, after those every seed has
        // drawn all along, which they leave as they were.
        const int callsPastAChannel = !pastAChannel ? 0 : std::get<1>(GetParam()) == Road::I386Server ? 24 : 40;
        const auto begin = [&](RoadSession& session) {
            MakeTable(session, typedColumns);
            if (autocommitSet) {
                EXPECT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttrW(session.Connection(), SQL_ATTR_AUTOCOMMIT,
                                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)));
            }
        };
        std::mt19937 random(seed);
        std::vector<SequenceCall> sequence;
        std::vector<SequenceSight> inProcess;
        {
            const auto session = InProcess();
            begin(*session);
            SequenceApplication application(*session, menu);
            SequenceModel model;
            for (int index = 0; index < calls + callsPastAChannel; ++index) {
                sequence.push_back(index < calls ? NextCall(random, model, !IsPostgreSql(), menu)
                                                 : NextCallPastAChannel(random, model, !IsPostgreSql(), menu));
                inProcess.push_back(application.Make(sequence.back(), IsPostgreSql()));
                model.Take(sequence.back(), inProcess.back(), menu);
            }
            SQLFreeStmt(session->Statement(), SQL_CLOSE);
        }
        // The bridged run goes in a child process of its own (a death test's,
        // forked where the parent holds no bridge): a bridge that ends the
        // program there, as its fatal stop does, fails this seed by name with
        // the child's report, and the seeds after it still run.
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                std::ostringstream report;
                {
                    const auto session = ThroughTheBridge();
                    begin(*session);
                    SequenceApplication application(*session, menu);
                    for (std::size_t index = 0; index < sequence.size(); ++index) {
                        const SequenceSight bridged = application.Make(sequence[index], IsPostgreSql());
                        if (bridged == inProcess[index]) {
                            continue;
                        }
                        report << "seed " << seed << ", call " << index + 1 << " of the sequence, after";
                        for (std::size_t before = index >= 12 ? index - 12 : 0; before <= index; ++before) {
                            report << "\n  " << before + 1 << ": " << sequence[before].Describe(menu);
                        }
                        report << "\nthrough the bridge: " << bridged << "\nin process:         " << inProcess[index];
                        break;
                    }
                }
                LeaveTheBridge();
                std::cerr << report.str() << std::endl;
                std::_Exit(report.str().empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "seed " << seed << ": the sequence through the bridge left otherwise than in process";
    }
};

// Sequences of binding, rebinding, unbinding, executing, preparing, fetching,
// catalog calls, closing and calls on an open result, with the application
// writing into its buffers between them: after every call the bridge leaves
// what in process leaves. The first sequence ends in calls that also insert
// and fetch rows past a channel. The i386 server
// runs emulated, so it gets shorter ones. Besides the fixed seed, seeds whose sequences reach a column bound as
// SQL_C_DEFAULT again mid-result after rows fetched ahead (4, 43), a column
// question the driver refuses (5, 43), and a fetch before a prepared query
// runs, then a close (2808977057).
TEST_P(CallSequencesRoadTest, EveryCallLeavesWhatItLeavesInProcess) {
    const std::vector<unsigned> seeds = TestSeeds({4, 5, 43, 2808977057});
    for (const unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunSequence(seed, CommonSequenceMenu, false, seed == seeds.front());
        LeaveTheBridge();
    }
}

// Sequences over every SQL type of the table and the catalog results, their
// columns bound as SQL_C_DEFAULT at odd and even lengths among a few other C
// types, each row into what the application's buffers hold: every value the
// driver chose a C type for arrives as it wrote it, and so do rows past a
// channel at the first sequence's end. Odd seeds set autocommit first. Besides the fixed seed, seeds whose sequences reach an 8-digit BIGINT
// text after a longer one in the same buffer, a text cut at an odd length, and
// a catalog column fetched after many statements.
TEST_P(CallSequencesRoadTest, DefaultValuesOfEveryTypeLeaveWhatTheyLeaveInProcess) {
    const std::vector<unsigned> seeds = TestSeeds({1, 2, 3});
    for (const unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunSequence(seed, DefaultSequenceMenu, seed % 2 == 1, seed == seeds.front());
        LeaveTheBridge();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CallSequencesRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest
