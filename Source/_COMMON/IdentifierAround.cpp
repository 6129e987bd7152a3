// The identifier a statement's text makes around a name put into it.
#include "_COMMON/IdentifierAround.h"

#include <cctype>
#include <string>
#include <vector>

#include "IdentifierQuotes.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Kind = SqlTextPlace::Kind;

// How the server's lexer reads the text around the value.
struct Lexer {
    const CString& text;
    int dbType;
    // Inside a dollar-quoted string a "$" may end the string: it joins no name there.
    bool dollar;

    char At(int at) const { return text.GetAt(at); }
    // A byte of a plain name: the PostgreSQL family's lexer takes every byte above
    // ASCII into a name, and so does any reader of UTF-8 letters.
    bool IsNameByte(int at) const {
        const auto c = static_cast<unsigned char>(At(at));
        return IsPlainNameCharacter(c, dbType) && (dollar || c != '$');
    }
    // The quote that closes a name opener opens; brackets and back quotes on a type we
    // do not know as well, as its readings take them.
    char CloserOf(char opener) const {
        if (const char closer = NameCloserOf(opener, dbType); closer != '\0') {
            return closer;
        }
        if (HasDocumentedNameRules(dbType)) {
            return '\0';
        }
        return opener == '[' ? ']' : opener == '`' ? '`' : '\0';
    }
    char OpenerOf(char closer) const {
        for (const char opener : {'"', '[', '`'}) {
            if (CloserOf(opener) == closer) {
                return opener;
            }
        }
        return '\0';
    }
    // Where the quoted name whose opener stands at open closes; -1 when it does not.
    int CloseAfter(int open) const {
        const char closer = CloserOf(At(open));
        for (int at = open + 1; at < text.GetLength(); ++at) {
            if (At(at) == closer) {
                if (at + 1 < text.GetLength() && At(at + 1) == closer && closer != ']') {
                    ++at;  // a doubled closer stays inside
                    continue;
                }
                return at;
            }
        }
        return -1;
    }
    // Where the quoted name whose closer stands at close opens; -1 when it does not.
    int OpenBefore(int close) const { return OpenerBefore(close, OpenerOf(At(close))); }
    // The last opener before position that no doubled closer makes part of a name.
    int OpenerBefore(int position, char opener) const {
        if (opener == '\0') {
            return -1;
        }
        for (int at = position - 1; at >= 0; --at) {
            if (At(at) == opener) {
                if (at > 0 && At(at - 1) == opener && opener != '[') {
                    --at;
                    continue;
                }
                return at;
            }
        }
        return -1;
    }
    // Extends begin..end over the names, points and quoted names right beside it.
    void Extend(int& begin, int& end) const {
        while (begin > 0) {
            const int before = begin - 1;
            const int open = OpenerOf(At(before)) != '\0' ? OpenBefore(before) : -1;
            if (IsNameByte(before) || At(before) == '.') {
                begin = before;
            } else if (open >= 0) {
                begin = open;
            } else {
                break;
            }
        }
        while (end < text.GetLength()) {
            const int close = CloserOf(At(end)) != '\0' ? CloseAfter(end) : -1;
            if (IsNameByte(end) || At(end) == '.') {
                ++end;
            } else if (close >= 0) {
                end = close + 1;
            } else {
                break;
            }
        }
    }
};

// One part of an identifier, between its points.
struct Part {
    int begin = 0;
    int end = 0;
    bool quoted = false;  // holds a quoted name
    bool plain = false;   // holds name text outside quotes
    CString name;         // the inside of a quoted name, or the plain text
};

std::vector<Part> PartsOf(const Lexer& lexer, int begin, int end) {
    std::vector<Part> parts(1);
    parts.back().begin = begin;
    for (int at = begin; at < end; ++at) {
        Part& part = parts.back();
        const int close = lexer.CloserOf(lexer.At(at)) != '\0' ? lexer.CloseAfter(at) : -1;
        if (lexer.At(at) == '.') {
            part.end = at;
            parts.emplace_back().begin = at + 1;
        } else if (close >= 0 && close < end) {
            const char closer = lexer.At(close);
            for (int inside = at + 1; inside < close; ++inside) {
                part.name += lexer.At(inside);
                inside += lexer.At(inside) == closer && closer != ']' ? 1 : 0;
            }
            part.quoted = true;
            at = close;
        } else {
            part.name += lexer.At(at);
            part.plain = true;
        }
    }
    parts.back().end = end;
    return parts;
}

// The word that stands before position, blanks skipped, in upper case; position is
// left where it begins.
CString WordBefore(const CString& text, int& position) {
    while (position > 0 && std::isspace(static_cast<unsigned char>(text.GetAt(position - 1))) != 0) {
        --position;
    }
    const int end = position;
    while (position > 0 &&
           (std::isalnum(static_cast<unsigned char>(text.GetAt(position - 1))) != 0 || text.GetAt(position - 1) == '_')) {
        --position;
    }
    CString word = text.Mid(position, end - position);
    word.MakeUpper();
    return word;
}

// Whether the statement that reaches position gives or takes rights: there TO and
// FROM are followed by roles.
bool GivesRights(const CString& text, int position) {
    const int start = text.Left(position).ReverseFind(';') + 1;
    CString statement = " " + text.Mid(start, position - start) + " ";
    statement.MakeUpper();
    for (int at = 0; at < statement.GetLength(); ++at) {
        if (std::isalnum(static_cast<unsigned char>(statement.GetAt(at))) == 0 && statement.GetAt(at) != '_') {
            statement.SetAt(at, ' ');
        }
    }
    for (const char* word : {" GRANT ", " REVOKE ", " DENY ", " AUTHORIZATION "}) {
        if (statement.Find(word) >= 0) {
            return true;
        }
    }
    return false;
}

// Whether the identifier that begins at begin names a role: it follows ROLE,
// AUTHORIZATION or OWNER TO, or TO or FROM in a statement that gives or takes rights,
// or a list of names after them.
bool IsRolePlace(const CString& text, int begin) {
    int position = begin;
    for (;;) {
        const CString word = WordBefore(text, position);
        if (word == "ROLE" || word == "AUTHORIZATION") {
            return true;
        }
        if (word == "TO" || word == "FROM") {
            int before = position;
            return (word == "TO" && WordBefore(text, before) == "OWNER") || GivesRights(text, position);
        }
        if (!word.IsEmpty() || position == 0 || text.GetAt(position - 1) != ',') {
            return false;
        }
        --position;  // the comma of a list: the name before it stands in the same place
        if (WordBefore(text, position).IsEmpty()) {
            return false;
        }
    }
}

CString WhyPartUnfit(const Part& part, const NameRules& rules, const CString& token) {
    if (part.quoted && part.plain) {
        return "a quoted name with more of a name beside its quotes where " + token +
               " stands, which " + DatabaseTypeName(rules.dbType) + " reads as a name and an alias";
    }
    if (CString why = WhyTooLongFor(rules, part.name); !why.IsEmpty()) {
        return why + ", as the text around " + token + " makes it";
    }
    if (part.plain && IsReservedBy(rules, std::string(part.name.GetString()))) {
        return "a name that the text around " + token + " makes the word " + part.name + ", which " +
               DatabaseTypeName(rules.dbType) + " reserves";
    }
    return "";
}

}  // namespace

CString WhyNotOneIdentifier(const CString& text, int begin, int end, const SqlTextPlace& place,
                            const NameRules& rules, const CString& token) {
    const Lexer lexer{text, rules.dbType, place.kind != Kind::DollarQuoted};
    // a dollar-quoted string's content is read again as code
    const SqlTextPlace* inner = &place;
    while (inner->kind == Kind::DollarQuoted && !inner->body.empty()) {
        inner = &inner->body.front();
    }
    if (begin >= end) {
        return "";
    }
    int first = begin;
    int last = end;
    if (inner->kind == Kind::QuotedName) {
        // the quotes the text's author wrote around the token make the name
        const int open = lexer.OpenerBefore(begin, lexer.OpenerOf(inner->close));
        const int close = open >= 0 ? lexer.CloseAfter(open) : -1;
        if (close >= end) {
            first = open;
            last = close + 1;
        }
    }
    lexer.Extend(first, last);
    const std::vector<Part> parts = PartsOf(lexer, first, last);
    int partsOfValue = 0;
    for (const Part& part : parts) {
        if (part.begin >= end || part.end <= begin) {
            continue;
        }
        ++partsOfValue;
        if (CString why = WhyPartUnfit(part, rules, token); !why.IsEmpty()) {
            return why;
        }
    }
    if (partsOfValue > 1 && begin > first && text.GetAt(begin - 1) == '.') {
        return "a name of more than one part where the text before " + token + " qualifies it already";
    }
    CString whole = parts.size() == 1 ? parts.front().name : CString();
    whole.MakeLower();
    if ((whole == "public" || whole == "none") && IsRolePlace(text, first)) {
        return "the word " + whole + ", which names " + (whole == "public" ? "every role" : "no role") +
               " where " + token + " names a role";
    }
    return "";
}
