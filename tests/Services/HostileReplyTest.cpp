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

// A call that reads a body fails on a success without one; one that reads none takes it.
std::function<std::string(const ServiceCall&)> LacksTheBody(const std::string& status) {
    return [status](const ServiceCall& call) {
        return call.replyBody.empty() ? call.readAs
                                      : call.operation + ": The service answered " + status +
                                            " without the body that the call needs";
    };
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
    // Successes without a body: never taken for an empty text or document.
    {"NoContent", [](const std::string&) { return std::string("HTTP/1.1 204 No Content\r\n\r\n"); },
     LacksTheBody("204 No Content")},
    {"NoContentWithALength",
     [](const std::string&) { return std::string("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"); },
     LacksTheBody("204 No Content")},
    {"ResetContent",
     [](const std::string&) { return std::string("HTTP/1.1 205 Reset Content\r\nContent-Length: 0\r\n\r\n"); },
     LacksTheBody("205 Reset Content")},
    {"OkWithALengthOfZero", [](const std::string&) { return Ok("", ""); }, LacksTheBody("200 OK")},
    {"OkWithTheLastChunkOnly",
     [](const std::string&) { return "HTTP/1.1 200 OK\r\n" + JsonType + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"; },
     LacksTheBody("200 OK")},
    {"OkClosedAfterItsHead", [](const std::string&) { return "HTTP/1.1 200 OK\r\n" + JsonType + "\r\n"; },
     LacksTheBody("200 OK")},
    {"AcceptedWithoutAReason", [](const std::string&) { return std::string("HTTP/1.1 202\r\nContent-Length: 0\r\n\r\n"); },
     LacksTheBody("202")},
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

// Chunk framing and trailers go on without end from a fast peer: they count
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
        // Each chunk's size and line ends count too: a byte of body per 20 bytes of framing.
        {"chunks of one byte under long sizes",
         [&](RawHttpConnection& c) { Flood(c, head, "0000000000000001\r\nx\r\n"); }},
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
    EXPECT_LT(PeakResidentBytes() - peakBefore, PeakGrowthBound());
}

// What RFC 9112 refuses, and what it lets a recipient take, as the evaluation reads it.
struct StrictCase {
    const char* name;
    std::string reply;
    std::string answer;  // the evaluation's text, or its failure after "evaluate: "
};

const std::string BadLine = "Failed to read the reply: a CR without its LF in a line";
const std::string BadField = "Failed to read the reply: bad field";
const std::string BadChunkSize = "Failed to read the reply: bad chunk size";
const std::string BadChunkLine = "Failed to read the reply: bad chunk: a line of its framing ends without its CR";

std::string Head(const std::string& fields) {
    return "HTTP/1.1 200 OK\r\n" + fields + "\r\n";
}

std::string ChunkedHead(const std::string& coding = "chunked") {
    return Head("Transfer-Encoding: " + coding + "\r\n");
}

const StrictCase StrictCases[] = {
    // Refused: a CR is part of a line end and nothing else.
    {"BareCrInTheStatusLine", "HTTP/1.1 200 O\rK\r\nContent-Length: 2\r\n\r\nok", BadLine},
    {"BareCrInAFieldValue", Head("X-A: a\rb\r\nContent-Length: 2\r\n") + "ok", BadLine},
    {"BareCrBeforeTheColon", Head("X-A\r: a\r\nContent-Length: 2\r\n") + "ok", BadLine},
    {"BareCrInAChunkSize", ChunkedHead() + "2\r;a\r\nok\r\n0\r\n\r\n", BadLine},
    {"BareCrInATrailer", ChunkedHead() + "2\r\nok\r\n0\r\nX-T: a\rb\r\n\r\n", BadLine},
    // Refused: control characters in a field value, a trailer or the reason.
    {"NulInAFieldValue", Head(std::string("X-A: a") + '\0' + "b\r\nContent-Length: 2\r\n") + "ok", BadField},
    {"ControlByteInAFieldValue", Head("X-A: a\x01" "b\r\nContent-Length: 2\r\n") + "ok", BadField},
    {"DeleteInAFieldValue", Head("X-A: a\x7f\r\nContent-Length: 2\r\n") + "ok", BadField},
    {"VerticalTabBeforeChunked", ChunkedHead("\vchunked") + "2\r\nok\r\n0\r\n\r\n", BadField},
    {"ControlByteInAFoldedLine", Head("X-A: a\r\n \x02\r\nContent-Length: 2\r\n") + "ok", BadField},
    {"ControlByteInATrailer", ChunkedHead() + "2\r\nok\r\n0\r\nX-T: \x03\r\n\r\n", BadField},
    {"NulInTheReason", std::string("HTTP/1.1 200 O") + '\0' + "K\r\nContent-Length: 2\r\n\r\nok",
     "Failed to read the reply: bad status line"},
    // Refused: a length list with an empty element.
    {"LengthWithATrailingComma", Head("Content-Length: 2,\r\n") + "ok", "Failed to read the reply: bad Content-Length"},
    {"LengthWithALeadingComma", Head("Content-Length: ,2\r\n") + "ok", "Failed to read the reply: bad Content-Length"},
    // Refused: a chunk's size followed by anything but blanks and extensions.
    {"ChunkSizeFollowedByAWord", ChunkedHead() + "2 ok\r\nok\r\n0\r\n\r\n", BadChunkSize},
    {"ChunkSizeFollowedByLetters", ChunkedHead() + "2xy\r\nok\r\n0\r\n\r\n", BadChunkSize},
    {"ChunkExtensionWithoutAName", ChunkedHead() + "2;\r\nok\r\n0\r\n\r\n", BadChunkSize},
    {"ChunkExtensionWithAnOpenQuote", ChunkedHead() + "2;a=\"x\r\nok\r\n0\r\n\r\n", BadChunkSize},
    // Refused: a chunk's lines end in CR LF.
    {"ChunkSizeEndingInALoneLf", ChunkedHead() + "2\nok\r\n0\r\n\r\n", BadChunkLine},
    {"ChunkDataEndingInALoneLf", ChunkedHead() + "2\r\nok\n0\r\n\r\n", BadChunkLine},
    {"LastChunkEndingInALoneLf", ChunkedHead() + "2\r\nok\r\n0\n\r\n", BadChunkLine},
    // Refused: a coding list that is no list of codings.
    {"CodingWithAnEmptyParameter", ChunkedHead("chunked;") + "2\r\nok\r\n0\r\n\r\n",
     "Failed to read the reply: bad Transfer-Encoding"},
    {"CodingParameterWithoutAValue", ChunkedHead("chunked;a") + "2\r\nok\r\n0\r\n\r\n",
     "Failed to read the reply: bad Transfer-Encoding"},
    // Taken: a quoted comma and semicolon belong to the parameter, so the last coding
    // is x and the body runs to the close, framing and all.
    {"ChunkedInsideAQuotedParameter", ChunkedHead("x;p=\", chunked;\"") + "2\r\nok\r\n0\r\n\r\n",
     "2\r\nok\r\n0\r\n\r\n"},
    // Taken: what a recipient may accept.
    {"HeadLinesEndingInALoneLf", "HTTP/1.1 200 OK\nContent-Type: text/plain\nContent-Length: 2\n\nok", "ok"},
    {"TrailersEndingInALoneLf", ChunkedHead() + "2\r\nok\r\n0\r\nX-T: 1\n\n", "ok"},
    {"FoldedFieldBeforeTheLength", Head("X-A: a\r\n\tb\r\nContent-Length: 2\r\n") + "ok", "ok"},
    {"TabAndHighBytesInAValue", Head("X-A: a\tb \xe4\xff\r\nContent-Length: 2\r\n") + "ok", "ok"},
    {"TheSameLengthTwice", Head("Content-Length: 2, 2\r\n") + "ok", "ok"},
    {"ChunkSizeWithBlanksAndExtensions", ChunkedHead() + "2 ; a = \"q;\\\"\" ;b\r\nok\r\n0;c=d \r\n\r\n", "ok"},
    {"ChunkSizeWithTrailingBlanks", ChunkedHead() + "2  \r\nok\r\n0\r\n\r\n", "ok"},
    {"ChunkedAfterAnotherCoding", ChunkedHead("gzip , chunked") + "2\r\nok\r\n0\r\n\r\n", "ok"},
    {"EmptyElementsInTheCodingList", ChunkedHead(", chunked ,") + "2\r\nok\r\n0\r\n\r\n", "ok"},
    {"CodingWithAParameter", ChunkedHead("chunked ; q=\"a,b\"") + "2\r\nok\r\n0\r\n\r\n", "ok"},
};

void PrintTo(const StrictCase& row, std::ostream* out) {
    *out << row.name;
}

class StrictReply : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictReply, IsReadOrRefusedAsRfc9112Says) {
    const std::string reply = GetParam().reply;
    RawHttpPeer peer([&](RawHttpConnection& connection) { connection.Write(reply); });
    const std::string answer = EvaluatedText(peer.Port(), 20s);
    EXPECT_EQ(answer, GetParam().answer.rfind("Failed", 0) == 0 ? "evaluate: " + GetParam().answer : GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrictReply, ::testing::ValuesIn(StrictCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace Orlevant::Testing
