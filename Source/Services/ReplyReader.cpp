// The reply's syntax as servers and proxies write it, read within bounds that no reply can pass.
#include "ReplyReader.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace Orlevant::HttpClient {

namespace {

// More hex digits than any chunk within the bounds needs, leading zeros and all.
constexpr std::size_t MaxChunkSizeDigits = 64;

const char* const HeadOverrun = "The reply's headers exceed ";
const char* const ChunkOverrun = "The reply's headers, chunk extensions and trailers exceed ";

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return IsTokenChar(c); });
}

// What a field value or a reason phrase may hold: visible characters, blanks and
// bytes from 0x80 on. NUL and the other control characters are refused, as a
// recipient that does not replace them must.
bool IsValueText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); });
}

bool SameName(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() &&
           std::equal(name.begin(), name.end(), wanted.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Reads the parts of a list of codings or of a chunk's extensions, where a comma
// or a semicolon inside a quoted string is part of the string.
class Scanner {
public:
    explicit Scanner(std::string_view text) : rest(text) {}

    bool AtEnd() const { return rest.empty(); }
    void SkipBlanks() {
        while (!rest.empty() && IsSpace(rest.front())) {
            rest.remove_prefix(1);
        }
    }
    bool Take(char wanted) {
        if (rest.empty() || rest.front() != wanted) {
            return false;
        }
        rest.remove_prefix(1);
        return true;
    }
    // The token at the front, empty when there is none.
    std::string_view Token() {
        const auto end = std::find_if_not(rest.begin(), rest.end(), [](unsigned char c) { return IsTokenChar(c); });
        const std::string_view token = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
        rest.remove_prefix(token.size());
        return token;
    }
    // A token or a quoted string, whose backslash takes the byte after it as it is.
    bool Value() {
        if (!Take('"')) {
            return !Token().empty();
        }
        while (!rest.empty()) {
            const char c = rest.front();
            rest.remove_prefix(1);
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (rest.empty()) {
                    return false;
                }
                rest.remove_prefix(1);
            }
        }
        return false;
    }
    // Parameters after a coding or a chunk's size: ";" name, then "=" and a value,
    // which only a coding's parameter must have; blanks may stand around each sign.
    bool Parameters(bool valueRequired) {
        SkipBlanks();
        while (Take(';')) {
            SkipBlanks();
            if (Token().empty()) {
                return false;
            }
            SkipBlanks();
            if (Take('=')) {
                SkipBlanks();
                if (!Value()) {
                    return false;
                }
                SkipBlanks();
            } else if (valueRequired) {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view rest;
};

// The last coding of all Transfer-Encoding fields together, its parameters left
// off; no value for a list that is not one of codings.
std::optional<std::string> LastCoding(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string last;
    for (const auto& [name, value] : fields) {
        if (!SameName(name, "Transfer-Encoding")) {
            continue;
        }
        Scanner list(value);
        for (;;) {
            list.SkipBlanks();
            if (list.AtEnd()) {
                break;
            }
            // A list may hold empty elements.
            if (list.Take(',')) {
                continue;
            }
            const std::string_view coding = list.Token();
            if (coding.empty() || !list.Parameters(true) || (!list.AtEnd() && !list.Take(','))) {
                return std::nullopt;
            }
            last = Lowered(coding);
        }
    }
    return last;
}

}  // namespace

ReplyReader::ReplyReader(std::size_t headerBound, std::size_t bodyBound)
    : headerLimit(headerBound), bodyLimit(bodyBound) {}

bool ReplyReader::Feed(std::string_view bytes) {
    if (stage == Stage::Done) {
        return true;
    }
    pending.append(bytes);
    const bool whole = Parse();
    pending.erase(0, position);
    position = 0;
    return whole;
}

bool ReplyReader::FeedEnd() {
    if (stage == Stage::BodyToClose) {
        stage = Stage::Done;
    }
    if (stage == Stage::Done) {
        return true;
    }
    if (stage == Stage::StatusLine && framingBytes == 0 && pending.empty()) {
        Refuse("the service closed the connection without a reply");
    }
    Refuse("partial message");
}

void ReplyReader::Refuse(const std::string& what) const {
    throw ReplyError("Failed to read the reply: " + what);
}

void ReplyReader::RefuseFraming(const char* overrun) const {
    throw ReplyError(std::string(overrun) + std::to_string(headerLimit) + " bytes");
}

void ReplyReader::RefuseBody() const {
    throw ReplyError("The reply's body exceeds " + std::to_string(bodyLimit) + " bytes");
}

// Finds the next line in pending within allowance bytes, its CR LF or LF not
// counted. A line of the head or a trailer may end in a lone LF; a chunk's lines
// end in CR LF (ending names them). A CR anywhere else in a line is refused.
ReplyReader::LineFound ReplyReader::NextLine(std::size_t allowance, std::string_view& line, LineEnd ending) {
    const std::string_view rest = std::string_view(pending).substr(position);
    // The line's end may lie one byte past the allowance, where its LF follows a CR.
    // What earlier reads brought of the line has been searched already: a line that
    // comes a byte at a time costs no more than one that comes whole.
    const std::string_view window = rest.substr(0, allowance + 2);
    const std::size_t end = window.find('\n', std::min(searched, window.size()));
    if (end == std::string_view::npos) {
        searched = window.size();
        return rest.size() > allowance + 1 ? LineFound::TooLong : LineFound::NotYet;
    }
    searched = 0;
    line = rest.substr(0, end);
    const bool carriageReturn = !line.empty() && line.back() == '\r';
    if (carriageReturn) {
        line.remove_suffix(1);
    }
    if (line.size() > allowance) {
        return LineFound::TooLong;
    }
    if (line.find('\r') != std::string_view::npos) {
        Refuse("a CR without its LF in a line");
    }
    if (ending == LineEnd::CrLf && !carriageReturn) {
        Refuse("bad chunk: a line of its framing ends without its CR");
    }
    position += end + 1;
    return LineFound::Line;
}

// A line of the head, a chunk's size or a trailer within what is left of the bound.
bool ReplyReader::NextFramingLine(std::size_t allowance, const char* overrun, std::string_view& line,
                                  LineEnd ending) {
    const LineFound found = NextLine(allowance, line, ending);
    if (found == LineFound::TooLong) {
        RefuseFraming(overrun);
    }
    return found == LineFound::Line;
}

void ReplyReader::CountFraming(std::size_t count, const char* overrun) {
    if (count > FramingLeft()) {
        RefuseFraming(overrun);
    }
    framingBytes += count;
}

bool ReplyReader::Parse() {
    std::string_view line;
    for (;;) {
        const std::size_t lineStart = position;
        switch (stage) {
        case Stage::StatusLine:
        case Stage::Fields:
            if (!NextFramingLine(FramingLeft(), HeadOverrun, line, LineEnd::CrLfOrLf)) {
                return false;
            }
            CountFraming(position - lineStart, HeadOverrun);
            if (stage == Stage::StatusLine) {
                ReadStatusLine(line);
            } else if (line.empty()) {
                EndOfHead();
            } else {
                ReadField(line);
            }
            break;
        case Stage::ChunkSize:
            if (!NextFramingLine(FramingLeft(), ChunkOverrun, line, LineEnd::CrLf)) {
                return false;
            }
            CountFraming(position - lineStart, ChunkOverrun);
            ReadChunkSize(line);
            break;
        case Stage::ChunkData:
        case Stage::LengthBody:
            TakeBody(static_cast<std::size_t>(std::min<std::uint64_t>(remaining, pending.size() - position)));
            if (remaining > 0) {
                return false;
            }
            stage = stage == Stage::ChunkData ? Stage::ChunkEnd : Stage::Done;
            break;
        case Stage::ChunkEnd:
            switch (NextLine(0, line, LineEnd::CrLf)) {
            case LineFound::NotYet:
                return false;
            case LineFound::TooLong:
                Refuse("bad chunk: its data runs past its size");
            case LineFound::Line:
                CountFraming(position - lineStart, ChunkOverrun);
                stage = Stage::ChunkSize;
            }
            break;
        case Stage::Trailers:
            if (!NextFramingLine(FramingLeft(), ChunkOverrun, line, LineEnd::CrLfOrLf)) {
                return false;
            }
            CountFraming(position - lineStart, ChunkOverrun);
            if (line.empty()) {
                stage = Stage::Done;
            } else {
                // Trailers are fields, and are read as such; nothing of them is kept.
                ReadFieldLine(line, !trailerSeen);
                trailerSeen = true;
            }
            break;
        case Stage::BodyToClose:
            TakeBody(pending.size() - position);
            return false;
        case Stage::Done:
            return true;
        }
    }
}

void ReplyReader::ReadStatusLine(std::string_view line) {
    // A client ignores empty lines before the status line.
    if (line.empty()) {
        return;
    }
    // "HTTP/" digit "." digit SP three digits, then SP and the reason, which may be absent.
    const bool wellFormed = line.size() >= 12 && line.substr(0, 5) == "HTTP/" && std::isdigit(line[5]) &&
                            line[6] == '.' && std::isdigit(line[7]) && line[8] == ' ' &&
                            std::all_of(line.begin() + 9, line.begin() + 12, [](char c) { return std::isdigit(c); }) &&
                            (line.size() == 12 || line[12] == ' ');
    if (!wellFormed || line[9] == '0' || !IsValueText(line.substr(12))) {
        Refuse("bad status line");
    }
    reply.status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    reply.reason = line.size() > 13 ? std::string(line.substr(13)) : std::string();
    stage = Stage::Fields;
}

void ReplyReader::ReadField(std::string_view line) {
    const auto [name, value] = ReadFieldLine(line, reply.fields.empty());
    if (name.empty()) {
        std::string& last = reply.fields.back().second;
        last.append(last.empty() || value.empty() ? "" : " ").append(value);
        return;
    }
    reply.fields.emplace_back(std::string(name), std::string(value));
}

// A line that begins with white space goes on with the field before it: its name
// comes back empty. first tells that there is no field before it.
std::pair<std::string_view, std::string_view> ReplyReader::ReadFieldLine(std::string_view line, bool first) const {
    if (IsSpace(line.front())) {
        if (first || !IsValueText(line)) {
            Refuse("bad field");
        }
        return {std::string_view(), Trimmed(line)};
    }
    const std::size_t colon = line.find(':');
    const std::string_view name = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (!IsToken(name) || !IsValueText(value)) {
        Refuse("bad field");
    }
    return {name, Trimmed(value)};
}

void ReplyReader::EndOfHead() {
    if (reply.status == 101) {
        throw ReplyError("The service answered 101 " + reply.reason + " to a request that asked for no upgrade");
    }
    if (reply.status < 200) {
        // An interim reply: the final one follows on the same connection.
        reply = Reply();
        stage = Stage::StatusLine;
        return;
    }
    if (reply.status == 204 || reply.status == 304) {
        stage = Stage::Done;
        return;
    }
    const std::optional<std::string> codings = LastCoding(reply.fields);
    if (!codings) {
        Refuse("bad Transfer-Encoding");
    }
    const std::string& coding = *codings;
    if (coding == "chunked") {
        stage = Stage::ChunkSize;
        return;
    }
    if (!coding.empty()) {
        stage = Stage::BodyToClose;
        return;
    }
    bool hasLength = false;
    for (const auto& [name, value] : reply.fields) {
        if (!SameName(name, "Content-Length")) {
            continue;
        }
        // A list or a repetition holds the same length each time, and no empty element.
        std::string_view rest = value;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string_view digits = Trimmed(rest.substr(0, comma));
            std::uint64_t length = 0;
            for (const char digit : digits) {
                if (!std::isdigit(static_cast<unsigned char>(digit)) ||
                    length > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
                    Refuse("bad Content-Length");
                }
                length = length * 10 + static_cast<std::uint64_t>(digit - '0');
            }
            if (digits.empty() || (hasLength && length != remaining)) {
                Refuse("bad Content-Length");
            }
            hasLength = true;
            remaining = length;
            if (comma == std::string_view::npos) {
                break;
            }
            rest = rest.substr(comma + 1);
        }
    }
    if (!hasLength) {
        stage = Stage::BodyToClose;
        return;
    }
    if (remaining > bodyLimit) {
        RefuseBody();
    }
    stage = remaining == 0 ? Stage::Done : Stage::LengthBody;
}

void ReplyReader::ReadChunkSize(std::string_view line) {
    const std::size_t digits = std::min(line.size(), line.find_first_not_of("0123456789abcdefABCDEF"));
    const std::string_view extension = line.substr(digits);
    // Blanks may follow the size; anything else is an extension of its own syntax.
    Scanner extensions(extension);
    if (digits == 0 || digits > MaxChunkSizeDigits || !extensions.Parameters(false) || !extensions.AtEnd()) {
        Refuse("bad chunk size");
    }
    std::uint64_t size = 0;
    for (const char digit : line.substr(0, digits)) {
        const int value =
            std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : std::tolower(digit) - 'a' + 10;
        if (size > bodyLimit) {
            break;
        }
        size = size * 16 + static_cast<std::uint64_t>(value);
    }
    if (size > bodyLimit - reply.body.size()) {
        RefuseBody();
    }
    remaining = size;
    stage = size == 0 ? Stage::Trailers : Stage::ChunkData;
}

void ReplyReader::TakeBody(std::size_t count) {
    if (count > bodyLimit - reply.body.size()) {
        RefuseBody();
    }
    reply.body.append(pending, position, count);
    position += count;
    remaining -= std::min<std::uint64_t>(remaining, count);
}

}  // namespace Orlevant::HttpClient
