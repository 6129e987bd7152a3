// Fuzz target: any bytes as request frames of either channel, answered behind valid handles (a row or an
// execution's reply waiting in pieces, and a parameter value sent ahead, among them), and the value and
// row-record decoders.
#include "ScriptedServerSession.h"
#include "OdbcShmServer/ServerRequests.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <system_error>

using namespace Orlevant;

namespace {

void AnswerAsManagementRequest(const std::uint8_t* data, std::size_t size) {
    // Once with and once without descriptors handed over.
    for (int handOver = 0; handOver < 2; ++handOver) {
        std::vector<std::uint8_t> channel(ManagementChannelSize);
        std::memcpy(channel.data(), data, std::min<std::size_t>(size, channel.size()));
        std::vector<Platform::Ipc::Descriptor> received;
        if (handOver == 1) {
            received.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            received.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        }
        const ThreadStarter start = [](const CreateServerThreadRequest& request, Platform::Ipc::Descriptor,
                                       Platform::Ipc::Descriptor) -> std::uint32_t {
            if (request.channelName.empty()) {
                throw std::system_error(EINVAL, std::generic_category());
            }
            return request.clientThreadId;
        };
        AnswerRequest(channel.data(), static_cast<std::uint32_t>(channel.size()), ManagementHandler(received, start));
    }
}

// What waits on the session's statement when the input's frames come.
enum class Waiting { Nothing, RowInPieces, ReplyInPieces };

// The input as consecutive request frames, each as long as its length field
// says, on a session whose statement has a bound column and input parameter,
// an executed query and a piece of a parameter value sent ahead, so that the
// fuzzer reaches the calls behind the handle checks. A frame cut short by the
// end of the input keeps a channel of its own size, so its length field
// overruns it.
// RowInPieces: the query's first row is longer than a reply and has been
// announced in pieces; ReplyInPieces: the execution's output values are, in a
// session whose replies are short; so that the fuzzer reaches the pieces'
// calls too.
void AnswerAsThreadRequests(const std::uint8_t* data, std::size_t size, Waiting waiting) {
    const bool rowInPieces = waiting == Waiting::RowInPieces;
    const bool replyInPieces = waiting == Waiting::ReplyInPieces;
    constexpr std::uint32_t ShortReplies = 64;
    ServerTest::ScriptedServerSession session(replyInPieces ? ShortReplies : ServerTest::SessionReplyRoom);
    using ServerTest::SessionStatement;
    const std::int32_t columnLength = rowInPieces ? 3 * ServerTest::SessionReplyRoom : 16;
    session.Send(VxOdbcCallCode::BindCol, SessionStatement, std::uint16_t{1}, std::int16_t{SQL_C_CHAR},
                 BindingRecord{1, SQL_C_CHAR, columnLength});
    session.Send(VxOdbcCallCode::BindParameter, SessionStatement, std::uint16_t{1}, std::int16_t{SQL_PARAM_INPUT},
                 std::int16_t{SQL_C_CHAR}, std::int16_t{SQL_VARCHAR}, std::uint64_t{10}, std::int16_t{0},
                 BindingRecord{1, SQL_C_CHAR, 0});
    // More output values than a short reply holds.
    for (std::uint16_t number = 2; replyInPieces && number <= 9; ++number) {
        session.Send(VxOdbcCallCode::BindParameter, SessionStatement, number, std::int16_t{SQL_PARAM_OUTPUT},
                     std::int16_t{SQL_C_CHAR}, std::int16_t{SQL_VARCHAR}, std::uint64_t{10}, std::int16_t{0},
                     BindingRecord{number, SQL_C_CHAR, 16});
    }
    if (rowInPieces) {
        VxlTest::ScriptedAnswer longRows;
        longRows.resultSets.push_back({{"name"}, {{std::string(2 * ServerTest::SessionReplyRoom, 'x')}}});
        session.BackEnd().AnswerSqlContaining("LONG", longRows);
    }
    const std::vector<std::uint8_t> query = rowInPieces ? std::vector<std::uint8_t>{'L', 'O', 'N', 'G', 0}
                                                        : std::vector<std::uint8_t>{'S', 'E', 'L', 'E', 'C', 'T', 0};
    session.Send(VxOdbcCallCode::ExecDirectA, SessionStatement, query, std::uint32_t{1}, std::uint16_t{1},
                 std::int32_t{3}, std::vector<std::uint8_t>{'a', 'b', 'c', 0});
    if (rowInPieces) {
        session.Send(VxOdbcCallCode::FetchBatch, SessionStatement);
    }
    // The first bytes of the next execution's value, which it puts in front of its own.
    session.Send(VxOdbcCallCode::ParameterValuePiece, SessionStatement, std::uint16_t{1}, std::uint8_t{1},
                 std::vector<std::uint8_t>{'x', 'y'});
    for (std::size_t offset = 0; size - offset >= 4;) {
        std::uint32_t length = 0;
        std::memcpy(&length, data + offset, 4);
        const std::size_t left = size - offset;
        const bool whole = length <= left - 4;
        const std::size_t frameSize = whole ? 4 + std::size_t{length} : left;
        std::vector<std::uint8_t> channel(whole ? frameSize + ServerTest::SessionReplyRoom : frameSize);
        std::memcpy(channel.data(), data + offset, frameSize);
        session.Answer(channel.data(), static_cast<std::uint32_t>(channel.size()));
        offset += frameSize;
    }
}

// Records alike in every text and answer.
bool SameRecords(const RowDiagnostics& one, const RowDiagnostics& other) {
    const auto answers = [](const RowDiagnostic& record) {
        return record.fields != nullptr ? *record.fields : std::vector<DiagnosticFieldAnswer>{};
    };
    return std::equal(one.begin(), one.end(), other.begin(), other.end(), [&](const auto& a, const auto& b) {
        return a.state == b.state && a.nativeError == b.nativeError && a.message == b.message && a.own == b.own &&
               answers(a) == answers(b);
    });
}

void ReadAsValues(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    BufferView values(bytes.data(), bytes.size());
    char buffers[2][16];
    std::int64_t indicators[2];
    const ShmColumnBinding targets[2] = {{1, buffers[0], 16, &indicators[0]}, {1, buffers[1], 16, &indicators[1]}};
    try {
        ReadOdbcValue(values);
        ReadBoundValues(values, targets);
    } catch (const std::exception&) {
    }
    // Two fetched rows' records, as the client reads them from a batch, the
    // second after the first: the first is written back as the very bytes it
    // came from, and both, written back and read again, are what was read (a
    // record that repeats the one before may have come whole or as a mark).
    try {
        BufferView records(bytes.data(), bytes.size());
        const SharedRowDiagnostics first = ReadRowDiagnostics(records, nullptr);
        const std::size_t firstSize = bytes.size() - records.Remaining();
        const SharedRowDiagnostics second = ReadRowDiagnostics(records, first);
        std::vector<std::uint8_t> again(RowDiagnosticsSize(*first, nullptr) + RowDiagnosticsSize(*second, first.get()));
        BufferView written(again.data(), again.size());
        WriteRowDiagnostics(written, *first, nullptr);
        WriteRowDiagnostics(written, *second, first.get());
        if (written.Remaining() != 0 || again.size() < firstSize ||
            !std::equal(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(firstSize), bytes.begin())) {
            std::abort();
        }
        BufferView reread(again.data(), again.size());
        const SharedRowDiagnostics firstAgain = ReadRowDiagnostics(reread, nullptr);
        const SharedRowDiagnostics secondAgain = ReadRowDiagnostics(reread, firstAgain);
        if (!SameRecords(*first, *firstAgain) || !SameRecords(*second, *secondAgain)) {
            std::abort();
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AnswerAsManagementRequest(data, size);
    AnswerAsThreadRequests(data, size, Waiting::Nothing);
    AnswerAsThreadRequests(data, size, Waiting::RowInPieces);
    AnswerAsThreadRequests(data, size, Waiting::ReplyInPieces);
    ReadAsValues(data, size);
    return 0;
}
