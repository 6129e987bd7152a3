// The identifier a statement makes of each name put into it, judged on the server's own reading of the statement.
#include "_COMMON/IdentifierAround.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "_COMMON/CodeTextNames.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/StatementTokens.h"

namespace {

using TokenKind = StatementToken::Kind;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

// A name where one reading's text holds it: its index in the caller's names and where
// it stands in that text.
struct LocalName {
    std::size_t index = 0;
    int begin = 0;
    int end = 0;
};

// A text made of tokens of a reading (a literal's, a body's, what format() makes),
// with where each byte comes from in that reading, to be read again as code.
struct InnerText {
    std::string text;
    std::vector<int> from;
    std::vector<LocalName> names;
};

// What the grammar of the statements of a reading has said before each token.
struct StatementWords {
    bool givesRights = false;  // GRANT or REVOKE
    bool namesRolesAfterTo = false;  // CREATE/ALTER POLICY, REASSIGN OWNED
    bool listsUsers = false;  // ALTER GROUP, CREATE ROLE/USER/GROUP
    bool mapsUsers = false;  // CREATE/ALTER/DROP USER MAPPING [IF [NOT] EXISTS] FOR
    bool createsDatabase = false;  // CREATE DATABASE ... OWNER = role
};

class ReadingJudge {
public:
    // rules: of the statement's own database; counted: of the databases this reading
    // may reach (a literal's: any of the server's).
    ReadingJudge(std::string_view text, const SqlLexicon& lexicon, const std::vector<NameInStatement>& names,
                 const NameRules& rules, const NameRules& counted)
        : text_(text), lexicon_(lexicon), names_(names), rules_(rules), counted_(counted),
          tokens_(ReadTokens(text, lexicon)) {
        for (std::size_t at = 0; at < tokens_.size(); ++at) {
            codeOf_.push_back(IsCode(tokens_[at]) ? static_cast<int>(code_.size()) : -1);
            if (IsCode(tokens_[at])) {
                code_.push_back(static_cast<int>(at));
            }
        }
        ReadStatementWords();
    }

    std::optional<NameRefusal> Judge(const std::vector<LocalName>& names, int depth) {
        depth_ = depth;
        std::map<int, InnerText> inner;
        for (const LocalName& name : names) {
            const int token = TokenAt(name.begin);
            if (token < 0) {
                continue;
            }
            const StatementToken& found = tokens_[static_cast<std::size_t>(token)];
            const int code = codeOf_[static_cast<std::size_t>(token)];
            if (!ReadsAsWritten(found, name)) {
                return Refusal(name, "characters that the text beside " + names_[name.index].token +
                                         " makes escapes of, which " + DatabaseTypeName(rules_.dbType) +
                                         " reads as other characters");
            }
            switch (found.kind) {
            case TokenKind::Word:
            case TokenKind::QuotedName:
                if (std::optional<NameRefusal> refusal = JudgeIdentifier(code, name)) {
                    return refusal;
                }
                break;
            case TokenKind::Literal:
                if (IsRoleWord(found.value) && IsRolePlace(code)) {
                    return Refusal(name, RoleWordWhy(found.value, name));
                }
                AddInner(inner, LiteralContext(code), name);
                break;
            case TokenKind::DollarBody: AddInner(inner, -token - 1, name); break;
            case TokenKind::Comment:
                // the statement's own comments never run; one inside text that may
                // run as code is that text's
                if (depth > 0) {
                    AddInner(inner, -token - 1, name);
                }
                break;
            default: break;
            }
        }
        if (depth >= kMostReadingsInside) {
            return std::nullopt;
        }
        for (const auto& entry : inner) {
            const InnerText& text = entry.second;
            if (text.names.empty()) {
                continue;
            }
            // Any text that may run as code (a literal, a dollar-quoted string, a body)
            // may be sent to another database of the server (dblink_exec).
            ReadingJudge again(text.text, lexicon_, names_, rules_,
                               rules_.inLiterals != nullptr ? *rules_.inLiterals : counted_);
            if (std::optional<NameRefusal> refusal = again.Judge(text.names, depth + 1)) {
                return refusal;
            }
        }
        return std::nullopt;
    }

private:
    const StatementToken& Code(int code) const { return tokens_[static_cast<std::size_t>(code_[static_cast<std::size_t>(code)])]; }
    bool HasCode(int code) const { return code >= 0 && code < static_cast<int>(code_.size()); }
    bool IsPunctuation(int code, char c) const {
        return HasCode(code) && Code(code).kind == TokenKind::Punctuation && Code(code).value[0] == c;
    }
    bool IsNameToken(int code) const {
        return HasCode(code) && (Code(code).kind == TokenKind::Word || Code(code).kind == TokenKind::QuotedName);
    }
    bool IsLiteral(int code) const { return HasCode(code) && Code(code).kind == TokenKind::Literal; }
    bool IsConcatenation(int code) const {
        return HasCode(code) && Code(code).kind == TokenKind::Operator && Code(code).value == "||";
    }
    // The word of a token in lower case; empty for a token that is no word.
    std::string WordOf(int code) const {
        return HasCode(code) && Code(code).kind == TokenKind::Word ? Lower(Code(code).value) : std::string();
    }

    // The token whose characters hold position; -1 where none does.
    int TokenAt(int position) const {
        const auto after = std::upper_bound(tokens_.begin(), tokens_.end(), position,
                                            [](int at, const StatementToken& token) { return at < token.begin; });
        if (after == tokens_.begin()) {
            return -1;
        }
        const auto found = after - 1;
        return found->end > position ? static_cast<int>(found - tokens_.begin()) : -1;
    }

    // Whether the server takes the characters of the name in token as they are written:
    // none of them made part of an escape, none left out.
    bool ReadsAsWritten(const StatementToken& token, const LocalName& name) const {
        int last = -1;
        for (std::size_t at = 0; at < token.value.size(); ++at) {
            const int from = token.from.empty() ? -1 : token.from[at];
            if (from < name.begin || from >= name.end) {
                continue;
            }
            if (token.value[at] != text_[static_cast<std::size_t>(from)]) {
                return false;
            }
            // a character left out is the second of a doubled quote, or an escape's
            if (last >= 0 && from > last + 1 &&
                !(from == last + 2 && text_[static_cast<std::size_t>(last) + 1] == text_[static_cast<std::size_t>(last)])) {
                return false;
            }
            last = from;
        }
        return true;
    }

    std::optional<NameRefusal> Refusal(const LocalName& name, const CString& why) const {
        return NameRefusal{name.index, why};
    }

    static bool IsRoleWord(const std::string& value) {
        const std::string lower = Lower(value);
        return lower == "public" || lower == "none";
    }
    CString RoleWordWhy(const std::string& value, const LocalName& name) const {
        const std::string lower = Lower(value);
        const CString& token = names_[name.index].token;
        return "the word " + CString(lower.c_str()) + ", which names " +
               (lower == "public" ? "every role" : "no role") + " where " + token + " names a role" +
               (depth_ > 0 ? RoleInCodeTextAdvice(token) : CString());
    }

    std::optional<NameRefusal> JudgeIdentifier(int code, const LocalName& name) const {
        const NameInStatement& put = names_[name.index];
        int first = code;
        while (IsPunctuation(first - 1, '.') && IsNameToken(first - 2)) {
            first -= 2;
        }
        int last = code;
        while (IsPunctuation(last + 1, '.') && IsNameToken(last + 2)) {
            last += 2;
        }
        int partsOfName = 0;
        int firstOfName = -1;
        for (int part = first; part <= last; part += 2) {
            const StatementToken& token = Code(part);
            if (token.end <= name.begin || token.begin >= name.end) {
                continue;
            }
            ++partsOfName;
            firstOfName = firstOfName < 0 ? part : firstOfName;
            if (!ReadsAsWritten(token, name)) {
                return Refusal(name, "characters that the text beside " + put.token + " makes escapes of, which " +
                                         DatabaseTypeName(rules_.dbType) + " reads as other characters");
            }
            if (CString why = WhyPartUnfit(part, put); !why.IsEmpty()) {
                return Refusal(name, why);
            }
        }
        if (partsOfName > 1 && firstOfName > first) {
            return Refusal(name, "a name of more than one part where the text before " + put.token +
                                     " qualifies it already");
        }
        if (first == last && IsRoleWord(Code(first).value) && IsRolePlace(first)) {
            return Refusal(name, RoleWordWhy(Code(first).value, name));
        }
        return std::nullopt;
    }

    // Whether a name token beside the part's token (no space between) makes a name and
    // an alias of a quoted name.
    bool BesideAQuotedName(int part) const {
        const int token = code_[static_cast<std::size_t>(part)];
        const auto nameLike = [&](int at) {
            if (at < 0 || at >= static_cast<int>(tokens_.size())) {
                return TokenKind::Punctuation;
            }
            return tokens_[static_cast<std::size_t>(at)].kind;
        };
        const TokenKind self = tokens_[static_cast<std::size_t>(token)].kind;
        const bool glued = !tokens_[static_cast<std::size_t>(token)].spaceBefore;
        const bool gluedAfter = token + 1 < static_cast<int>(tokens_.size()) &&
                                !tokens_[static_cast<std::size_t>(token) + 1].spaceBefore;
        const auto pairs = [&](TokenKind other) {
            const bool word = other == TokenKind::Word || other == TokenKind::Number;
            return (self == TokenKind::QuotedName && (word || other == TokenKind::QuotedName)) ||
                   (self == TokenKind::Word && other == TokenKind::QuotedName);
        };
        return (glued && pairs(nameLike(token - 1))) || (gluedAfter && pairs(nameLike(token + 1)));
    }

    CString WhyPartUnfit(int part, const NameInStatement& put) const {
        const StatementToken& token = Code(part);
        if (BesideAQuotedName(part)) {
            return "a quoted name with more of a name beside its quotes where " + put.token + " stands, which " +
                   DatabaseTypeName(rules_.dbType) + " reads as a name and an alias";
        }
        const CString name(std::string_view(token.value));
        // the own database's count is named where it refuses already
        CString why = WhyTooLongFor(rules_, name);
        if (why.IsEmpty() && &counted_ != &rules_) {
            why = WhyTooLongFor(counted_, name);
        }
        if (!why.IsEmpty()) {
            return why + ", as the text around " + put.token + " makes it" +
                   (depth_ > 0 ? LengthInCodeTextAdvice(put.token) : CString());
        }
        if (token.kind != TokenKind::Word || !IsReservedBy(rules_, token.value)) {
            return "";
        }
        if (name == put.value) {
            // the name alone: the refusal tells the form that takes it where it stands
            const CString alone = WhyUnfitAt(put.value, put.place, rules_.dbType, put.token, false, &rules_);
            if (!alone.IsEmpty()) {
                return alone;
            }
        }
        return "a name that the text around " + put.token + " makes the word " + name + ", which " +
               DatabaseTypeName(rules_.dbType) + " reserves";
    }

    void ReadStatementWords() {
        words_.resize(code_.size());
        StatementWords seen;
        std::string previous;
        for (int code = 0; code < static_cast<int>(code_.size()); ++code) {
            words_[static_cast<std::size_t>(code)] = seen;
            if (IsPunctuation(code, ';')) {
                seen = {};
                previous.clear();
                continue;
            }
            const std::string word = WordOf(code);
            seen.givesRights = seen.givesRights || word == "grant" || word == "revoke";
            seen.namesRolesAfterTo = seen.namesRolesAfterTo || word == "policy" || word == "reassign";
            seen.listsUsers = seen.listsUsers || ((previous == "alter" || previous == "create") &&
                                                  (word == "group" || word == "role" || word == "user"));
            seen.mapsUsers = seen.mapsUsers || (previous == "user" && word == "mapping");
            seen.createsDatabase = seen.createsDatabase || (previous == "create" && word == "database");
            if (!word.empty()) {
                previous = word;
            }
        }
    }

    // The name of a setting or word at code: a word or a quoted name (SET "role"), in
    // lower case, as the server looks settings up.
    std::string SettingOf(int code) const {
        if (!HasCode(code) || (Code(code).kind != TokenKind::Word && Code(code).kind != TokenKind::QuotedName)) {
            return "";
        }
        return Lower(Code(code).value);
    }

    // Whether code stands in an argument of set_config() whose setting may be the role's:
    // one named by literals alone is known; any other may be made to name it.
    bool InRoleSetting(int code) const {
        int depth = 0;
        for (int at = code - 1; HasCode(at); --at) {
            if (IsPunctuation(at, ';')) {
                return false;
            }
            if (IsPunctuation(at, ')')) {
                ++depth;
            } else if (IsPunctuation(at, '(') && depth > 0) {
                --depth;
            } else if (IsPunctuation(at, '(') && WordOf(at - 1) == "set_config") {
                return SetsTheRole(at);
            }
        }
        return false;
    }
    bool SetsTheRole(int open) const {
        std::string setting;
        for (int at = open + 1; HasCode(at) && !IsPunctuation(at, ','); ++at) {
            const StatementToken& token = Code(at);
            const bool cast = token.kind == TokenKind::Word && IsPunctuation(at - 1, ':');
            if (token.kind == TokenKind::Literal || token.kind == TokenKind::DollarBody) {
                setting += Lower(token.value);
            } else if (!cast && token.kind != TokenKind::Punctuation) {
                return true;  // computed: it may be the role's
            }
        }
        return setting == "role" || setting == "session_authorization";
    }

    // Whether the grammar names a role with the name, literal or list element at code.
    bool IsRolePlace(int code) const {
        if (InRoleSetting(code)) {
            return true;
        }
        int head = code;
        for (;;) {
            const std::string before = WordOf(head - 1);
            if (before == "group") {
                return true;  // TO GROUP, IN GROUP, ALTER GROUP
            }
            if (IsPunctuation(head - 1, ',') && (IsNameToken(head - 2) || IsLiteral(head - 2))) {
                head -= 2;
                continue;
            }
            break;
        }
        const std::string word = WordOf(head - 1);
        const std::string earlier = WordOf(head - 2);
        const StatementWords& statement = words_[static_cast<std::size_t>(head)];
        if (word == "role" || word == "authorization" || word == "admin" || word == "owner") {
            return true;
        }
        if (word == "user") {
            return statement.listsUsers || earlier == "for";
        }
        if (word == "by") {
            return earlier == "owned" || earlier == "granted";
        }
        if (word == "for") {
            return statement.mapsUsers;
        }
        if (word == "from") {
            return statement.givesRights;
        }
        const bool equals = IsPunctuation(head - 1, '=') || (HasCode(head - 1) && Code(head - 1).value == "=");
        if (word != "to" && !equals) {
            return false;
        }
        // SET [SESSION | LOCAL] role TO / =, also in ALTER ROLE ... SET; a column named
        // role or owner compared in a query names none.
        const std::string subject = SettingOf(head - 2);
        if (subject == "role" || subject == "session_authorization") {
            const std::string set = WordOf(head - 3);
            return set == "set" || set == "session" || set == "local";
        }
        if (subject == "owner") {
            return word == "to" || statement.createsDatabase;
        }
        return word == "to" && (statement.givesRights || statement.namesRolesAfterTo);
    }

    // The key of the text a literal at code is read in as code, once for all names in
    // it: format()'s or concat()'s call, or the literals || joins to it.
    struct Context {
        int key = 0;
        int first = 0;  // the literal chain's first and last tokens, or the call's parentheses
        int last = 0;
        std::string function;
    };

    int ChainStart(int code) const {
        while (IsConcatenation(code - 1) && IsLiteral(code - 2)) {
            code -= 2;
        }
        return code;
    }
    int ChainEnd(int code) const {
        while (IsConcatenation(code + 1) && IsLiteral(code + 2)) {
            code += 2;
        }
        return code;
    }

    Context LiteralContext(int code) const {
        const int first = ChainStart(code);
        const int last = ChainEnd(code);
        if (IsPunctuation(first - 1, '(') || IsPunctuation(first - 1, ',')) {
            int depth = 0;
            for (int at = first - 1; at >= 0; --at) {
                if (IsPunctuation(at, ')')) {
                    ++depth;
                } else if (IsPunctuation(at, '(') && depth-- == 0) {
                    const std::string function = WordOf(at - 1);
                    if (function == "format" || function == "concat") {
                        return {at, at, CloseOf(at), function};
                    }
                    break;
                } else if (IsPunctuation(at, ';')) {
                    break;
                }
            }
        }
        return {first, first, last, ""};
    }

    int CloseOf(int open) const {
        int depth = 0;
        for (int at = open; HasCode(at); ++at) {
            if (IsPunctuation(at, '(')) {
                ++depth;
            } else if (IsPunctuation(at, ')') && --depth == 0) {
                return at;
            }
        }
        return static_cast<int>(code_.size());
    }

    // The text of the literals || joins from first to last; nothing when another
    // token stands between them.
    std::optional<InnerText> ChainText(int first, int last) const {
        InnerText joined;
        for (int at = first; at <= last; at += 2) {
            if (!IsLiteral(at) || (at > first && !IsConcatenation(at - 1))) {
                return std::nullopt;
            }
            joined.text += Code(at).value;
            joined.from.insert(joined.from.end(), Code(at).from.begin(), Code(at).from.end());
        }
        return joined;
    }

    // quote_ident() of value: plain where the server reads it back as it is.
    std::string QuotedIdentifier(const std::string& value) const {
        bool plain = !value.empty() && !(value[0] >= '0' && value[0] <= '9') && !IsReservedBy(rules_, value);
        for (const char c : value) {
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        }
        if (plain) {
            return value;
        }
        std::string quoted = "\"";
        for (const char c : value) {
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        return quoted + "\"";
    }

    // What format() or concat() makes of its literal arguments; arguments that are no
    // literals stand as a plain word.
    InnerText CallText(const Context& call) const {
        std::vector<std::optional<InnerText>> arguments;
        int start = call.first + 1;
        int depth = 0;
        for (int at = start; at <= call.last && HasCode(at); ++at) {
            if (IsPunctuation(at, '(')) {
                ++depth;
            } else if (IsPunctuation(at, ')') && depth > 0) {
                --depth;
            } else if ((IsPunctuation(at, ',') || at == call.last) && depth == 0) {
                arguments.push_back(at > start ? ChainText(start, at - 1) : std::nullopt);
                start = at + 1;
            }
        }
        InnerText made;
        const auto append = [&](const std::optional<InnerText>& argument, char conversion) {
            if (!argument) {
                made.text += "x";
                made.from.push_back(-1);
                return;
            }
            if (conversion == 's' || call.function == "concat") {
                made.text += argument->text;
                made.from.insert(made.from.end(), argument->from.begin(), argument->from.end());
                return;
            }
            const std::string quoted =
                conversion == 'I' ? QuotedIdentifier(argument->text) : "'" + argument->text + "'";
            const std::size_t open = conversion == 'I' && quoted != argument->text ? 1 : conversion == 'L' ? 1 : 0;
            for (std::size_t at = 0; at < quoted.size(); ++at) {
                made.text += quoted[at];
                const std::size_t inside = at - open;
                made.from.push_back(at >= open && inside < argument->text.size() && quoted[at] == argument->text[inside]
                                        ? argument->from[inside]
                                        : -1);
            }
        };
        if (call.function == "concat" || arguments.empty() || !arguments.front()) {
            for (const std::optional<InnerText>& argument : arguments) {
                if (argument) {
                    append(argument, 's');
                }
            }
            return made;
        }
        const InnerText& format = *arguments.front();
        std::size_t next = 1;
        for (std::size_t at = 0; at < format.text.size(); ++at) {
            if (format.text[at] != '%' || at + 1 >= format.text.size()) {
                made.text += format.text[at];
                made.from.push_back(format.from[at]);
                continue;
            }
            std::size_t spec = at + 1;
            std::size_t position = 0;
            while (spec < format.text.size() && format.text[spec] >= '0' && format.text[spec] <= '9') {
                position = position * 10 + static_cast<std::size_t>(format.text[spec++] - '0');
            }
            if (spec < format.text.size() && format.text[spec] == '$') {
                next = position;
                ++spec;
            }
            while (spec < format.text.size() && (format.text[spec] == '-' || (format.text[spec] >= '0' && format.text[spec] <= '9'))) {
                ++spec;
            }
            const char conversion = spec < format.text.size() ? format.text[spec] : '%';
            if (conversion == '%') {
                made.text += '%';
                made.from.push_back(format.from[at]);
            } else {
                append(next < arguments.size() ? arguments[next] : std::nullopt, conversion);
                ++next;
            }
            at = spec;
        }
        return made;
    }

    // Adds name to the text that the context at key reads again as code.
    void AddInner(std::map<int, InnerText>& inner, const Context& context, const LocalName& name) const {
        auto [entry, added] = inner.try_emplace(context.key);
        if (added) {
            if (!context.function.empty()) {
                entry->second = CallText(context);
            } else if (std::optional<InnerText> chain = ChainText(context.first, context.last)) {
                entry->second = std::move(*chain);
            }
        }
        Place(entry->second, name);
    }
    void AddInner(std::map<int, InnerText>& inner, int key, const LocalName& name) const {
        auto [entry, added] = inner.try_emplace(key);
        if (added) {
            const StatementToken& token = tokens_[static_cast<std::size_t>(-key - 1)];
            entry->second.text = token.value;
            entry->second.from = token.from;
        }
        Place(entry->second, name);
    }
    // Where name stands in an inner text, when all of it is there in one piece.
    static void Place(InnerText& inner, const LocalName& name) {
        int begin = -1;
        int end = -1;
        for (int at = 0; at < static_cast<int>(inner.from.size()); ++at) {
            const int from = inner.from[static_cast<std::size_t>(at)];
            if (from >= name.begin && from < name.end) {
                begin = begin < 0 ? at : begin;
                end = at + 1;
            }
        }
        if (begin >= 0) {
            inner.names.push_back({name.index, begin, end});
        }
    }

    std::string_view text_;
    int depth_ = 0;  // how many readings of text that may run as code hold this one
    const SqlLexicon& lexicon_;
    const std::vector<NameInStatement>& names_;
    const NameRules& rules_;
    const NameRules& counted_;
    std::vector<StatementToken> tokens_;
    std::vector<int> code_;    // the indices of the tokens of code
    std::vector<int> codeOf_;  // for each token its index among them; -1 for a comment
    std::vector<StatementWords> words_;
};

}  // namespace

std::optional<NameRefusal> WhyNotOneIdentifierEach(const CString& statement, const std::vector<NameInStatement>& names,
                                                   const NameRules& rules) {
    if (names.empty()) {
        return std::nullopt;
    }
    const std::string_view text(statement.GetString(), static_cast<std::size_t>(statement.GetLength()));
    std::vector<LocalName> locals;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (names[index].begin < names[index].end) {
            locals.push_back({index, names[index].begin, names[index].end});
        }
    }
    for (const SqlLexicon& lexicon : LexiconsOf(rules.dbType)) {
        ReadingJudge judge(text, lexicon, names, rules, rules);
        if (std::optional<NameRefusal> refusal = judge.Judge(locals, 0)) {
            return refusal;
        }
    }
    return WhyUnfitInCodeText(statement, names, rules);
}

CString WhyNoRoleName(const CString& value, const CString& token) {
    std::string name(value.GetString(), static_cast<std::size_t>(value.GetLength()));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    name = Lower(name);
    for (const char* word : {"public", "none", "current_user", "session_user", "current_role"}) {
        if (name == word) {
            return "the word " + CString(word) + ", which " +
                   (name == "public"  ? CString("names every role")
                    : name == "none" ? CString("names no role")
                                     : CString("names the role of the session")) +
                   " and never one role, where " + token + " stands for a role";
        }
    }
    return "";
}
