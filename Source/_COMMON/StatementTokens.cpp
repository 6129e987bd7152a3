// A statement read into tokens as the server's lexer reads it.
#include "_COMMON/StatementTokens.h"

#include <cctype>
#include <string>

#include "IdentifierQuotes.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using TokenKind = StatementToken::Kind;

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The cast matters: isxdigit is undefined for the negative values a plain char can hold.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Expects a hex digit. Setting bit 0x20 folds capitals to small letters, so 'F' and 'f' both give
// 15.
int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Writes one code point as one to four bytes and gives each byte the same source offset, so out
// and from grow together. Code 0xE9 takes the two-byte branch and becomes C3 A9.
void AppendUtf8(std::string& out, std::vector<int>& from, unsigned long code, int at) {
    const auto put = [&](unsigned long byte) {
        out += static_cast<char>(byte);
        from.push_back(at);
    };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

// Walks the text once with at_ as the only cursor. Each Read... method starts with at_ on its
// opening and leaves it just after what it took. The text and the lexicon are held by view and
// reference, so both must outlive the reader, and as Read gives its tokens away, one reader serves
// one call.
class TokenReader {
public:
    TokenReader(std::string_view text, const SqlLexicon& lexicon) : text_(text), lexicon_(lexicon) {}

    std::vector<StatementToken> Read() {
        bool space = false;
        while (at_ < Size()) {
            const char c = At(at_);
            if (IsBlankByte(c)) {
                space = true;
                ++at_;
                continue;
            }
            StatementToken token;
            token.begin = at_;
            // ReadOne must move at_ forward by at least one byte, or this loop would not end.
            ReadOne(token);
            token.end = at_;
            token.spaceBefore = space;
            space = token.kind == TokenKind::Comment;
            tokens_.push_back(std::move(token));
        }
        return std::move(tokens_);
    }

private:
    int Size() const { return static_cast<int>(text_.size()); }
    // Past the end this gives '\0', which lets the callers look ahead without bounds checks. A
    // zero byte in the text looks the same, so loops test Size() for the end.
    char At(int at) const { return at < Size() ? text_[static_cast<std::size_t>(at)] : '\0'; }
    bool IsNameByte(int at) const {
        return at < Size() && IsPlainNameCharacter(static_cast<unsigned char>(At(at)), lexicon_.dbType);
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    bool Postgres() const { return lexicon_.postgresQuoting; }

    // Keeps value and from the same length: from[i] is the offset in the text that value[i] came
    // from. Code that adds to one must add to the other.
    void Take(StatementToken& token, char c, int from) {
        token.value += c;
        token.from.push_back(from);
    }

    // The order of the branches decides the reading. Comments come before operators, and prefixed
    // literals before words, since a prefix such as E would otherwise be read as a word of its
    // own. ReadDollar and ReadAlternative change nothing when they return false, so the later
    // branches still see the same byte.
    void ReadOne(StatementToken& token) {
        const char c = At(at_);
        const char next = At(at_ + 1);
        const char lower = static_cast<char>(c | 0x20);
        if (c == '-' && next == '-') {
            ReadLineComment(token);
        } else if (c == '/' && next == '*') {
            ReadBlockComment(token);
        } else if (Postgres() && lower == 'u' && next == '&' && (At(at_ + 2) == '\'' || At(at_ + 2) == '"')) {
            // Moves to the quote, where ReadQuoted expects at_. Backslashes stay unread in this
            // call because the escape character is known only once the text after the closing
            // quote has been looked at.
            at_ += 2;
            ReadQuoted(token, At(at_) == '\'' ? TokenKind::Literal : TokenKind::QuotedName, At(at_), false);
            ReadUnicodeEscapes(token);
        } else if (Postgres() && (lower == 'e' || lower == 'b' || lower == 'x' || lower == 'n') && next == '\'') {
            ++at_;
            // An E prefix turns backslash escapes on whatever the lexicon says; the other prefixes
            // follow the lexicon. The token still begins at the prefix, which is not part of its
            // value.
            ReadQuoted(token, TokenKind::Literal, '\'', lower == 'e' || lexicon_.backslashEscapes);
        } else if (Postgres() && c == '$' && ReadDollar(token)) {
        } else if (lexicon_.alternativeQuoting && ReadAlternative(token)) {
        } else if (c == '\'' || (c == '"' && lexicon_.dbType == DbHive)) {
            ReadQuoted(token, TokenKind::Literal, c, lexicon_.backslashEscapes);
        } else if (const char closer = CloserOf(c); closer != '\0') {
            ReadQuoted(token, TokenKind::QuotedName, closer, false);
        } else if (IsDigit(c)) {
            token.kind = TokenKind::Number;
            // A point belongs to the number only with a digit after it: "1.5" is one token, while
            // "1." leaves the point as punctuation.
            while (IsNameByte(at_) || (At(at_) == '.' && IsDigit(At(at_ + 1)))) {
                Take(token, At(at_), at_);
                ++at_;
            }
        } else if (IsNameByte(at_)) {
            token.kind = TokenKind::Word;
            while (IsNameByte(at_)) {
                Take(token, At(at_), at_);
                ++at_;
            }
        } else if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']' || c == ';' || c == ':' || c == '.') {
            token.kind = TokenKind::Punctuation;
            // Punctuation is one byte per token, so "::" comes out as two tokens.
            Take(token, c, at_++);
        } else {
            token.kind = TokenKind::Operator;
            // Takes the first byte whatever it is, so a byte that no other branch knows still
            // moves the reader on.
            Take(token, c, at_++);
            // Operator characters run together, as in "<=", but the run stops where a comment
            // begins: "+--x" is the operator "+" and then a comment.
            while (at_ < Size() && std::string_view("+-*/<>=~!@#%^&|`?").find(At(at_)) != std::string_view::npos &&
                   !(At(at_) == '-' && At(at_ + 1) == '-') && !(At(at_) == '/' && At(at_ + 1) == '*')) {
                Take(token, At(at_), at_);
                ++at_;
            }
        }
    }

    // The quote that closes a name opener opens; brackets and back quotes as well on a
    // type whose rules are not known, as its readings take them.
    char CloserOf(char opener) const {
        if (const char closer = NameCloserOf(opener, lexicon_.dbType); closer != '\0') {
            return closer;
        }
        // Where the name rules are known, an opener they do not list quotes no name, and ReadOne
        // goes on to its later branches with it.
        if (HasDocumentedNameRules(lexicon_.dbType)) {
            return '\0';
        }
        return opener == '[' ? ']' : opener == '`' ? '`' : '\0';
    }

    void ReadLineComment(StatementToken& token) {
        token.kind = TokenKind::Comment;
        // The line break is not consumed. Read then sees it as a blank.
        for (at_ += 2; at_ < Size() && At(at_) != '\n'; ++at_) {
            Take(token, At(at_), at_);
        }
    }

    // The outer marks are left out of the value, while nested ones stay in it. Without
    // nestedComments the first close ends the comment, and an unclosed one runs to the end of the
    // text.
    void ReadBlockComment(StatementToken& token) {
        token.kind = TokenKind::Comment;
        int depth = 1;
        for (at_ += 2; at_ < Size(); ++at_) {
            if (At(at_) == '*' && At(at_ + 1) == '/') {
                if (--depth == 0) {
                    at_ += 2;
                    return;
                }
            } else if (lexicon_.nestedComments && At(at_) == '/' && At(at_ + 1) == '*') {
                ++depth;
            }
            Take(token, At(at_), at_);
        }
    }

    // A quoted text opened at at_ by a quote that close ends, a doubled close inside;
    // with escapes, backslash escapes read. A literal goes on after white space that
    // holds a line break and another quote.
    void ReadQuoted(StatementToken& token, TokenKind kind, char close, bool escapes) {
        token.kind = kind;
        // Each turn reads one quoted piece. A PostgreSQL literal that continues on a later line
        // adds its pieces to the same token.
        for (;;) {
            ++at_;  // the opening quote
            while (at_ < Size()) {
                const char c = At(at_);
                // Tested before the closer, so that an escaped quote does not end the literal. A
                // backslash that is the last byte of the text has nothing to escape and is taken
                // as it stands.
                if (escapes && c == '\\' && at_ + 1 < Size()) {
                    ReadEscape(token);
                } else if (c == close && At(at_ + 1) == close && close != ']') {
                    Take(token, c, at_);
                    at_ += 2;
                } else if (c == close) {
                    ++at_;
                    break;
                } else {
                    Take(token, c, at_++);
                }
            }
            if (kind != TokenKind::Literal || close != '\'' || !Postgres() || !ContinuesAfterLineBreak()) {
                return;
            }
        }
    }

    // Whether white space holding a line break (and line comments) and then a quote
    // follow: the standard's continuation of a literal, which leaves at_ on that quote.
    bool ContinuesAfterLineBreak() {
        // A local cursor is used so that at_ stays behind the closing quote when no continuation
        // follows; the blanks and comments passed here are then read as usual.
        int at = at_;
        bool lineBreak = false;
        while (at < Size()) {
            if (At(at) == '\n') {
                lineBreak = true;
                ++at;
            } else if (IsBlankByte(At(at))) {
                ++at;
            } else if (lineBreak && At(at) == '-' && At(at + 1) == '-') {
                while (at < Size() && At(at) != '\n') {
                    ++at;
                }
            } else {
                break;
            }
        }
        if (!lineBreak || At(at) != '\'') {
            return false;
        }
        at_ = at;
        return true;
    }

    // Needs a byte after the backslash, which ReadQuoted checks. Whatever the escape yields is
    // mapped to the offset of the backslash.
    void ReadEscape(StatementToken& token) {
        const int start = at_;
        const char e = At(at_ + 1);
        at_ += 2;
        const auto code = [&](int most) {
            unsigned long value = 0;
            for (int n = 0; n < most && IsHexDigit(At(at_)); ++n) {
                value = value * 16 + static_cast<unsigned long>(HexValue(At(at_++)));
            }
            return value;
        };
        switch (e) {
        case 'b': Take(token, '\b', start); break;
        case 'f': Take(token, '\f', start); break;
        case 'n': Take(token, '\n', start); break;
        case 'r': Take(token, '\r', start); break;
        case 't': Take(token, '\t', start); break;
        case 'x':
            // "\x41" gives 'A', while "\x" without a hex digit after it gives a plain 'x'.
            if (IsHexDigit(At(at_))) {
                Take(token, static_cast<char>(code(2)), start);
            } else {
                Take(token, 'x', start);
            }
            break;
        case 'u': AppendUtf8(token.value, token.from, code(4), start); break;
        case 'U': AppendUtf8(token.value, token.from, code(8), start); break;
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // Up to three octal digits count, the first already in value: "\101" runs 1, 8, 65
                // and gives 'A'.
                for (int n = 0; n < 2 && At(at_) >= '0' && At(at_) <= '7'; ++n) {
                    value = value * 8 + (At(at_++) - '0');
                }
                Take(token, static_cast<char>(value), start);
            } else {
                Take(token, e, start);
            }
        }
    }

    // U&'...' and U&"...": the escapes of the text read, with the escape character a
    // UESCAPE after it names (white space and comments between), "\" without one.
    void ReadUnicodeEscapes(StatementToken& token) {
        char escape = '\\';
        // The look-ahead moves only this copy. If no complete UESCAPE clause follows, at_ is
        // unchanged and the passed comments become tokens of their own.
        int at = at_;
        const auto skipSpace = [&] {
            for (;;) {
                while (at < Size() && IsBlankByte(At(at))) {
                    ++at;
                }
                if (At(at) == '-' && At(at + 1) == '-') {
                    while (at < Size() && At(at) != '\n') {
                        ++at;
                    }
                } else if (At(at) == '/' && At(at + 1) == '*') {
                    const std::size_t close = text_.find("*/", static_cast<std::size_t>(at) + 2);
                    at = close == std::string_view::npos ? Size() : static_cast<int>(close) + 2;
                } else {
                    return;
                }
            }
        };
        skipSpace();
        std::string word;
        for (int n = 0; n < 7 && at + n < Size(); ++n) {
            word += static_cast<char>(At(at + n) | 0x20);
        }
        // The test of the eighth byte keeps a longer name, such as "uescapes", from being taken
        // for the keyword.
        if (word == "uescape" && !IsNameByte(at + 7)) {
            at += 7;
            skipSpace();
            if (At(at) == '\'' && At(at + 2) == '\'') {
                escape = At(at + 1);
                // Steps over the three bytes of the quoted escape character, so the clause becomes
                // part of this token and yields none of its own.
                at_ = at + 3;
            }
        }
        std::string value;
        std::vector<int> from;
        for (std::size_t i = 0; i < token.value.size(); ++i) {
            const char c = token.value[i];
            const int source = token.from[i];
            if (c != escape) {
                value += c;
                from.push_back(source);
                continue;
            }
            if (i + 1 < token.value.size() && token.value[i + 1] == escape) {
                value += escape;
                from.push_back(source);
                ++i;
                continue;
            }
            const bool plus = i + 1 < token.value.size() && token.value[i + 1] == '+';
            // With "\" as escape, "\0041" takes four digits and "\+000041" six; both give 'A'.
            const std::size_t digits = plus ? 6 : 4;
            const std::size_t first = i + (plus ? 2 : 1);
            unsigned long code = 0;
            std::size_t n = 0;
            for (; n < digits && first + n < token.value.size() && IsHexDigit(token.value[first + n]); ++n) {
                code = code * 16 + static_cast<unsigned long>(HexValue(token.value[first + n]));
            }
            if (n < digits) {
                // the server refuses the text: nothing is read from it
                value += c;
                from.push_back(source);
                continue;
            }
            AppendUtf8(value, from, code, source);
            // Stops on the last digit, as the loop's step moves past it. For "\0041" at i the
            // first digit is at i + 1, so i goes up by 4 here.
            i = first + digits - 1;
        }
        token.value = std::move(value);
        token.from = std::move(from);
    }

    // A dollar-quoted string ("$$...$$", "$tag$...$tag$") or a parameter ("$1") at at_.
    bool ReadDollar(StatementToken& token) {
        int at = at_ + 1;
        if (IsDigit(At(at))) {
            token.kind = TokenKind::Parameter;
            Take(token, '$', at_++);
            while (IsDigit(At(at_))) {
                Take(token, At(at_), at_);
                ++at_;
            }
            return true;
        }
        // The "$" is tested on its own first, so that it ends the tag even if the type allows it
        // in names.
        while (at < Size() && At(at) != '$' && IsNameByte(at)) {
            ++at;
        }
        if (At(at) != '$') {
            return false;
        }
        // The tag includes both dollar signs: "$$" has length 2 and "$f$" length 3. The same
        // bytes, in the same letter case, must close the body.
        const std::string_view tag = text_.substr(static_cast<std::size_t>(at_), static_cast<std::size_t>(at - at_ + 1));
        const std::size_t close = text_.find(tag, static_cast<std::size_t>(at) + 1);
        const int bodyEnd = close == std::string_view::npos ? Size() : static_cast<int>(close);
        token.kind = TokenKind::DollarBody;
        // The body is copied as it stands, with no escapes read. Without a closing tag it runs to
        // the end of the text.
        for (int inside = at + 1; inside < bodyEnd; ++inside) {
            Take(token, At(inside), inside);
        }
        at_ = close == std::string_view::npos ? Size() : bodyEnd + static_cast<int>(tag.size());
        return true;
    }

    // Oracle's q'[...]' and nq'[...]', ended by the delimiter's closer and a quote.
    bool ReadAlternative(StatementToken& token) {
        const char lower = static_cast<char>(At(at_) | 0x20);
        const int q = lower == 'n' ? at_ + 1 : at_;
        if ((At(q) | 0x20) != 'q' || At(q + 1) != '\'' || q + 2 >= Size() || IsBlankByte(At(q + 2))) {
            return false;
        }
        const char open = At(q + 2);
        // The four brackets close with their partner, any other delimiter with itself.
        const char close = open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>' : open == '(' ? ')' : open;
        token.kind = TokenKind::Literal;
        for (at_ = q + 3; at_ < Size(); ++at_) {
            // Both bytes are needed to end the literal, so q'[a]b]' has the value a]b, and a lone
            // quote inside stays part of the text.
            if (At(at_) == close && At(at_ + 1) == '\'') {
                at_ += 2;
                return true;
            }
            Take(token, At(at_), at_);
        }
        return true;
    }

    std::string_view text_;
    const SqlLexicon& lexicon_;
    int at_ = 0;
    std::vector<StatementToken> tokens_;
};

}  // namespace

bool IsCode(const StatementToken& token) { return token.kind != StatementToken::Kind::Comment; }

// The offsets in the tokens count bytes of this text. The values are copies and stay usable
// without it.
std::vector<StatementToken> ReadTokens(std::string_view text, const SqlLexicon& lexicon) {
    return TokenReader(text, lexicon).Read();
}
