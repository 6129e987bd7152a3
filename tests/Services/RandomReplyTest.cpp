// Valid replies built at random, some of them mutated, sent in random pieces: each call reads or fails, in time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RawHttpPeer.h"
#include "ReplyCalls.h"
#include "TestSeed.h"

namespace Orlevant::Testing {
namespace {

using namespace std::chrono_literals;

// The 1048576 of the two messages below is this bound written out, so the three have to change
// together.
constexpr std::size_t HeaderBound = std::size_t{1} << 20;
const std::string HeadersExceed = "evaluate: The reply's headers exceed 1048576 bytes";
const std::string FramingExceeds = "evaluate: The reply's headers, chunk extensions and trailers exceed 1048576 bytes";

// One reply as sent, and what a call must answer for it while it is not mutated.
struct Generated {
    // Heads and framed body in one string, exactly as they go over the connection before being cut
    // into pieces.
    std::string bytes;
    std::string answer;
    bool mutated = false;
};

// All choices come from one generator, shared by reference with the test, which must outlive the
// maker. Adding, dropping or moving a draw changes every later reply of a given seed.
class ReplyMaker {
public:
    explicit ReplyMaker(std::mt19937& randomSource) : random(randomSource) {}

    // The parts are built separately and joined at the end, because the padding can be sized only
    // once the interim heads, fields, final line end and chunk framing are known.
    Generated Make() {
        std::string heads;
        // One reply in four draws a count of interim heads, and that count may itself be 0, 1 or
        // 2. They go into heads and so count against the bound.
        for (int interim = Below(4) == 0 ? Below(3) : 0; interim > 0; --interim) {
            heads += Head(OneOf({"HTTP/1.1 100 Continue", "HTTP/1.1 102 Processing", "HTTP/1.1 103 Early Hints"}),
                          Below(2) == 0 ? "Link: </a.css>; rel=preload" : "");
        }
        // Never empty: a success without a body fails the call.
        const std::string body = Text(Below(10) == 0 ? 70'000 + Below(100'000) : 1 + Below(3'000));
        const int framingKind = Below(5);  // length, chunked, length then chunked, chunked then length, to the close
        std::string fields = Line("Content-Type: text/plain");
        for (int count = Below(5); count > 0; --count) {
            fields += Field();
        }
        // Kind 0 states the true length. Kind 2 states a random one, which the chunked coding
        // overrides in HTTP, so a reader trusting the length would return the wrong body. Kind 4
        // gets neither field and ends with the connection.
        if (framingKind == 0 || framingKind == 2) {
            fields += Line("Content-Length: " + std::to_string(framingKind == 0 ? body.size() : Below(100'000)));
        }
        if (framingKind >= 1 && framingKind <= 3) {
            fields += Line(
                OneOf({"Transfer-Encoding: chunked", "transfer-encoding: Chunked", "Transfer-Encoding:  chunked "}));
        }
        if (framingKind == 3) {
            fields += Line("Content-Length: " + std::to_string(Below(100'000)));
        }
        const bool chunked = framingKind >= 1 && framingKind <= 3;
        std::size_t chunkFraming = 0;
        // Has to run before the padding below, which needs the framing bytes counted here.
        const std::string framed = chunked ? Chunks(body, chunkFraming) : body;
        // Now and then a field that brings the heads to the bound, a little under or over it.
        const std::string statusLine = OneOf({"HTTP/1.1 200 OK", "HTTP/1.1 200", "HTTP/1.1 200 ", "HTTP/1.0 200 OK",
                                              "HTTP/1.1 203 Borrowed", "HTTP/1.1 299 Odd but fine"});
        std::string head = Line(statusLine) + fields;
        // Drawn once and kept, since its one or two bytes enter the sum below and the same ending
        // must then be sent.
        const std::string end = Eol();
        if (Below(8) == 0) {
            const std::size_t padLine = std::string("X-Pad: \r\n").size();
            const std::size_t without = heads.size() + head.size() + end.size() + chunkFraming + padLine;
            // Below(7) gives 0 to 6, so the target lies from 3 under the bound to 3 over it. With
            // 1000 bytes without padding and a target of 1048577, 1047577 letters bring heads and
            // framing to exactly one byte too many.
            const std::size_t target = HeaderBound + static_cast<std::size_t>(Below(7)) - 3;
            // The sizes are unsigned: without this check a reply already past the target would
            // wrap the subtraction into a huge length.
            if (target > without) {
                head += "X-Pad: " + std::string(target - without, 'p') + "\r\n";
            }
        }
        heads += head + end;
        Generated reply;
        reply.bytes = heads + framed;
        // Exactly the bound is still allowed. An unchunked reply padded one over fails here; a
        // chunked one has at least 9 bytes of framing outside its heads, so the same padding leads
        // to the second message instead.
        if (heads.size() > HeaderBound) {
            reply.answer = HeadersExceed;
        } else if (heads.size() + chunkFraming > HeaderBound) {
            reply.answer = FramingExceeds;
        } else {
            reply.answer = body;
        }
        return reply;
    }

    // Breaks the reply in one to three places.
    void Mutate(Generated& reply) {
        // From here on the answer no longer binds: a change may be harmless, alter the body or
        // break the reply.
        reply.mutated = true;
        std::string& bytes = reply.bytes;
        // Cutting at position 0 leaves nothing, and Below(0) would ask for an empty range, so
        // emptiness is tested before each change.
        for (int count = 1 + Below(3); count > 0 && !bytes.empty(); --count) {
            const std::size_t at =
                static_cast<std::size_t>(Below(static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30))));
            switch (Below(5)) {
            case 0:
                bytes[at] = static_cast<char>(Below(256));
                break;
            case 1:
                bytes.insert(at, OneOf({"\r\n", "\n", ":", " ", "0", ";", "ffffffff", "HTTP/1.1 100 Continue\r\n\r\n",
                                        "\r\n\r\n"}));
                break;
            case 2:
                bytes.erase(at, 1 + Below(20));
                break;
            case 3:
                // Drops everything from here on, as if the service had closed the connection in
                // the middle of its reply.
                bytes.resize(at);
                break;
            default:
                // Repeats up to 200 bytes in place. substr makes a copy, so the string is not
                // inserted into itself while it moves.
                bytes.insert(at, bytes.substr(at, 1 + Below(200)));
            }
        }
    }

    // Yields 0 to limit - 1; limit must be at least 1. Public because the test draws from the same
    // generator through it.
    int Below(int limit) { return std::uniform_int_distribution<int>(0, limit - 1)(random); }

private:
    const char* OneOf(std::initializer_list<const char*> choices) {
        // The list's array lives only until the call's full expression ends, but the pointer
        // returned is to a string literal and stays valid.
        return choices.begin()[Below(static_cast<int>(choices.size()))];
    }

    std::string Eol() { return Below(6) == 0 ? "\n" : "\r\n"; }
    std::string Line(const std::string& text) { return text + Eol(); }
    std::string Head(const std::string& status, const std::string& field) {
        // An empty field adds no line at all; a blank line there would end the head early. The
        // last Eol is that blank line.
        return Line(status) + (field.empty() ? "" : Line(field)) + Eol();
    }

    std::string Text(std::size_t size) {
        std::string text(size, ' ');
        for (char& c : text) {
            // Codes 32 to 126, the printable ASCII characters: without CR or LF the text cannot
            // end a field or chunk line by itself.
            c = static_cast<char>(' ' + Below(95));
        }
        return text;
    }

    std::string Field() {
        // A quarter of the values are 65530 to 65541 characters long, on both sides of 65536; the
        // rest stay under 200.
        const std::size_t size = Below(4) == 0 ? 65'530 + Below(12) : static_cast<std::size_t>(Below(200));
        std::string field = "X-" + std::string(OneOf({"Trace", "a", "Long-Name-Of-A-Field", "Z9"})) + ":" +
                            std::string(Below(3), ' ') + Text(size);
        // A value folded onto a second line, as older servers write.
        if (Below(10) == 0) {
            // The leading space marks the line as a continuation; without it the line would be a
            // field lacking its colon.
            field += Eol() + " folded on";
        }
        return Line(field);
    }

    std::string Hex(std::size_t value) {
        std::ostringstream text;
        text << std::hex << value;
        // Up to seven leading zeros and either letter case leave the value unchanged: 255 may be
        // written ff, 000ff or 000FF.
        std::string digits = std::string(Below(5) == 0 ? Below(8) : 0, '0') + text.str();
        if (Below(2) == 0) {
            for (char& c : digits) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        return digits;
    }

    // An extension of the chunk-size line, now and then a long one.
    std::string Extension() {
        if (Below(3) != 0) {
            return "";
        }
        return Below(6) == 0 ? ";x=" + std::string(1000 + Below(5000), 'e') : ";name=value";
    }

    // A chunk's own lines end in CR LF; the trailers, being fields, may end in a lone
    // LF. All but the body counts against the bound.
    std::string Chunks(const std::string& body, std::size_t& counted) {
        std::string framed;
        for (std::size_t at = 0; at < body.size();) {
            // At least 1, because a chunk of size zero would end the body early, and at most what
            // is left of it.
            const std::size_t size = std::min<std::size_t>(body.size() - at, 1 + Below(Below(2) == 0 ? 16 : 40'000));
            const std::string sizeLine = Hex(size) + Extension() + "\r\n";
            // The 2 is the CR LF after the data; the data itself is not counted. Ten bytes in one
            // chunk without extras count 3 + 2 for the chunk, 3 for the last chunk and 2 for a CR
            // LF end, 10 in all.
            counted += sizeLine.size() + 2;
            framed += sizeLine + body.substr(at, size) + "\r\n";
            at += size;
        }
        const std::string lastChunk = Hex(0) + Extension() + "\r\n";
        counted += lastChunk.size();
        framed += lastChunk;
        for (int trailers = Below(3); trailers > 0; --trailers) {
            const std::string trailer = Line("X-Checksum: " + Text(static_cast<std::size_t>(Below(100))));
            counted += trailer.size();
            framed += trailer;
        }
        const std::string end = Eol();
        counted += end.size();
        return framed + end;
    }

    std::mt19937& random;
};

// Seeded by the test seed (VXL_TEST_SEED); the seed is printed with every failure.
TEST(RandomReply, EachCallReadsTheBodySentOrFailsWithAMessageInTime) {
    const unsigned seed = VxlTest::TestSeed();
    SCOPED_TRACE("VXL_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    ReplyMaker maker(random);
    // The peak never falls, so the difference taken after the loop is the growth over all rounds
    // together.
    const std::size_t peakBefore = PeakResidentBytes();
    constexpr auto Timeout = 3s;
    for (int round = 0; round < 150; ++round) {
        Generated reply = maker.Make();
        if (maker.Below(5) < 2) {
            maker.Mutate(reply);
        }
        // Pieces cut at random, sometimes a pause between them.
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < reply.bytes.size();) {
            const std::size_t size = 1 + static_cast<std::size_t>(maker.Below(maker.Below(3) == 0 ? 8 : 70'000));
            pieces.push_back(reply.bytes.substr(at, size));
            at += size;
        }
        // Every pause takes at least a millisecond, so only replies of few pieces get them;
        // thousands of pauses could use up the time-out.
        const bool pauses = maker.Below(4) == 0 && pieces.size() < 200;
        // The handler refers to pieces and pauses, which are declared before the peer and
        // therefore destroyed after it.
        RawHttpPeer peer([&](RawHttpConnection& connection) {
            for (const std::string& piece : pieces) {
                if (pauses) {
                    std::this_thread::sleep_for(1ms);
                }
                // A write that reports failure ends the sending, since the rest of the reply would
                // have no reader.
                if (!connection.Write(piece)) {
                    return;
                }
            }
        });
        const auto started = std::chrono::steady_clock::now();
        const std::string answer = EvaluatedText(peer.Port(), Timeout);
        const auto took = std::chrono::steady_clock::now() - started;
        SCOPED_TRACE("round " + std::to_string(round) + (reply.mutated ? ", mutated" : "") +
                     ", reply begins: " + reply.bytes.substr(0, 300));
        if (!reply.mutated) {
            EXPECT_EQ(answer.size(), reply.answer.size());
            // Compared as a bool, so that a mismatch prints 300 characters and not two whole
            // bodies.
            EXPECT_TRUE(answer == reply.answer) << answer.substr(0, 300);
        } else if (answer.rfind("evaluate: ", 0) == 0) {
            // A mutated reply may be read or refused, but a refusal has to say more than the
            // operation's name.
            EXPECT_GT(answer.size(), std::string("evaluate: ").size()) << answer;
        }
        EXPECT_EQ(answer.rfind("not ours: ", 0), std::string::npos) << answer;
        // The deadline, and a margin for a loaded machine.
        EXPECT_LT(took, Timeout + 5s);
    }
    EXPECT_LT(PeakResidentBytes() - peakBefore, PeakGrowthBound());
}

}  // namespace
}  // namespace Orlevant::Testing
