// Replies that real servers, proxies and hostile peers send, through every call that reads one.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "RawHttpPeer.h"
#include "ReplyCalls.h"

namespace Orlevant::Testing {
namespace {

using namespace std::chrono_literals;

const std::string JsonType = "Content-Type: application/json\r\n";

std::string WithLength(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Chunks(const std::string& body) {
    return (body.empty() ? "" : Hex(body.size()) + "\r\n" + body + "\r\n") + "0\r\n\r\n";
}

std::string Ok(const std::string& fields, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + JsonType + fields + WithLength(body);
}

const std::string ErrorBody = R"({"message":"the service failed","developerMessage":"stack","status":500})";
const std::string FailedReply = "HTTP/1.1 500 Internal Server Error\r\n" + JsonType + WithLength(ErrorBody);
const std::string LongLocation = "http://127.0.0.1:1/" + std::string(70'000, 'l');

struct ReplyShape {
    const char* name;
    std::function<std::string(const std::string& body)> bytes;
    // What the call answers; empty for what the call reads from its own body.
    std::function<std::string(const ServiceCall& call)> answer;
};

std::string Reads(const ServiceCall& call) {
    return call.readAs;
}

std::function<std::string(const ServiceCall&)> Fails(const std::string& text) {
    return [text](const ServiceCall& call) { return call.operation + ": " + text; };
}

std::string FailsRemotely(const ServiceCall& call) {
    return "remote " + call.operation + ": the service failed";
}

const ReplyShape Shapes[] = {
    // Fields longer than one entry of Beast's field table holds.
    {"FieldOf65600Bytes", [](const std::string& b) { return Ok("X-Padding: " + std::string(65'600, 'p') + "\r\n", b); },
     Reads},
    {"FieldsOf900000Bytes",
     [](const std::string& b) {
         return Ok("X-One: " + std::string(300'000, 'p') + "\r\nX-Two: " + std::string(600'000, 'q') + "\r\n", b);
     },
     Reads},
    {"RedirectWithALocationOf70000Bytes",
     [](const std::string&) {
         return "HTTP/1.1 302 Found\r\nLocation: " + LongLocation + "\r\nContent-Length: 0\r\n\r\n";
     },
     Fails("The service answered 302 Found pointing to '" + LongLocation + "'; a redirect is not followed")},
    // Chunked framing wins over a length, in either order and whatever the length says.
    {"ContentLengthBeforeChunked",
     [](const std::string& b) {
         return "HTTP/1.1 200 OK\r\n" + JsonType + "Content-Length: " + std::to_string(b.size()) +
                "\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunks(b);
     },
     Reads},
    {"ChunkedBeforeContentLength",
     [](const std::string& b) {
         return "HTTP/1.1 200 OK\r\n" + JsonType +
                "Transfer-Encoding: chunked\r\nContent-Length: " + std::to_string(b.size()) + "\r\n\r\n" + Chunks(b);
     },
     Reads},
    {"ChunkedUnderAWrongContentLength",
     [](const std::string& b) {
         return "HTTP/1.1 200 OK\r\n" + JsonType + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n" +
                Chunks(b);
     },
     Reads},
    {"StatusLineWithoutReason", [](const std::string& b) { return "HTTP/1.1 200\r\n" + JsonType + WithLength(b); },
     Reads},
    {"StatusLineWithAnEmptyReason", [](const std::string& b) { return "HTTP/1.1 200 \r\n" + JsonType + WithLength(b); },
     Reads},
    {"Http10ReadToTheClose", [](const std::string& b) { return "HTTP/1.0 200 OK\r\n" + JsonType + "\r\n" + b; }, Reads},
    // Interim replies come before the final one; a client takes them unasked.
    {"ContinueBeforeTheReply", [](const std::string& b) { return "HTTP/1.1 100 Continue\r\n\r\n" + Ok("", b); }, Reads},
    {"EarlyHintsWithFieldsBeforeTheReply",
     [](const std::string& b) {
         return "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\nContent-Length: 40\r\n\r\n" + Ok("", b);
     },
     Reads},
    {"ContinueAndProcessingBeforeTheReply",
     [](const std::string& b) { return "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n" + Ok("", b); },
     Reads},
    {"ContinueBeforeAnError", [](const std::string&) { return "HTTP/1.1 100 Continue\r\n\r\n" + FailedReply; },
     FailsRemotely},
    {"EarlyHintsBeforeAnError",
     [](const std::string&) { return "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + FailedReply; }, FailsRemotely},
    {"UnaskedSwitchingProtocols",
     [](const std::string& b) { return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\n" + Ok("", b); },
     Fails("The service answered 101 Switching Protocols to a request that asked for no upgrade")},
};

void PrintTo(const ReplyShape& shape, std::ostream* out) {
    *out << shape.name;
}

class HostileReply : public ::testing::TestWithParam<ReplyShape> {};

TEST_P(HostileReply, EveryCallReadsItOrFailsWithWhatWasWrong) {
    for (const ServiceCall& call : ServiceCalls()) {
        SCOPED_TRACE(call.name);
        const std::string reply = GetParam().bytes(call.replyBody);
        RawHttpPeer peer([&](RawHttpConnection& connection) { connection.Write(reply); });
        EXPECT_EQ(call.call(peer.Port(), 20s), GetParam().answer(call));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileReply, ::testing::ValuesIn(Shapes),
                         [](const auto& row) { return std::string(row.param.name); });

// Writes piece again and again, up to 400 MB, while the client reads.
void Flood(RawHttpConnection& connection, const std::string& head, const std::string& piece) {
    connection.Write(head);
    for (std::size_t written = 0; written < 400'000'000 && connection.Write(piece); written += piece.size()) {
    }
}

// Chunk extensions and trailers go on without end from a fast peer: they count
// against the bound of the headers, and the call ends within its deadline.
TEST(HostileReplyFraming, EndlessExtensionsAndTrailersFailAtTheBoundOfTheHeaders) {
    const std::string head = "HTTP/1.1 200 OK\r\n" + JsonType + "Transfer-Encoding: chunked\r\n\r\n";
    const std::pair<const char*, RawHttpPeer::Script> floods[] = {
        {"extension of a chunk-size line",
         [&](RawHttpConnection& c) { Flood(c, head + "10;ext=", std::string(64 * 1024, 'e')); }},
        {"extension of the last chunk",
         [&](RawHttpConnection& c) { Flood(c, head + "0;ext=", std::string(64 * 1024, 'e')); }},
        {"trailers without their blank line",
         [&](RawHttpConnection& c) { Flood(c, head + "0\r\n", "X-Trailer: " + std::string(64 * 1024, 't') + "\r\n"); }},
    };
    const std::size_t peakBefore = PeakResidentBytes();
    for (const auto& [name, flood] : floods) {
        SCOPED_TRACE(name);
        RawHttpPeer peer(flood);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(EvaluatedText(peer.Port(), 3s),
                  "evaluate: The reply's headers, chunk extensions and trailers exceed 1048576 bytes");
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
    // The bound holds the memory too: the floods together grow the process by little.
    EXPECT_LT(PeakResidentBytes() - peakBefore, PeakGrowthBound);
}

}  // namespace
}  // namespace Orlevant::Testing
