// Every information type, connection attribute and diagnostic field that the call-level interface
// can name, in buffers of every kind of length, through both servers as in process: every byte inside
// the application's buffer, every length and every return code is what the same call gives in
// process, but where ODBC leaves it undefined (each such exclusion is named where it is made).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeRoads.h"
#include "GuardedBuffer.h"

namespace VxlTest {
namespace {

// Every number in the ranges that ODBC's headers give these arguments (the
// standard's and the driver manager's), known or not: an unknown one must be
// refused as in process too.
std::vector<int> NumbersIn(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> numbers;
    for (const auto& [first, last] : ranges) {
        for (int number = first; number <= last; ++number) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

const std::vector<int> InformationTypes = NumbersIn({{0, 180}, {10000, 10025}});
const std::vector<int> ConnectionAttributes = NumbersIn({{0, 12}, {100, 125}, {1200, 1212}, {10000, 10016}});
const std::vector<int> DiagnosticFields = NumbersIn({{-1250, -1246}, {-2, 14}});

// The driver's own handles and library are addresses in the process that
// answers, which differ between any two processes.
bool IsAddressInformation(int type) {
    return type == SQL_DRIVER_HENV || type == SQL_DRIVER_HDBC || type == SQL_DRIVER_HSTMT ||
           type == SQL_DRIVER_HLIB || type == SQL_DRIVER_HDESC;
}

// The lengths of every class: a null buffer, none, one byte, two, odd, short,
// huge and negative; the exact length of each answer is added from the answer.
struct LengthCase {
    std::string name;
    SQLINTEGER length;
    bool nullBuffer;
};

std::vector<LengthCase> LengthClasses() {
    return {{"null buffer", 64, true}, {"0", 0, false},   {"1", 1, false},     {"2", 2, false},
            {"3", 3, false},           {"5", 5, false},   {"huge", 2000, false}, {"-1", -1, false}};
}

// A buffer for an answer of any type: the length asked, and room for the
// largest integer, which a driver writes whatever the length.
constexpr std::size_t IntegerRoom = 8;

std::size_t RoomFor(SQLINTEGER length) { return std::max<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), IntegerRoom); }

// One call of a value-returning function into a guarded buffer of the case's length.
using ValueCall = std::function<SQLRETURN(SQLPOINTER value, SQLINTEGER length, SQLLEN* told)>;

CallOutcome CallInto(const LengthCase& lengthCase, const ValueCall& call, const std::function<std::string()>& state) {
    const std::size_t room = RoomFor(lengthCase.length);
    GuardedBuffer buffer(room);
    buffer.Refill();
    SQLLEN told = UntouchedLength;
    CallOutcome outcome;
    outcome.result = call(lengthCase.nullBuffer ? nullptr : buffer.Data(), lengthCase.length, &told);
    if (outcome.result != SQL_SUCCESS && outcome.result != SQL_NO_DATA && state) {
        outcome.state = state();
    }
    outcome.length = told;
    outcome.bytes = buffer.Region(room);
    outcome.guardsKept = buffer.GuardsKept();
    return outcome;
}

constexpr SQLINTEGER NullBufferLength = std::numeric_limits<SQLINTEGER>::min();

// One named call with one length, and its outcome on each road; whole is the
// in-process answer of the same call in a buffer that holds any answer.
struct Answer {
    std::string name;
    SQLINTEGER length = 0;  // of a buffer; a null buffer's is NullBufferLength
    SQLINTEGER unit = 1;
    CallOutcome whole;
    CallOutcome inProcess;
    CallOutcome bridged;
    // The same call in process in a buffer of the case's length, for the
    // records of a text cut by the driver (asked only where the table says).
    std::optional<CallOutcome> asked;
};

// The bytes of a whole answer's text: up to its terminator, where the length told
// counts bytes, or units (unixODBC's wide SQLSTATE field); none for no text. A
// text's units are not NUL, or, narrow, it is UTF-16 of ASCII letters (psqlODBC's
// narrow information under unixODBC), whose empty text is two NULs; a number of
// 0 is wider than an empty text's terminator alone.
std::optional<SQLINTEGER> TextBytes(const CallOutcome& whole, SQLINTEGER unit) {
    if (!SQL_SUCCEEDED(whole.result) || whole.length < 0 || whole.length == UntouchedLength) {
        return std::nullopt;
    }
    const auto isNul = [&](SQLLEN at) {
        return at + unit <= static_cast<SQLLEN>(whole.bytes.size()) &&
               std::all_of(whole.bytes.begin() + at, whole.bytes.begin() + at + unit, [](std::uint8_t b) { return b == 0; });
    };
    const auto isFill = [&](SQLLEN at) { return at < static_cast<SQLLEN>(whole.bytes.size()) && whole.bytes[at] == Fill; };
    for (const SQLLEN bytes : {whole.length, whole.length * unit}) {
        if (!isNul(bytes)) {
            continue;
        }
        if (bytes == 0) {
            if (isFill(unit) || (unit == 1 && isNul(1) && isFill(2))) {
                return 0;
            }
            continue;
        }
        bool units = true;
        bool utf16 = unit == 1 && bytes % 2 == 0;
        for (SQLLEN index = 0; index < bytes; index += unit) {
            units = units && !isNul(index);
            utf16 = utf16 && (whole.bytes[static_cast<std::size_t>(index)] == 0) == (index % 2 == 1);
        }
        if (units || utf16) {
            return static_cast<SQLINTEGER>(bytes);
        }
    }
    return std::nullopt;
}

bool IsText(const CallOutcome& whole, SQLINTEGER unit) { return TextBytes(whole, unit).has_value(); }

// What ODBC says the call gives in a buffer of the answer's length, from the
// whole text: as many whole units as fit with the terminator, and the
// terminator; the whole length told; SQL_SUCCESS_WITH_INFO for a cut (of an
// empty text too, in a buffer without room for its terminator), without a
// record of 01004, as unixODBC cuts its own texts in process, or with the
// records of the same call in process where the driver cuts the text.
CallOutcome CutAsOdbcSays(const Answer& answer) {
    const CallOutcome& whole = answer.whole;
    CallOutcome expected = whole;
    expected.bytes.assign(RoomFor(answer.length), Fill);
    const SQLINTEGER room = answer.length / answer.unit;
    const SQLINTEGER units = *TextBytes(whole, answer.unit) / answer.unit;
    // The text up to its first NUL: psqlODBC's narrow information arrives as
    // UTF-16 under unixODBC in process, and reads as its first letter.
    SQLINTEGER read = 0;
    while (read < units && !std::all_of(whole.bytes.begin() + read * answer.unit,
                                        whole.bytes.begin() + (read + 1) * answer.unit,
                                        [](std::uint8_t b) { return b == 0; })) {
        ++read;
    }
    const SQLINTEGER kept = std::max(0, std::min(read, room - 1));
    if (room > 0) {
        std::copy_n(whole.bytes.begin(), kept * answer.unit, expected.bytes.begin());
        std::fill_n(expected.bytes.begin() + kept * answer.unit, answer.unit, std::uint8_t{0});
    }
    if (units >= room) {
        expected.result = SQL_SUCCESS_WITH_INFO;
    }
    if (answer.asked) {
        expected.state = answer.asked->state;
    }
    return expected;
}

// A number's answer as in process, but for the length told, which ODBC
// defines for texts only (SQLite3 ODBC leaves it alone for its 16-bit numbers,
// which the bridge cannot tell from a length of 0).
bool SameNumber(const Answer& answer) {
    CallOutcome inProcess = answer.inProcess;
    if (inProcess.length == UntouchedLength && answer.bridged.length == 0) {
        inProcess.length = 0;
    }
    return answer.bridged == inProcess;
}

// The calls of a table: each argument with each length class, and with the
// exact length of its in-process answer and one short of it.
class AnswerTable {
public:
    using Argument = std::function<CallOutcome(const LengthCase&)>;

    // recordsOfTheCut: the driver, not the driver manager, cuts the text in
    // process, and the records of that call are compared.
    void Add(std::string name, Argument argument, SQLINTEGER unit, bool recordsOfTheCut = false) {
        arguments_.push_back({std::move(name), std::move(argument), unit, recordsOfTheCut, {}});
    }

    void AnswerInProcess() {
        for (Entry& entry : arguments_) {
            entry.lengths = LengthClasses();
            const CallOutcome whole = entry.argument({"whole", 2000, false});
            if (SQL_SUCCEEDED(whole.result) && whole.length >= 0 && whole.length < 1000) {
                const auto exact = static_cast<SQLINTEGER>(whole.length) + entry.unit;
                entry.lengths.push_back({"exact", exact, false});
                entry.lengths.push_back({"exact - 1", exact - 1, false});
            }
            for (const LengthCase& length : entry.lengths) {
                Answer answer{entry.name + " with length " + length.name,
                              length.nullBuffer ? NullBufferLength : length.length, entry.unit, whole, {}, {}, {}};
                // A text in a buffer is what ODBC says for the whole text (SameAnswer): the
                // driver manager's own cuts in process are no reference, and overrun a
                // short buffer (unixODBC copies -1 bytes of its own texts into one of 0),
                // so they are not asked.
                const bool cutAsOdbcSays = IsText(whole, entry.unit) && !length.nullBuffer && length.length >= 0;
                if (cutAsOdbcSays && entry.recordsOfTheCut) {
                    answer.asked = entry.argument(length);
                }
                answer.inProcess = cutAsOdbcSays ? CutAsOdbcSays(answer) : entry.argument(length);
                answers_.push_back(std::move(answer));
            }
        }
    }

    void AnswerThroughTheBridge() {
        std::size_t answer = 0;
        for (Entry& entry : arguments_) {
            for (const LengthCase& length : entry.lengths) {
                answers_[answer++].bridged = entry.argument(length);
            }
        }
    }

    const std::vector<Answer>& Answers() const { return answers_; }

private:
    struct Entry {
        std::string name;
        Argument argument;
        SQLINTEGER unit;
        bool recordsOfTheCut;
        std::vector<LengthCase> lengths;
    };
    std::vector<Entry> arguments_;
    std::vector<Answer> answers_;
};

bool Identical(const Answer& answer) { return answer.bridged == answer.inProcess; }

// A text, which the driver manager and the drivers cut unlike ODBC in process
// (a wide terminator past the buffer, none at all, a cut length told), is what
// ODBC says for the whole text in process; a negative length or a null buffer
// as in process; a number as SameNumber says.
bool SameAnswer(const Answer& answer) {
    if (IsText(answer.whole, answer.unit) && answer.length >= 0) {
        return answer.bridged == CutAsOdbcSays(answer);
    }
    return IsText(answer.whole, answer.unit) ? Identical(answer) : SameNumber(answer);
}

// The session of the road that the table is answered on now.
struct RoadNow {
    RoadSession* session = nullptr;
    bool inProcess = true;
};

class InterfaceAnswersRoadTest : public DriverAndRoadTest {
protected:
    void SetUp() override { CheckTheI386ServersHeap(); }
    void TearDown() override { LeaveTheBridge(); }

    // Fills the table in process and through the bridge, with the session each
    // road gives, and reports every answer that differs.
    void CompareRoads(const std::function<void(AnswerTable&, RoadNow&)>& fill,
                      const std::function<bool(const Answer&)>& same = Identical) {
        RoadNow road;
        AnswerTable table;
        fill(table, road);
        {
            const auto inProcess = InProcess();
            road = {inProcess.get(), true};
            table.AnswerInProcess();
        }
        const auto bridged = ThroughTheBridge();
        road = {bridged.get(), false};
        table.AnswerThroughTheBridge();
        for (const Answer& answer : table.Answers()) {
            EXPECT_TRUE(answer.bridged.guardsKept) << answer.name << ": " << answer.bridged;
            // Where the driver manager writes past the buffer in process, only the bridge's writes count.
            if (answer.inProcess.guardsKept && !same(answer)) {
                ADD_FAILURE() << answer.name << "\nthrough the bridge: " << answer.bridged
                              << "\nin process:         " << answer.inProcess;
            }
        }
    }
};

TEST_P(InterfaceAnswersRoadTest, EveryInformationTypeWithEveryLengthAnswersAsInProcess) {
    CompareRoads(
        [](AnswerTable& table, RoadNow& road) {
            for (const int type : InformationTypes) {
                if (IsAddressInformation(type)) {
                    continue;
                }
                for (const bool wide : {false, true}) {
                    table.Add((wide ? "SQLGetInfoW " : "SQLGetInfo ") + std::to_string(type),
                              [&road, type, wide](const LengthCase& length) {
                                  // unixODBC copies -1 bytes of its own texts for a negative
                                  // length in process: not asked there; it refuses the length
                                  // of the driver's texts, as the bridge refuses every one.
                                  if (road.inProcess && length.length < 0) {
                                      return CallOutcome{SQL_ERROR, "S1090", UntouchedLength,
                                                         std::vector<std::uint8_t>(IntegerRoom, Fill), true};
                                  }
                                  return CallInto(
                                      length,
                                      [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
                                          SQLSMALLINT shortTold = UntouchedLength;
                                          const auto infoType = static_cast<SQLUSMALLINT>(type);
                                          const auto asked = static_cast<SQLSMALLINT>(bufferLength);
                                          const SQLRETURN result =
                                              wide ? SQLGetInfoW(road.session->Connection(), infoType, value, asked, &shortTold)
                                                   : SQLGetInfo(road.session->Connection(), infoType, value, asked, &shortTold);
                                          *told = shortTold;
                                          return result;
                                      },
                                      [&road] { return road.session->ConnectionError().state; });
                              },
                              wide ? 2 : 1);
                }
            }
        },
        SameAnswer);
}

// Both drivers write through a connection attribute's null value pointer in
// process (SQLite3 ODBC 0.9998 overruns its own stack, psqlODBC 13.02 ends the
// program): not asked.
TEST_P(InterfaceAnswersRoadTest, EveryConnectionAttributeWithEveryLengthAnswersAsInProcess) {
    CompareRoads([](AnswerTable& table, RoadNow& road) {
        for (const int attribute : ConnectionAttributes) {
            table.Add("SQLGetConnectAttrW " + std::to_string(attribute),
                      [&road, attribute](const LengthCase& length) {
                          if (length.nullBuffer) {
                              return CallOutcome{};
                          }
                          return CallInto(
                              length,
                              [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
                                  SQLINTEGER longTold = UntouchedLength;
                                  const SQLRETURN result =
                                      SQLGetConnectAttrW(road.session->Connection(), attribute, value, bufferLength, &longTold);
                                  *told = longTold;
                                  return result;
                              },
                              [&road] { return road.session->ConnectionError().state; });
                      },
                      2);
        }
    },
    // A text as ODBC says for the whole text in process (unixODBC writes a wide
    // terminator past a short buffer), and nothing at all in a buffer of a
    // negative length, for which unixODBC answers anything in process; a
    // number as in process; a failed call's buffers, which ODBC leaves
    // undefined (SQLite3 ODBC writes 4 bytes of 0 with its S1C00), are not
    // compared. Through the i386 server, a value that a driver writes in 64
    // bits in process by its own choice (SQLite3 ODBC's SQL_BIND_TYPE and
    // SQL_ATTR_METADATA_ID, psqlODBC's SQL_ATTR_QUIET_MODE) arrives as the 32
    // bits that its i386 build writes: no i386 process can tell its width.
    // psqlODBC 13.02 answers SQL_ATTR_CURRENT_CATALOG with narrow bytes to the
    // wide call, as many as the database's name has, none of them NUL as a
    // UTF-16 text of ASCII letters has: no UTF-16 text to compare, the guards
    // alone hold.
    [i386 = std::get<1>(GetParam()) == Road::I386Server](const Answer& answer) {
        if (SQL_SUCCEEDED(answer.whole.result) && answer.whole.length > 0 && answer.whole.length != UntouchedLength &&
            IsText(answer.whole, 1) &&
            std::none_of(answer.whole.bytes.begin(), answer.whole.bytes.begin() + answer.whole.length,
                         [](std::uint8_t b) { return b == 0; })) {
            return true;
        }
        if (answer.inProcess.result == SQL_ERROR) {
            return answer.bridged.result == SQL_ERROR && answer.bridged.state == answer.inProcess.state;
        }
        if (IsText(answer.whole, answer.unit) && answer.length < 0 && answer.length != NullBufferLength) {
            return std::all_of(answer.bridged.bytes.begin(), answer.bridged.bytes.end(),
                               [](std::uint8_t b) { return b == Fill; });
        }
        if (i386 && !IsText(answer.whole, answer.unit) && answer.inProcess.bytes.size() >= 8 &&
            answer.bridged.bytes.size() >= 8 && std::equal(answer.bridged.bytes.begin(), answer.bridged.bytes.begin() + 4,
                                                           answer.inProcess.bytes.begin()) &&
            std::all_of(answer.bridged.bytes.begin() + 4, answer.bridged.bytes.end(), [](std::uint8_t b) { return b == Fill; }) &&
            std::none_of(answer.inProcess.bytes.begin() + 4, answer.inProcess.bytes.begin() + 8,
                         [](std::uint8_t b) { return b == Fill; })) {
            Answer narrowed = answer;
            narrowed.inProcess.bytes = answer.bridged.bytes;
            if (answer.inProcess.length == 8 && answer.bridged.length == 4) {
                narrowed.inProcess.length = 4;
            }
            return SameAnswer(narrowed);
        }
        return SameAnswer(answer);
    });
}

// A diagnostic record's message in a buffer of the case's length, told in
// bytes: the call is given the buffer's units and places for the state and
// native error.
using RecordCall = std::function<SQLRETURN(SQLWCHAR* state, SQLINTEGER* native, SQLPOINTER message, SQLSMALLINT units,
                                           SQLSMALLINT* told)>;

CallOutcome MessageInto(bool wide, const LengthCase& length, const RecordCall& call) {
    return CallInto(
        length,
        [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT shortTold = UntouchedLength;
            const auto units = static_cast<SQLSMALLINT>(wide ? bufferLength / 2 : bufferLength);
            const SQLRETURN result = call(state, &native, value, units, &shortTold);
            *told = shortTold == UntouchedLength ? UntouchedLength : shortTold * (wide ? 2 : 1);
            return result;
        },
        {});
}

// SQLGetDiagRec(W)'s message of the same record in a buffer of the same size,
// told in the field's bytes: what the field of the message text must give.
CallOutcome RecordMessage(RoadSession& session, SQLSMALLINT record, bool wide, const LengthCase& length) {
    return MessageInto(wide, length, [&](SQLWCHAR* state, SQLINTEGER* native, SQLPOINTER message, SQLSMALLINT units,
                                         SQLSMALLINT* told) {
        return wide ? SQLGetDiagRecW(SQL_HANDLE_STMT, session.Statement(), record, state, native,
                                     static_cast<SQLWCHAR*>(message), units, told)
                    : SQLGetDiagRec(SQL_HANDLE_STMT, session.Statement(), record, reinterpret_cast<SQLCHAR*>(state),
                                    native, static_cast<SQLCHAR*>(message), units, told);
    });
}

// Whether a call succeeded and told a length but wrote nothing into its buffer.
bool WroteNothing(const CallOutcome& outcome) {
    return SQL_SUCCEEDED(outcome.result) && outcome.length > 0 && outcome.length != UntouchedLength &&
           std::all_of(outcome.bytes.begin(), outcome.bytes.end(), [](std::uint8_t b) { return b == Fill; });
}

// A failed statement's diagnostics: every field of its header and of records 1
// and 2 (there is one), and the records, with every length. Where unixODBC's
// field call loses a text in process (it tells psqlODBC's message's length and
// writes nothing of it), the bridge gives the text the record has, as the
// record call gives it in process.
TEST_P(InterfaceAnswersRoadTest, EveryDiagnosticFieldAndRecordWithEveryLengthAnswersAsInProcess) {
    const bool sqlite = !IsPostgreSql();
    CompareRoads([sqlite](AnswerTable& table, RoadNow& road) {
        table.Add("a failing statement",
                  [&road](const LengthCase&) {
                      CallOutcome outcome;
                      outcome.result = road.session->Runs("SELECT nothing FROM vxl_no_such_table") ? SQL_SUCCESS : SQL_ERROR;
                      return outcome;
                  },
                  1);
        for (const SQLSMALLINT record : {0, 1, 2}) {
            for (const int field : DiagnosticFields) {
                for (const bool wide : {false, true}) {
                    const std::string name = std::string(wide ? "SQLGetDiagFieldW" : "SQLGetDiagField") + " record " +
                                             std::to_string(record) + " field " + std::to_string(field);
                    table.Add(
                        name,
                        [&road, record, field, wide, sqlite](const LengthCase& length) {
                            // The drivers write through a field's null value pointer in
                            // process (SQLite3 ODBC ends the program): not asked.
                            if (length.nullBuffer) {
                                return CallOutcome{};
                            }
                            // unixODBC writes hundreds of bytes around a buffer of length 0
                            // or below for these fields of a SQLite record, in process: not asked.
                            const bool aroundTheBuffer =
                                sqlite && record > 0 && length.length <= 0 &&
                                (field == SQL_DIAG_SQLSTATE || (wide && field == SQL_DIAG_MESSAGE_TEXT));
                            if (aroundTheBuffer && road.inProcess) {
                                CallOutcome skipped;
                                skipped.guardsKept = false;
                                return skipped;
                            }
                            const CallOutcome outcome = CallInto(
                                length,
                                [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
                                    SQLSMALLINT shortTold = UntouchedLength;
                                    const auto asked = static_cast<SQLSMALLINT>(bufferLength);
                                    const auto id = static_cast<SQLSMALLINT>(field);
                                    const SQLRETURN result =
                                        wide ? SQLGetDiagFieldW(SQL_HANDLE_STMT, road.session->Statement(), record, id,
                                                                value, asked, &shortTold)
                                             : SQLGetDiagField(SQL_HANDLE_STMT, road.session->Statement(), record, id,
                                                               value, asked, &shortTold);
                                    *told = shortTold;
                                    return result;
                                },
                                {});
                            if (road.inProcess && field == SQL_DIAG_MESSAGE_TEXT && length.length >= 0 &&
                                WroteNothing(outcome)) {
                                return RecordMessage(*road.session, record, wide, length);
                            }
                            return outcome;
                        },
                        wide ? 2 : 1);
                }
            }
            for (const bool wide : {false, true}) {
                table.Add(std::string(wide ? "SQLGetDiagRecW" : "SQLGetDiagRec") + " record " + std::to_string(record),
                          [&road, record, wide](const LengthCase& length) {
                              return RecordMessage(*road.session, record, wide, length);
                          },
                          wide ? 2 : 1);
            }
        }
    },
    // Texts and numbers as SameAnswer says; SQLite3 ODBC's row and column numbers
    // of a record, which it leaves uninitialised, only as present. A call that
    // fails or finds no record writes nothing through the bridge; its length, which
    // ODBC leaves undefined then (unixODBC sets some to 0 and leaves others), is
    // not compared, nor what unixODBC writes into psqlODBC's SQLSTATE for no record.
    [sqlite](const Answer& answer) {
        if (answer.inProcess.result == SQL_NO_DATA || answer.inProcess.result == SQL_ERROR) {
            const bool nothingWritten = std::all_of(answer.bridged.bytes.begin(), answer.bridged.bytes.end(),
                                                    [](std::uint8_t b) { return b == Fill; });
            return answer.bridged.result == answer.inProcess.result &&
                   (nothingWritten || answer.bridged.bytes == answer.inProcess.bytes);
        }
        return SameAnswer(answer) ||
               (sqlite && (answer.name.find(" field -1248 ") != std::string::npos ||
                           answer.name.find(" field -1247 ") != std::string::npos) &&
                answer.bridged.result == answer.inProcess.result);
    });
}

// The bytes of a call's fixed-size outputs, each filled before the call: what
// each holds after it, in the order given.
class FixedOutputs {
public:
    template <typename Value>
    Value* Add() {
        regions_.push_back(std::vector<std::uint8_t>(sizeof(Value), Fill));
        return reinterpret_cast<Value*>(regions_.back().data());
    }

    CallOutcome Outcome(SQLRETURN result) const {
        CallOutcome outcome;
        outcome.result = result;
        outcome.length = UntouchedLength;
        for (const auto& region : regions_) {
            outcome.bytes.insert(outcome.bytes.end(), region.begin(), region.end());
        }
        return outcome;
    }

private:
    // A deque keeps every region where it is while more are added.
    std::deque<std::vector<std::uint8_t>> regions_;
};

const char* const ResultQuery = "SELECT 1 AS n, 'some text' AS a_longer_column_name_here";

// Every column the call can be given: the bookmark, the result's two, and one past them.
const std::vector<SQLUSMALLINT> ResultColumns = {0, 1, 2, 3};

// Every field number that the headers name for SQLColAttributes and
// SQLColAttribute, and the unknown ones among and around them.
const std::vector<int> ColumnFields = NumbersIn({{0, 40}, {1001, 1014}, {1099, 1099}, {1212, 1212}});

// The name of a column in a buffer of the case's length, told in bytes.
CallOutcome ColumnName(RoadSession& session, SQLUSMALLINT column, bool wide, const LengthCase& length) {
    return CallInto(
        length,
        [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
            SQLSMALLINT shortTold = UntouchedLength;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            const SQLRETURN result =
                wide ? SQLDescribeColW(session.Statement(), column, static_cast<SQLWCHAR*>(value),
                                       static_cast<SQLSMALLINT>(bufferLength / 2), &shortTold, &type, &size, &digits,
                                       &nullable)
                     : SQLDescribeCol(session.Statement(), column, static_cast<SQLCHAR*>(value),
                                      static_cast<SQLSMALLINT>(bufferLength), &shortTold, &type, &size, &digits,
                                      &nullable);
            *told = shortTold == UntouchedLength ? UntouchedLength : shortTold * (wide ? 2 : 1);
            return result;
        },
        [&session] { return session.Error().state; });
}

// A column's type, size, digits and nullability, without its name, or with
// every output null.
CallOutcome ColumnDescription(RoadSession& session, SQLUSMALLINT column, bool wide, bool nullOutputs) {
    FixedOutputs outputs;
    SQLSMALLINT* type = outputs.Add<SQLSMALLINT>();
    SQLULEN* size = outputs.Add<SQLULEN>();
    SQLSMALLINT* digits = outputs.Add<SQLSMALLINT>();
    SQLSMALLINT* nullable = outputs.Add<SQLSMALLINT>();
    if (nullOutputs) {
        type = nullptr;
        size = nullptr;
        digits = nullptr;
        nullable = nullptr;
    }
    const SQLRETURN result =
        wide ? SQLDescribeColW(session.Statement(), column, nullptr, 0, nullptr, type, size, digits, nullable)
             : SQLDescribeCol(session.Statement(), column, nullptr, 0, nullptr, type, size, digits, nullable);
    CallOutcome outcome = outputs.Outcome(result);
    if (result != SQL_SUCCESS) {
        outcome.state = session.Error().state;
    }
    return outcome;
}

// A column's attribute: its text in a buffer of the case's length, told in
// bytes, with the number in a place of its own.
CallOutcome ColumnAttributeText(RoadSession& session, SQLUSMALLINT column, int field, bool wide,
                                const LengthCase& length) {
    return CallInto(
        length,
        [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
            SQLSMALLINT shortTold = UntouchedLength;
            SQLLEN number = 0;
            const auto id = static_cast<SQLUSMALLINT>(field);
            const auto asked = static_cast<SQLSMALLINT>(bufferLength);
            const SQLRETURN result = wide ? SQLColAttributesW(session.Statement(), column, id, value, asked, &shortTold, &number)
                                          : SQLColAttributes(session.Statement(), column, id, value, asked, &shortTold, &number);
            *told = shortTold;
            return result;
        },
        [&session] { return session.Error().state; });
}

// A column's attribute: its number, with the text in a whole buffer of its own.
CallOutcome ColumnAttributeNumber(RoadSession& session, SQLUSMALLINT column, int field, bool wide, bool nullNumber) {
    FixedOutputs outputs;
    SQLLEN* number = outputs.Add<SQLLEN>();
    std::vector<std::uint8_t> text(2000);
    SQLSMALLINT told = 0;
    const auto id = static_cast<SQLUSMALLINT>(field);
    const auto asked = static_cast<SQLSMALLINT>(text.size());
    SQLLEN* numberAsked = nullNumber ? nullptr : number;
    const SQLRETURN result =
        wide ? SQLColAttributesW(session.Statement(), column, id, text.data(), asked, &told, numberAsked)
             : SQLColAttributes(session.Statement(), column, id, text.data(), asked, &told, numberAsked);
    CallOutcome outcome = outputs.Outcome(result);
    if (result != SQL_SUCCESS) {
        outcome.state = session.Error().state;
    }
    return outcome;
}

// The query whose columns the table asks about, run first on each road.
void AddTheQuery(AnswerTable& table, RoadNow& road) {
    table.Add("the query",
              [&road](const LengthCase&) {
                  CallOutcome outcome;
                  outcome.result = road.session->Runs(ResultQuery) ? SQL_SUCCESS : SQL_ERROR;
                  return outcome;
              },
              1);
}

std::string OfColumn(const char* call, SQLUSMALLINT column) {
    return std::string(call) + " column " + std::to_string(column);
}

// Every column's name in every length, and its description without a name.
TEST_P(InterfaceAnswersRoadTest, EveryColumnDescriptionWithEveryLengthAnswersAsInProcess) {
    CompareRoads(
        [](AnswerTable& table, RoadNow& road) {
            AddTheQuery(table, road);
            for (const SQLUSMALLINT column : ResultColumns) {
                for (const bool wide : {false, true}) {
                    const char* call = wide ? "SQLDescribeColW" : "SQLDescribeCol";
                    table.Add(OfColumn(call, column) + " name",
                              [&road, column, wide](const LengthCase& length) {
                                  return ColumnName(*road.session, column, wide, length);
                              },
                              wide ? 2 : 1);
                    table.Add(OfColumn(call, column) + " description",
                              [&road, column, wide](const LengthCase& length) {
                                  return ColumnDescription(*road.session, column, wide, length.nullBuffer);
                              },
                              1);
                }
            }
        },
        SameAnswer);
}

// Every field of every column: its text in every length, and its number. The
// narrow SQLColAttributes serves only the display size and ends the program
// for every other field before any back end, on both roads alike: only the
// display size is asked of it.
TEST_P(InterfaceAnswersRoadTest, EveryColumnAttributeWithEveryLengthAnswersAsInProcess) {
    CompareRoads(
        [](AnswerTable& table, RoadNow& road) {
            AddTheQuery(table, road);
            for (const SQLUSMALLINT column : ResultColumns) {
                for (const bool wide : {false, true}) {
                    for (const int field : ColumnFields) {
                        if (!wide && field != SQL_COLUMN_DISPLAY_SIZE) {
                            continue;
                        }
                        const std::string call = OfColumn(wide ? "SQLColAttributesW" : "SQLColAttributes", column) +
                                                 " field " + std::to_string(field);
                        table.Add(call + " text",
                                  [&road, column, field, wide](const LengthCase& length) {
                                      return ColumnAttributeText(*road.session, column, field, wide, length);
                                  },
                                  wide ? 2 : 1, true);
                        table.Add(call + " number",
                                  [&road, column, field, wide](const LengthCase& length) {
                                      return ColumnAttributeNumber(*road.session, column, field, wide, length.nullBuffer);
                                  },
                                  1);
                    }
                }
            }
        },
    // Texts and numbers as SameAnswer says. A call that fails writes nothing
    // through the bridge; the length it tells then, which ODBC leaves undefined
    // (unixODBC sets psqlODBC's to 0 in process), is not compared. A text in a
    // buffer of a negative length is refused as ODBC says (HY090, nothing
    // written) where in process the driver's column check comes first, or
    // unixODBC answers the cut of a text with twice a length never told.
    [](const Answer& answer) {
        const bool nothingWritten = std::all_of(answer.bridged.bytes.begin(), answer.bridged.bytes.end(),
                                                [](std::uint8_t b) { return b == Fill; });
        const bool refusedLength = answer.bridged.result == SQL_ERROR && answer.bridged.state == "S1090";
        if (answer.length < 0 && answer.length != NullBufferLength && refusedLength && nothingWritten) {
            return true;
        }
        if (answer.inProcess.result == SQL_ERROR) {
            return answer.bridged.result == SQL_ERROR && answer.bridged.state == answer.inProcess.state &&
                   (nothingWritten || answer.bridged.bytes == answer.inProcess.bytes);
        }
        return SameAnswer(answer);
    });
}

// A text attribute that the buffer cuts, asked once of a fresh result as an
// application asks it: the return code, the length told and every byte of the
// buffer are what ODBC says for the whole text (SameAnswer), and the
// statement's records afterwards are those of the same call in process, the
// driver's 01004 among them, or none where the driver answers SQL_SUCCESS.
TEST_P(InterfaceAnswersRoadTest, ACutColumnAttributeTextLeavesTheDriversRecordsAsInProcess) {
    struct Cut {
        SQLUSMALLINT column;
        SQLUSMALLINT field;
        SQLSMALLINT length;
    };
    const auto wholeName = static_cast<SQLSMALLINT>(2 * std::string("a_longer_column_name_here").size());
    const std::vector<Cut> cuts = {{2, SQL_COLUMN_NAME, 0},         {2, SQL_COLUMN_NAME, 2},
                                   {2, SQL_COLUMN_NAME, 7},         {2, SQL_COLUMN_LABEL, 20},
                                   {2, SQL_COLUMN_NAME, wholeName}, {2, SQL_COLUMN_NAME, wholeName + 2},
                                   {1, SQL_COLUMN_TYPE_NAME, 4}};
    struct Asked {
        CallOutcome whole;
        CallOutcome cut;
        std::string records;
    };
    const auto askAll = [&](RoadSession& session) {
        std::vector<Asked> outcomes;
        for (const Cut& cut : cuts) {
            Asked asked;
            for (const SQLSMALLINT length : {SQLSMALLINT{2000}, cut.length}) {
                EXPECT_TRUE(session.Runs(ResultQuery));
                asked.cut = CallInto({"cut", length, false},
                                     [&](SQLPOINTER value, SQLINTEGER bufferLength, SQLLEN* told) {
                                         SQLSMALLINT shortTold = UntouchedLength;
                                         SQLLEN number = 0;
                                         const SQLRETURN result =
                                             SQLColAttributesW(session.Statement(), cut.column, cut.field, value,
                                                               static_cast<SQLSMALLINT>(bufferLength), &shortTold, &number);
                                         *told = shortTold;
                                         return result;
                                     },
                                     {});
                asked.whole = length == 2000 ? asked.cut : asked.whole;
            }
            asked.records = RecordStates(session.Statement());
            outcomes.push_back(asked);
        }
        return outcomes;
    };
    const auto [inProcess, bridged] = InProcessThenBridged(askAll);
    ASSERT_EQ(bridged.size(), cuts.size());
    for (std::size_t cut = 0; cut < cuts.size(); ++cut) {
        const std::string name = "column " + std::to_string(cuts[cut].column) + " field " +
                                 std::to_string(cuts[cut].field) + " in " + std::to_string(cuts[cut].length) + " bytes";
        ASSERT_TRUE(IsText(inProcess[cut].whole, 2)) << name << ": " << inProcess[cut].whole;
        const Answer answer{name, cuts[cut].length, 2, inProcess[cut].whole, {}, bridged[cut].cut, std::nullopt};
        EXPECT_EQ(bridged[cut].cut, CutAsOdbcSays(answer)) << name;
        EXPECT_EQ(bridged[cut].records, inProcess[cut].records) << name << ": the statement's records";
    }
}

// SQLError(W) on a statement that has just failed, which hands out its record
// once: its message in a buffer of the case's length, told in bytes, or its
// state and native error.
CallOutcome FreshErrorMessage(RoadSession& session, bool wide, const LengthCase& length) {
    EXPECT_FALSE(session.Runs("SELECT nothing FROM vxl_no_such_table"));
    return MessageInto(wide, length, [&](SQLWCHAR* state, SQLINTEGER* native, SQLPOINTER message, SQLSMALLINT units,
                                         SQLSMALLINT* told) {
        return wide ? SQLErrorW(SQL_NULL_HENV, SQL_NULL_HDBC, session.Statement(), state, native,
                                static_cast<SQLWCHAR*>(message), units, told)
                    : SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, session.Statement(), reinterpret_cast<SQLCHAR*>(state),
                               native, static_cast<SQLCHAR*>(message), units, told);
    });
}

CallOutcome FreshErrorStateAndNative(RoadSession& session, bool wide) {
    EXPECT_FALSE(session.Runs("SELECT nothing FROM vxl_no_such_table"));
    FixedOutputs outputs;
    auto* state = outputs.Add<std::array<SQLWCHAR, 6>>();
    SQLINTEGER* native = outputs.Add<SQLINTEGER>();
    std::vector<SQLWCHAR> message(1000);
    SQLSMALLINT told = 0;
    const auto room = static_cast<SQLSMALLINT>(message.size());
    const SQLRETURN result =
        wide ? SQLErrorW(SQL_NULL_HENV, SQL_NULL_HDBC, session.Statement(), state->data(), native, message.data(), room, &told)
             : SQLError(SQL_NULL_HENV, SQL_NULL_HDBC, session.Statement(), reinterpret_cast<SQLCHAR*>(state->data()),
                        native, reinterpret_cast<SQLCHAR*>(message.data()), room, &told);
    return outputs.Outcome(result);
}

TEST_P(InterfaceAnswersRoadTest, EveryErrorWithEveryLengthAnswersAsInProcess) {
    CompareRoads(
        [](AnswerTable& table, RoadNow& road) {
            for (const bool wide : {false, true}) {
                table.Add(wide ? "SQLErrorW message" : "SQLError message",
                          [&road, wide](const LengthCase& length) { return FreshErrorMessage(*road.session, wide, length); },
                          wide ? 2 : 1);
                table.Add(wide ? "SQLErrorW state and native error" : "SQLError state and native error",
                          [&road, wide](const LengthCase&) { return FreshErrorStateAndNative(*road.session, wide); }, 1);
            }
        },
        SameAnswer);
}

INSTANTIATE_TEST_SUITE_P(Drivers, InterfaceAnswersRoadTest,
                         ::testing::Combine(::testing::ValuesIn(TestDataSources()),
                                            ::testing::Values(Road::I386Server, Road::NativeServer)),
                         DriverAndRoadName);

}  // namespace
}  // namespace VxlTest
