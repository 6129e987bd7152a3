// Fetch batches from rows the server fetches in arrays: every row, value, indicator, warning and end as one at a time.
#include "ScriptedServerSession.h"
#include "ServerSession.h"

#include "OdbcShmServer/ServerRowArray.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"
#include "OdbcBridgeCommonLib/WireFrame.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Orlevant;
using ServerTest::ScriptedServerSession;
using ServerTest::ServerSession;
using ServerTest::SessionConnection;
using ServerTest::SessionReply;
using ServerTest::SessionStatement;
using VxlTest::TestDataSource;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Names are VARCHAR(20): a buffer of 4 bytes cuts "truncated"; 100 holds any name.
constexpr std::int32_t CutNameLength = 4;
constexpr std::int32_t WholeNameLength = 100;
// Rows of one id and one short name go into arrays of the most rows.
constexpr int ArrayRows = static_cast<int>(ServerRowArray::MostRows);

Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::int16_t ReturnCode(const SessionReply& reply) {
    BufferView payload(const_cast<std::uint8_t*>(reply.payload.data()), reply.payload.size());
    return reply.type == 0 ? payload.Read<std::int16_t>() : std::int16_t{-99};
}

// A row as the client reads it: return code, then each item as column:NULL,
// column:<integer> (column 1 when integerFirst) or column:<text>/<indicator>;
// records holds the records of the batch's last row that carried them, and
// receives the row's own, when it carries them.
std::string ReadRow(BufferView& batch, bool integerFirst, std::int16_t& result, SharedRowDiagnostics& records) {
    result = batch.Read<std::int16_t>();
    std::string row = std::to_string(result);
    const auto items = batch.Read<std::uint32_t>();
    for (std::uint32_t item = 0; item < items; ++item) {
        const auto column = batch.Read<std::uint16_t>();
        const auto indicator = batch.Read<std::int32_t>();
        const auto count = batch.Read<std::uint32_t>();
        const auto [bytes, size] = batch.ReadSpan(count);
        row += " " + std::to_string(column) + ":";
        if (indicator == SQL_NULL_DATA) {
            row += "NULL";
        } else if (integerFirst && column == 1) {
            std::int32_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            row += std::to_string(value);
        } else {
            row += std::string(reinterpret_cast<const char*>(bytes)) + "/" + std::to_string(indicator);
        }
        static_cast<void>(size);
    }
    // The row's own records, which the client shows for the row.
    if (RowCarriesDiagnostics(result)) {
        records = ReadRowDiagnostics(batch, records);
    }
    return row;
}

// Every row of the result, batch by batch, each row with warnings followed by the
// SQLSTATEs of the records it carries (in brackets); a batch ends with "|".
std::vector<std::string> FetchAll(ServerSession& session, bool integerFirst) {
    std::vector<std::string> rows;
    for (;;) {
        const SessionReply reply = session.Send(VxOdbcCallCode::FetchBatch, SessionStatement);
        if (reply.type != 0) {
            rows.push_back("refused");
            return rows;
        }
        BufferView batch(const_cast<std::uint8_t*>(reply.payload.data()), reply.payload.size());
        batch.Read<std::int16_t>();  // the header's return code before the batch
        std::int16_t result = SQL_SUCCESS;
        SharedRowDiagnostics records;
        while (batch.Remaining() > 0) {
            rows.push_back(ReadRow(batch, integerFirst, result, records));
            if (result == SQL_SUCCESS_WITH_INFO) {
                std::string diagnostics = "[";
                for (const RowDiagnostic& record : *records) {
                    diagnostics += (diagnostics.size() > 1 ? " " : "") +
                                   std::string(record.state.begin(), record.state.begin() + 5);
                }
                rows.push_back(diagnostics + "]");
            }
        }
        rows.push_back("|");
        if (!SQL_SUCCEEDED(result)) {
            return rows;
        }
    }
}

struct RowsCase {
    const char* name = "";
    int rows = 0;
    std::vector<int> truncated{};  // ids whose name does not fit
    int nullEvery = 0;             // every id divisible by it has a NULL name; 0: none
};

// The progress of a batch that pauses after its third row until a call of
// another thread has started, and then a while longer, and counts the rows
// published. Nothing tells the writer that the call is done: a call that changes
// the statement beside the writer is a race that ThreadSanitizer sees.
class PausingProgress : public ReplyProgress {
public:
    explicit PausingProgress(std::uint32_t size) : size_(size) {}

    void Publish(const BufferView& payload) noexcept override {
        published_ = static_cast<std::uint32_t>(size_ - ReplyHeaderSize - payload.Remaining());
        if (rows_.fetch_add(1) + 1 == PauseAfterRows) {
            paused_.store(true);
            for (int tries = 0; tries < 10000 && !callStarted_.load(); ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Time enough for a call that does not wait for the batch to have answered.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    std::uint32_t Published() const noexcept override { return published_; }

    bool AwaitPause() const {
        for (int tries = 0; tries < 10000 && !paused_.load(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return paused_.load();
    }
    void CallStarts() { callStarted_.store(true); }
    int Rows() const { return rows_.load(); }

private:
    static constexpr int PauseAfterRows = 3;
    std::uint32_t size_;
    std::uint32_t published_ = 0;
    std::atomic<int> rows_{0};
    std::atomic<bool> paused_{false};
    std::atomic<bool> callStarted_{false};
};

struct CallDuringBatchCase {
    const char* name = "";
    std::function<SessionReply(ServerSession&)> call;
    bool waitsForTheBatch = true;
    // The driver's answer may be a refusal; the server's answer still comes when it should.
    bool driverMayRefuse = false;
};

class ServerRowArrayTest : public ::testing::TestWithParam<TestDataSource> {
protected:
    static void SetUpTestSuite() { VxlTest::UseTestDataSources(); }

    void SetUp() override {
        const TestDataSource& source = GetParam();
        session_ = std::make_unique<ServerSession>(std::make_unique<VxOdbcDirectBackEnd>(), source.dsn, source.user,
                                                   source.password, std::uint32_t{1} << 20);
        Execute("DROP TABLE IF EXISTS vxl_row_array_test");
        ASSERT_EQ(Execute("CREATE TABLE vxl_row_array_test (id INTEGER, name VARCHAR(20))"), SQL_SUCCESS);
    }

    void TearDown() override { Execute("DROP TABLE IF EXISTS vxl_row_array_test"); }

    std::int16_t Execute(const std::string& sql) {
        session_->Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_CLOSE});
        return ReturnCode(session_->Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Text(sql), std::uint32_t{0}));
    }

    static std::string NameOf(const RowsCase& rowsCase, int id) {
        if (std::find(rowsCase.truncated.begin(), rowsCase.truncated.end(), id) != rowsCase.truncated.end()) {
            return "'truncated'";
        }
        return rowsCase.nullEvery != 0 && id % rowsCase.nullEvery == 0 ? "NULL" : "'n" + std::to_string(id % 100) + "'";
    }

    void Fill(const RowsCase& rowsCase) {
        std::string values;
        for (int id = 1; id <= rowsCase.rows; ++id) {
            values += (values.empty() ? "" : ", ") + ("(" + std::to_string(id) + ", " + NameOf(rowsCase, id) + ")");
            if (id % 200 == 0 || id == rowsCase.rows) {
                ASSERT_EQ(Execute("INSERT INTO vxl_row_array_test VALUES " + values), SQL_SUCCESS) << rowsCase.name;
                values.clear();
            }
        }
    }

    // What fetching one row at a time hands the client: each warned row with its
    // one record, its truncation, and a batch that ends at the end.
    static std::vector<std::string> OneRowAtATime(const RowsCase& rowsCase) {
        std::vector<std::string> rows;
        for (int id = 1; id <= rowsCase.rows; ++id) {
            const std::string name = NameOf(rowsCase, id);
            if (name == "'truncated'") {
                rows.insert(rows.end(), {"1 1:" + std::to_string(id) + " 2:tru/9", "[01004]"});
            } else {
                const std::string text = name == "NULL" ? "NULL" : name.substr(1, name.size() - 2) + "/" +
                                                                     std::to_string(name.size() - 2);
                rows.push_back("0 1:" + std::to_string(id) + " 2:" + text);
            }
        }
        rows.insert(rows.end(), {"100", "|"});
        return rows;
    }

    // Executes the ordered SELECT with rows bound as (SLONG id, CHAR name[nameLength]).
    void StartSelect(std::int32_t nameLength) {
        EXPECT_EQ(Execute("SELECT id, name FROM vxl_row_array_test ORDER BY id"), SQL_SUCCESS);
        for (const BindingRecord& record :
             {BindingRecord{1, SQL_C_SLONG, 0}, BindingRecord{2, SQL_C_CHAR, nameLength}}) {
            EXPECT_EQ(ReturnCode(session_->Send(VxOdbcCallCode::BindCol, SessionStatement, record.number,
                                                record.cType, record)),
                      SQL_SUCCESS);
        }
    }

    // The batches of the whole result so bound.
    std::vector<std::string> Select(std::int32_t nameLength) {
        StartSelect(nameLength);
        return FetchAll(*session_, true);
    }

    // Makes the call on another thread while the result of rowsCase, selected
    // anew, is written into a fetch batch, and checks when it was answered and
    // that the batch hands out the result's rows once and in order.
    void ExpectAnsweredDuringBatch(const CallDuringBatchCase& during, const RowsCase& rowsCase) {
        SCOPED_TRACE(during.name);
        const std::vector<std::string> oneByOne = OneRowAtATime(rowsCase);
        const std::size_t wholeBatch = oneByOne.size() - 1;  // every row and the end, in one batch
        StartSelect(WholeNameLength);
        PausingProgress progress(std::uint32_t{1} << 20);
        SessionReply batch;
        std::thread writer(
            [&] { batch = session_->SendPublishing(progress, VxOdbcCallCode::FetchBatch, SessionStatement); });
        SessionReply answer;
        int rowsWhenAnswered = -1;
        if (progress.AwaitPause()) {
            std::thread caller([&] {
                progress.CallStarts();
                answer = during.call(*session_);
                rowsWhenAnswered = progress.Rows();
            });
            caller.join();
        }
        progress.CallStarts();
        writer.join();
        ASSERT_EQ(answer.type, 0);
        EXPECT_TRUE(during.driverMayRefuse || SQL_SUCCEEDED(ReturnCode(answer)));
        ASSERT_EQ(batch.type, 0);
        BufferView rows(batch.payload.data(), batch.payload.size());
        rows.Read<std::int16_t>();  // the header's return code before the batch
        std::vector<std::string> handedOut;
        std::int16_t result = SQL_SUCCESS;
        SharedRowDiagnostics records;
        while (rows.Remaining() > 0 && handedOut.size() < wholeBatch) {
            handedOut.push_back(ReadRow(rows, true, result, records));
        }
        // Every row is the result's next one, up to its end; a cancelled batch may end early.
        std::vector<std::string> fetched = handedOut;
        if (!fetched.empty() && (fetched.back() == "100" || fetched.back() == "-1")) {
            fetched.pop_back();
        }
        EXPECT_EQ(fetched, std::vector<std::string>(oneByOne.begin(), oneByOne.begin() + fetched.size()));
        if (during.waitsForTheBatch) {
            EXPECT_EQ(handedOut.size(), wholeBatch);
            EXPECT_EQ(rowsWhenAnswered, static_cast<int>(handedOut.size()));
        } else {
            EXPECT_LT(rowsWhenAnswered, static_cast<int>(wholeBatch));
        }
    }

    std::unique_ptr<ServerSession> session_;
};

// Only the return code of each batch's last row decides where it ends, so the
// expected batches are those of a reply too large to end any other way.
TEST_P(ServerRowArrayTest, RowsOfArraysLeaveAsOneRowAtATime) {
    const RowsCase cases[] = {
        {"shorter than one array", 3, {}, 2},
        {"ends exactly on an array's end", ArrayRows, {}, 10},
        {"one row past two arrays", 2 * ArrayRows + 1, {}, 0},
        {"truncations in the middle of arrays", 2 * ArrayRows + 30, {100, ArrayRows + 50, 2 * ArrayRows + 5}, 7},
        {"a truncation on an array's last row", ArrayRows + 3, {ArrayRows}, 0},
        {"neighbouring truncations", 40, {20, 21, 22}, 0},
    };
    for (const RowsCase& rowsCase : cases) {
        ASSERT_EQ(Execute("DELETE FROM vxl_row_array_test"), SQL_SUCCESS);
        Fill(rowsCase);
        // A buffer that every name fits lets the server use row arrays.
        const std::int32_t nameLength = rowsCase.truncated.empty() ? WholeNameLength : CutNameLength;
        EXPECT_EQ(Select(nameLength), OneRowAtATime(rowsCase)) << rowsCase.name;
    }
}

// Bindings kept for the next result: its values are judged anew, so a value that
// the kept buffer cuts still comes with its warning on its own row.
TEST_P(ServerRowArrayTest, ANewResultOnKeptBindingsIsJudgedAnew) {
    const RowsCase rowsCase{"kept bindings", 30, {12}, 0};
    Fill(rowsCase);
    ASSERT_EQ(Select(WholeNameLength).size(), 32u);
    std::string twelveNames = "name";
    for (int more = 1; more < 12; ++more) {
        twelveNames += " || name";
    }
    ASSERT_EQ(Execute("SELECT id, " + twelveNames + " FROM vxl_row_array_test ORDER BY id"), SQL_SUCCESS);
    std::vector<std::string> warned;
    const std::vector<std::string> rows = FetchAll(*session_, true);
    for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
        if (rows[row].starts_with("1 ")) {
            warned.insert(warned.end(), {rows[row], rows[row + 1]});
        }
    }
    std::string cut;
    for (int copy = 0; copy < 12; ++copy) {
        cut += "truncated";
    }
    const std::vector<std::string> expected = {
        "1 1:12 2:" + cut.substr(0, WholeNameLength - 1) + "/" + std::to_string(cut.size()), "[01004]"};
    EXPECT_EQ(warned, expected);
}

struct BindingChangeCase {
    const char* name = "";
    std::vector<BindingRecord> before{};  // bound at the start of the result
    std::vector<BindingRecord> after{};   // bound after its first batch; a record of length -1 unbinds
    bool unbindAll = false;               // SQL_UNBIND before the records of after
    bool integerFirstAfter = true;        // column 1 is still an SQL_C_SLONG
};

// A binding changed between batches reaches every row of the later batches, as
// when the server fetches one row at a time, though the first batch ended in the
// middle of a rowset the driver could have filled further.
TEST_P(ServerRowArrayTest, BindingsChangedBetweenBatchesReachEveryLaterRow) {
    const TestDataSource& source = GetParam();
    // Room for a few dozen rows a batch, far fewer than an array holds.
    ServerSession small(std::make_unique<VxOdbcDirectBackEnd>(), source.dsn, source.user, source.password,
                        std::uint32_t{4096});
    const RowsCase rowsCase{"rows", ArrayRows + 40, {}, 0};
    Fill(rowsCase);
    const BindingRecord id{1, SQL_C_SLONG, 0};
    const BindingRecord idAsText{1, SQL_C_CHAR, 20};
    const BindingRecord name{2, SQL_C_CHAR, WholeNameLength};
    const BindingRecord unbindName{2, SQL_C_CHAR, NullBufferLength};
    const BindingChangeCase cases[] = {
        {"rebind a column to another type", {id, name}, {idAsText}, false, false},
        {"unbind a column", {id, name}, {unbindName}},
        {"bind a column that was not bound", {id}, {name}},
        {"unbind every column, then bind one", {id, name}, {name}, true, false},
    };
    auto bind = [&small](const BindingRecord& record) {
        return ReturnCode(small.Send(VxOdbcCallCode::BindCol, SessionStatement, record.number, record.cType, record));
    };
    for (const BindingChangeCase& change : cases) {
        small.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_CLOSE});
        small.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_UNBIND});
        ASSERT_EQ(ReturnCode(small.Send(VxOdbcCallCode::ExecDirectA, SessionStatement,
                                        Text("SELECT id, name FROM vxl_row_array_test ORDER BY id"),
                                        std::uint32_t{0})),
                  SQL_SUCCESS);
        for (const BindingRecord& record : change.before) {
            ASSERT_EQ(bind(record), SQL_SUCCESS) << change.name;
        }
        const SessionReply first = small.Send(VxOdbcCallCode::FetchBatch, SessionStatement);
        ASSERT_EQ(first.type, 0) << change.name;
        BufferView batch(const_cast<std::uint8_t*>(first.payload.data()), first.payload.size());
        batch.Read<std::int16_t>();  // the header's return code before the batch
        int firstBatchRows = 0;
        SharedRowDiagnostics records;
        for (std::int16_t result = SQL_SUCCESS; batch.Remaining() > 0; ++firstBatchRows) {
            ReadRow(batch, true, result, records);
        }
        ASSERT_LT(firstBatchRows, ArrayRows - 1) << change.name;
        if (change.unbindAll) {
            small.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_UNBIND});
        }
        for (const BindingRecord& record : change.after) {
            ASSERT_EQ(bind(record), SQL_SUCCESS) << change.name;
        }
        // What each later row carries under the bindings now in force.
        const bool idBound = !change.unbindAll;
        const bool nameBound = change.after.front().number == 2 ? change.after.front().bufferLength > 0
                                                                : change.before.size() > 1;
        std::vector<std::string> expected;
        for (int row = firstBatchRows + 1; row <= rowsCase.rows; ++row) {
            std::string line = "0";
            if (idBound) {
                const std::string text = std::to_string(row);
                line += " 1:" + (change.integerFirstAfter ? text : text + "/" + std::to_string(text.size()));
            }
            if (nameBound) {
                const std::string text = "n" + std::to_string(row % 100);
                line += " 2:" + text + "/" + std::to_string(text.size());
            }
            expected.push_back(line);
        }
        expected.push_back("100");
        std::vector<std::string> later = FetchAll(small, change.integerFirstAfter);
        std::erase(later, "|");
        EXPECT_EQ(later, expected) << change.name;
    }
}

// A value longer than its column's declared size is cut though its buffer was
// judged wide enough: its warning comes inside a rowset, with the row's own
// record. The rows after it go ahead in its batch, and no row waits in the
// server for the next batch, so a binding changed after the batch reaches every
// later row.
TEST_P(ServerRowArrayTest, RowsAfterAWarnedRowOfARowsetGoInItsBatch) {
    const RowsCase rowsCase{"rows", 2 * ArrayRows + 20, {}, 0};
    Fill(rowsCase);
    const std::string longName(WholeNameLength + 50, 'x');
    if (Execute("UPDATE vxl_row_array_test SET name = '" + longName + "' WHERE id = 100") != SQL_SUCCESS) {
        GTEST_SKIP() << "the database keeps a VARCHAR within its declared size";
    }
    ASSERT_EQ(Execute("SELECT id, name FROM vxl_row_array_test ORDER BY id"), SQL_SUCCESS);
    for (const BindingRecord& record :
         {BindingRecord{1, SQL_C_SLONG, 0}, BindingRecord{2, SQL_C_CHAR, WholeNameLength}}) {
        ASSERT_EQ(ReturnCode(session_->Send(VxOdbcCallCode::BindCol, SessionStatement, record.number, record.cType,
                                            record)),
                  SQL_SUCCESS);
    }
    const SessionReply first = session_->Send(VxOdbcCallCode::FetchBatch, SessionStatement);
    ASSERT_EQ(first.type, 0);
    BufferView batch(const_cast<std::uint8_t*>(first.payload.data()), first.payload.size());
    batch.Read<std::int16_t>();  // the header's return code before the batch
    std::vector<std::string> rows;
    RowDiagnostics warnedRecords;
    SharedRowDiagnostics records;
    for (std::int16_t result = SQL_SUCCESS; batch.Remaining() > 0;) {
        rows.push_back(ReadRow(batch, true, result, records));
        if (result == SQL_SUCCESS_WITH_INFO) {
            warnedRecords = *records;
        }
    }
    // The result's first row comes alone, the rowset after it, and more rows after that.
    ASSERT_GT(rows.size(), static_cast<std::size_t>(ArrayRows) + 1);
    EXPECT_EQ(rows[99], "1 1:100 2:" + longName.substr(0, WholeNameLength - 1) + "/" +
                            std::to_string(longName.size()));
    ASSERT_EQ(warnedRecords.size(), 1u);
    EXPECT_EQ(std::string(warnedRecords[0].state.begin(), warnedRecords[0].state.begin() + 5), "01004");
    const auto lastInBatch = static_cast<int>(rows.size());
    if (lastInBatch <= rowsCase.rows) {
        const std::string lastName = "n" + std::to_string(lastInBatch % 100);
        EXPECT_EQ(rows.back(),
                  "0 1:" + std::to_string(lastInBatch) + " 2:" + lastName + "/" + std::to_string(lastName.size()));
    }

    const BindingRecord idAsText{1, SQL_C_CHAR, 20};
    ASSERT_EQ(ReturnCode(session_->Send(VxOdbcCallCode::BindCol, SessionStatement, idAsText.number, idAsText.cType,
                                        idAsText)),
              SQL_SUCCESS);
    std::vector<std::string> expected;
    for (int row = lastInBatch + 1; row <= rowsCase.rows; ++row) {
        const std::string id = std::to_string(row);
        const std::string name = "n" + std::to_string(row % 100);
        expected.push_back("0 1:" + id + "/" + std::to_string(id.size()) + " 2:" + name + "/" +
                           std::to_string(name.size()));
    }
    expected.push_back("100");
    std::vector<std::string> later = lastInBatch <= rowsCase.rows ? FetchAll(*session_, false)
                                                                  : std::vector<std::string>{"100"};
    std::erase(later, "|");
    EXPECT_EQ(later, expected);
}

// A call that another client thread makes on the statement while a fetch batch
// is written is answered once the batch is whole, as if made between batches; a
// cancel, which is meant for the call running, is answered at once and ends the
// batch at its next row. The batch hands out the result's rows once and in order.
TEST_P(ServerRowArrayTest, CallsOfAnotherThreadWaitForTheBatchBeingWrittenButACancelDoesNot) {
    const RowsCase rowsCase{"two arrays", 2 * ArrayRows, {}, 0};
    Fill(rowsCase);
    const CallDuringBatchCase cases[] = {
        {"a cancel",
         [](ServerSession& session) { return session.Send(VxOdbcCallCode::Cancel, SessionStatement); }, false},
        {"a column description",
         [](ServerSession& session) {
             return session.Send(VxOdbcCallCode::DescribeColA, SessionStatement, std::uint16_t{2}, std::int16_t{32});
         }},
        {"a close",
         [](ServerSession& session) {
             return session.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_CLOSE});
         }},
        // Last: the statement is gone afterwards.
        {"a drop",
         [](ServerSession& session) {
             return session.Send(VxOdbcCallCode::FreeStmt, SessionStatement, std::uint16_t{SQL_DROP});
         }},
    };
    for (const CallDuringBatchCase& during : cases) {
        ExpectAnsweredDuringBatch(during, rowsCase);
    }
}

// A disconnect frees the connection's statements in the driver: it waits for the
// batch being written on one of them as a drop does.
TEST_P(ServerRowArrayTest, ADisconnectWaitsForTheBatchBeingWrittenOnItsStatements) {
    const RowsCase rowsCase{"two arrays", 2 * ArrayRows, {}, 0};
    Fill(rowsCase);
    // The SQLite driver refuses to disconnect while a result is open.
    ExpectAnsweredDuringBatch({"a disconnect",
                               [](ServerSession& session) {
                                   return session.Send(VxOdbcCallCode::Disconnect, SessionConnection);
                               },
                               true, true},
                              rowsCase);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ServerRowArrayTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

// A driver that refuses row arrays is asked one row at a time, and its rows,
// warnings, NULLs and end arrive as before.
TEST(ServerRowArrayRefusedTest, ADriverWithoutRowArraysFetchesOneRowAtATime) {
    ScriptedServerSession session;
    VxlTest::ScriptedAnswer five;
    five.resultSets.push_back(
        {{"name"}, {{std::string("a")}, {std::string("bb")}, {std::string("long")}, {std::nullopt}, {std::string("c")}}});
    session.BackEnd().AnswerSqlContaining("FIVE ROWS", five);
    ASSERT_EQ(ReturnCode(session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, Text("FIVE ROWS"),
                                      std::uint32_t{0})),
              SQL_SUCCESS);
    ASSERT_EQ(ReturnCode(session.Send(VxOdbcCallCode::BindCol, SessionStatement, std::uint16_t{1},
                                      std::int16_t{SQL_C_CHAR}, BindingRecord{1, SQL_C_CHAR, CutNameLength})),
              SQL_SUCCESS);
    const std::vector<std::string> expected = {"0 1:a/1", "0 1:bb/2", "1 1:lon/4", "[]",
                                               "0 1:NULL", "0 1:c/1",  "100",       "|"};
    EXPECT_EQ(FetchAll(session, false), expected);
}

}  // namespace
