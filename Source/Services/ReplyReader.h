// Reads one HTTP/1.x reply from the bytes a service sends, within fixed bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Orlevant::HttpClient {

// A reply that cannot be read; what() says what was wrong with it.
class ReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One final reply: interim (1xx) replies before it are not part of it.
struct Reply {
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> fields;  // as they came, in order
    std::string body;                                         // the framing removed
};

// Takes the bytes of one connection as they arrive and builds the final reply.
// Interim replies (100, 102, 103 and the rest of 1xx) are read and skipped; a 101
// fails, the request having asked for no upgrade. A chunked Transfer-Encoding wins
// over a Content-Length; without either the body runs to the close. What RFC 9112
// refuses is refused: a CR without its LF, control characters in a field value, a
// chunk's line that ends in a lone LF, a malformed coding list or chunk extension.
// Everything but the body (status lines, fields, a chunk's size, extensions and
// line ends, trailers) together may take headerLimit bytes, the body bodyLimit
// bytes: the reader never holds more than these and one read.
class ReplyReader {
public:
    ReplyReader(std::size_t headerLimit, std::size_t bodyLimit);

    // Takes the next bytes; true once the final reply is whole (bytes after it are
    // ignored). Throws ReplyError for a reply that breaks the syntax or a bound, and
    // std::bad_alloc when the memory runs out.
    bool Feed(std::string_view bytes);
    // The peer has closed: true when that ends a body read to the close. Throws
    // ReplyError ("partial message") for a reply cut short.
    bool FeedEnd();
    // The final reply, once Feed or FeedEnd has said it is whole.
    Reply Take() { return std::move(reply); }

private:
    enum class Stage { StatusLine, Fields, ChunkSize, ChunkData, ChunkEnd, Trailers, LengthBody, BodyToClose, Done };

    enum class LineFound { Line, NotYet, TooLong };
    enum class LineEnd { CrLfOrLf, CrLf };

    bool Parse();
    LineFound NextLine(std::size_t allowance, std::string_view& line, LineEnd ending);
    bool NextFramingLine(std::size_t allowance, const char* overrun, std::string_view& line, LineEnd ending);
    void ReadStatusLine(std::string_view line);
    void ReadField(std::string_view line);
    std::pair<std::string_view, std::string_view> ReadFieldLine(std::string_view line, bool first) const;
    void EndOfHead();
    void ReadChunkSize(std::string_view line);
    void TakeBody(std::size_t count);
    void CountFraming(std::size_t count, const char* overrun);
    std::size_t FramingLeft() const { return headerLimit - framingBytes; }
    [[noreturn]] void Refuse(const std::string& what) const;
    // The bound that a head, chunk extension or trailer (overrun names which) or the body passes.
    [[noreturn]] void RefuseFraming(const char* overrun) const;
    [[noreturn]] void RefuseBody() const;

    const std::size_t headerLimit;
    const std::size_t bodyLimit;
    Stage stage = Stage::StatusLine;
    std::string pending;           // bytes taken and not yet read
    std::size_t position = 0;      // where reading goes on in pending
    std::size_t searched = 0;      // bytes of the line at position searched for its end
    std::size_t framingBytes = 0;  // bytes of the reply so far that are not its body
    std::uint64_t remaining = 0;   // bytes left of the current chunk or of the Content-Length
    bool trailerSeen = false;      // a trailer line has come, which a folded line may go on with
    Reply reply;
};

}  // namespace Orlevant::HttpClient
