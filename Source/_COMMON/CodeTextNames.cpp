// Names inside text that may run as code, judged without following how the code joins or computes.
#include "_COMMON/CodeTextNames.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/StatementTokens.h"

namespace {

using TokenKind = StatementToken::Kind;

std::string InLowerCase(std::string_view text) {
    // Works byte by byte, so the length stays the same. The lambda takes an unsigned char because
    // std::tolower is undefined for negative values, which bytes above 0x7F would be where char is
    // signed.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsFragmentByte(char c) {
    // Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 character is never split
    // between two fragments. The dollar sign is left out because it serves as an edge.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Where the text that may run as code ends, and a join may go on: a quote, a dollar quote.
bool IsEdgeByte(char c) { return c == '\'' || c == '$' || c == '"'; }

// Whether a format() conversion ("%s", "%*s", "%1$-*2$I") ends just before at.
bool FollowsFormatConversion(const std::string& text, std::size_t at) {
    // Walks back over width, flag and position characters until something else stands before at.
    // For "%-5sab" the fragment starts at the 5, the walk passes the minus and finds the percent
    // sign. The conversion letter is itself a name character and so is counted in the fragment.
    while (at > 0 && std::string_view("0123456789$*-").find(text[at - 1]) != std::string_view::npos) {
        --at;
    }
    return at > 0 && text[at - 1] == '%';
}

bool IsCodeText(const StatementToken& token) {
    return token.kind == TokenKind::Literal || token.kind == TokenKind::DollarBody;
}

// The functions that make of bounded text bounded text, and those that make text no
// reading can bound from any.
bool KeepsTextBounded(const std::string& function) {
    // Membership alone does not make a call bounded: the callers also run Bounded over its
    // arguments. Names must come in lower case.
    static const std::set<std::string> bounded = {"upper", "lower", "initcap", "quote_ident", "quote_literal",
                                                  "quote_nullable", "format", "concat", "concat_ws", "btrim",
                                                  "ltrim", "rtrim", "trim", "coalesce", "nullif", "text"};
    return bounded.count(function) > 0;
}
bool ComputesText(const std::string& function) {
    // A call to one of these marks the statement as computing text whatever its arguments are,
    // even if they are all literals.
    static const std::set<std::string> computing = {"chr", "rpad", "lpad", "repeat", "replace", "translate",
                                                    "regexp_replace", "overlay", "to_char", "md5", "encode",
                                                    "string_agg", "array_to_string"};
    return computing.count(function) > 0;
}

// A piece of name in one code text: a run of name characters, and whether a join may
// put text before it (leading) or after it (trailing). An edge of the code text itself
// (outer) joins only other texts: a text joined to itself is computed.
struct Fragment {
    // Begin and end are byte offsets into the token's value, end exclusive, not positions in the
    // statement. In the text ab$cd the piece ab has leadingOuter and trailingInner, and cd has
    // leadingInner and trailingOuter.
    std::size_t text = 0;  // the index of the code text among the statement's
    std::size_t begin = 0;
    std::size_t end = 0;
    bool leadingInner = false;
    bool leadingOuter = false;
    bool trailingInner = false;
    bool trailingOuter = false;

    // With sameText true only an inner edge counts, so a piece at the very start of its text can
    // follow a piece of another text but not one of its own.
    bool Leading(bool sameText) const { return leadingInner || (leadingOuter && !sameText); }
    bool Trailing(bool sameText) const { return trailingInner || (trailingOuter && !sameText); }
};

// The longest of the pieces that may stand on one side of a name: the longest of all,
// and the longest of another text for a name in the text of the first.
struct Longest {
    // The rule kept is that other is the longest piece from any text but from. After Take("abc",
    // 0) and Take("abcde", 1), text is "abcde", from is 1 and other is "abc"; Beside(1) gives
    // "abc" and Beside(0) gives "abcde".
    std::string text;
    std::size_t from = 0;
    std::string other;

    void Take(const std::string& piece, std::size_t of) {
        if (piece.size() > text.size()) {
            // The old longest moves to other only when the text changes; within one text it is
            // simply replaced, since other must not come from the same text as text.
            if (of != from) {
                other = text;
            }
            text = piece;
            from = of;
        } else if (of != from && piece.size() > other.size()) {
            other = piece;
        }
    }
    const std::string& Beside(std::size_t of) const { return of == from ? other : text; }
};

// What the code of a text says, read once: its words, and how it computes text.
class CodeReading {
public:
    // Keeps a reference, so the lexicon must outlive the reading.
    explicit CodeReading(const SqlLexicon& lexicon) : lexicon_(lexicon) {}

    // Tokenizes the text, notes its computations, then reads each literal and dollar body inside
    // it the same way, one level deeper. The results of all levels gather in words and computes.
    // The caller passes wordsToo as false for the statement itself, so that only words inside its
    // texts are collected; nested readings always collect them.
    void Read(std::string_view text, int depth, bool wordsToo) {
        std::vector<StatementToken> tokens = ReadTokens(text, lexicon_);
        // Holds pointers into tokens, so it is good only while this call's tokens live and stay
        // unchanged.
        std::vector<const StatementToken*> code;
        for (const StatementToken& token : tokens) {
            if (IsCode(token)) {
                code.push_back(&token);
            }
        }
        NoteComputations(code);
        for (const StatementToken& token : tokens) {
            if (wordsToo && (token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName)) {
                words.insert(InLowerCase(token.value));
            }
            // A comment of the statement itself is not read, but one found inside a text is, so
            // its words and computations count too.
            const bool inner = IsCodeText(token) || (depth > 0 && token.kind == TokenKind::Comment);
            // The depth limit bounds the recursion for literals nested within literals.
            if (inner && depth < kMostReadingsInside) {
                Read(token.value, depth + 1, true);
            }
        }
    }

    std::set<std::string> words;
    // How the statement computes text ("chr()"); empty where it computes none.
    std::string computes;

private:
    using Code = std::vector<const StatementToken*>;

    // Accepts any position, also -1 or one past the end, and answers false there; the callers rely
    // on this when they look at neighbours. The kind is checked too, so a literal that holds just
    // a bracket is not taken for one.
    static bool Is(const Code& code, int at, char c) {
        return at >= 0 && at < static_cast<int>(code.size()) && code[static_cast<std::size_t>(at)]->value.size() == 1 &&
               code[static_cast<std::size_t>(at)]->value[0] == c &&
               code[static_cast<std::size_t>(at)]->kind == TokenKind::Punctuation;
    }
    // Gives the empty string for a position out of range and for anything but a plain word, so a
    // quoted name never matches a function name.
    static std::string WordAt(const Code& code, int at) {
        if (at < 0 || at >= static_cast<int>(code.size())) {
            return "";
        }
        const StatementToken& token = *code[static_cast<std::size_t>(at)];
        return token.kind == TokenKind::Word ? InLowerCase(token.value) : std::string();
    }
    static int CloseOf(const Code& code, int open) {
        // Must start on an opening bracket, or the depth is zero at once. An unclosed bracket
        // gives the size of code, so Bounded then checks everything up to the end.
        int depth = 0;
        for (int at = open; at < static_cast<int>(code.size()); ++at) {
            depth += Is(code, at, '(') ? 1 : Is(code, at, ')') ? -1 : 0;
            if (depth == 0) {
                return at;
            }
        }
        return static_cast<int>(code.size());
    }
    static int OpenOf(const Code& code, int close) {
        int depth = 0;
        for (int at = close; at >= 0; --at) {
            depth += Is(code, at, ')') ? 1 : Is(code, at, '(') ? -1 : 0;
            if (depth == 0) {
                return at;
            }
        }
        // A closing bracket without a partner gives -1, which OperandBefore tests before it trusts
        // the range.
        return -1;
    }
    // Whether what stands between open and close holds only text the reading bounds:
    // literals, numbers, casts and the functions that keep text bounded.
    static bool Bounded(const Code& code, int open, int close) {
        for (int at = open + 1; at < close; ++at) {
            const StatementToken& token = *code[static_cast<std::size_t>(at)];
            // In 'x'::text the word text follows a colon and passes as a cast. Any other word must
            // be a call of a text-keeping function, so a column or variable name makes the range
            // unbounded, as does a parameter or a quoted name.
            const bool cast = Is(code, at - 1, ':');
            const bool call = Is(code, at + 1, '(') && KeepsTextBounded(InLowerCase(token.value));
            if ((token.kind == TokenKind::Word && !cast && !call) || token.kind == TokenKind::Parameter ||
                token.kind == TokenKind::QuotedName) {
                return false;
            }
        }
        return true;
    }
    static bool OperandBefore(const Code& code, int at) {
        if (at < 0) {
            return false;
        }
        const StatementToken& token = *code[static_cast<std::size_t>(at)];
        if (IsCodeText(token) || token.kind == TokenKind::Number) {
            return true;
        }
        // Steps back over a cast: in 'x'::text the word is at, the two colons are at - 1 and at -
        // 2, and the operand itself ends at at - 3. The recursion takes chained casts one by one.
        if (token.kind == TokenKind::Word && Is(code, at - 1, ':') && Is(code, at - 2, ':')) {
            return OperandBefore(code, at - 3);
        }
        if (Is(code, at, ')')) {
            const int open = OpenOf(code, at);
            // An empty function name means plain brackets, which are judged by their contents
            // alone. A named function must also be one that keeps text bounded.
            const std::string function = WordAt(code, open - 1);
            return open >= 0 && (function.empty() || KeepsTextBounded(function)) && Bounded(code, open, at);
        }
        return false;
    }
    static bool OperandAfter(const Code& code, int at) {
        if (at >= static_cast<int>(code.size())) {
            return false;
        }
        const StatementToken& token = *code[static_cast<std::size_t>(at)];
        if (IsCodeText(token) || token.kind == TokenKind::Number) {
            return true;
        }
        const bool call = Is(code, at + 1, '(') && KeepsTextBounded(WordAt(code, at));
        // Picks the bracket whose contents decide: at itself for a bracketed expression, the next
        // token for a text-keeping call, and -1 for anything else, such as a bare column name.
        const int open = Is(code, at, '(') ? at : call ? at + 1 : -1;
        return open >= 0 && Bounded(code, open, CloseOf(code, open));
    }

    void NoteComputations(const Code& code) {
        // This pass runs over the whole code first, so a computing function is reported ahead of
        // an unbounded join that stands before it. Both loops stop once computes is set, which
        // also keeps the first finding when nested texts are read later.
        for (int at = 0; at < static_cast<int>(code.size()) && computes.empty(); ++at) {
            if (const std::string word = WordAt(code, at); Is(code, at + 1, '(') && ComputesText(word)) {
                computes = word + "()";
            }
        }
        for (int at = 0; at < static_cast<int>(code.size()) && computes.empty(); ++at) {
            const StatementToken& token = *code[static_cast<std::size_t>(at)];
            const std::string word = WordAt(code, at);
            if (Is(code, at + 1, '(') && (word == "concat" || word == "concat_ws" || word == "format") &&
                       !Bounded(code, at + 1, CloseOf(code, at + 1))) {
                computes = word + "() of a value the text does not hold";
            } else if (token.kind == TokenKind::Operator && token.value == "||" &&
                       !(OperandBefore(code, at - 1) && OperandAfter(code, at + 1))) {
                computes = "|| with a value the text does not hold";
            }
        }
    }

    const SqlLexicon& lexicon_;
};

// The role place that words hold, as the grammar writes it; empty where they hold none.
std::string RolePlaceIn(const std::set<std::string>& words) {
    // The words come from all the texts together, so "grant" in one literal and "to" in another
    // count as a role place. Words must be in lower case.
    const auto has = [&](const char* word) { return words.count(word) > 0; };
    if ((has("grant") || has("revoke")) && (has("to") || has("from"))) {
        return has("grant") ? "GRANT ... TO" : "REVOKE ... FROM";
    }
    static const std::pair<const char*, const char*> places[] = {
        {"role", "ROLE"}, {"session_authorization", "session_authorization"}, {"authorization", "AUTHORIZATION"},
        {"owner", "OWNER"}, {"owned", "OWNED BY"}, {"granted", "GRANTED BY"}, {"admin", "ADMIN"},
        {"mapping", "USER MAPPING FOR"}, {"policy", "POLICY ... TO"}, {"reassign", "REASSIGN OWNED"},
        {"group", "GROUP"}};
    // The order of the table decides which place is named when several words match.
    for (const auto& [word, place] : places) {
        if (has(word)) {
            return place;
        }
    }
    return has("user") && (has("create") || has("alter")) ? "CREATE USER" : "";
}

// A name as the grammar takes it where a role stands: its quotes undone, in lower case.
std::string RoleName(const CString& value) {
    std::string name(value.GetString(), static_cast<std::size_t>(value.GetLength()));
    // Strips one pair of quotes, so "Public" in quotes and PUBLIC without them both become public.
    // The size check keeps a lone quote from being taken as both ends.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    return InLowerCase(name);
}
bool IsPublic(const CString& value) { return RoleName(value) == "public"; }
bool IsRoleWord(const CString& value) { return IsPublic(value) || RoleName(value) == "none"; }

class CodeTextJudge {
public:
    CodeTextJudge(std::string_view statement, const SqlLexicon& lexicon, const NameRules& rules)
        : tokens_(ReadTokens(statement, lexicon)), rules_(rules), code_(lexicon) {
        // The order matters: code_ must have read the statement before RolePlaceIn uses its words,
        // and every fragment must exist before SumFragments runs. texts_ points into tokens_, so
        // tokens_ must not change after this.
        code_.Read(statement, 0, false);
        for (const StatementToken& token : tokens_) {
            if (IsCodeText(token)) {
                texts_.push_back(&token);
                AddFragments(texts_.size() - 1);
            }
        }
        SumFragments();
        role_ = RolePlaceIn(code_.words);
    }

    // Takes the names in the order given and returns the first refusal with that name's index.
    // Names outside any code text and empty ranges are passed over. The role check comes first, so
    // a role word is refused whatever its length.
    std::optional<NameRefusal> Judge(const std::vector<NameInStatement>& names) const {
        for (std::size_t index = 0; index < names.size(); ++index) {
            const NameInStatement& name = names[index];
            const std::optional<std::size_t> text = TextHolding(name.begin);
            if (name.begin >= name.end || !text) {
                continue;
            }
            if (!role_.empty() && IsRoleWord(name.value)) {
                return NameRefusal{index, RoleWhy(name)};
            }
            if (CString why = LengthWhy(*text, name); !why.IsEmpty()) {
                return NameRefusal{index, why};
            }
        }
        return std::nullopt;
    }

private:
    std::optional<std::size_t> TextHolding(int position) const {
        // Finds the last text beginning at or before position, which relies on texts_ being in
        // statement order. With texts at 10 to 20 and 30 to 40, position 35 gives index 1, while
        // 25 lands on the first text, is past its end and gives no value.
        const auto after = std::upper_bound(texts_.begin(), texts_.end(), position,
                                            [](int at, const StatementToken* text) { return at < text->begin; });
        if (after == texts_.begin() || position >= (*(after - 1))->end) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(after - 1 - texts_.begin());
    }

    void AddFragments(std::size_t text) {
        const std::string& value = texts_[text]->value;
        for (std::size_t at = 0; at < value.size();) {
            if (!IsFragmentByte(value[at])) {
                ++at;
                continue;
            }
            Fragment fragment{text, at, at};
            while (fragment.end < value.size() && IsFragmentByte(value[fragment.end])) {
                ++fragment.end;
            }
            fragment.leadingOuter = at == 0;
            fragment.leadingInner = at > 0 && (IsEdgeByte(value[at - 1]) || FollowsFormatConversion(value, at));
            fragment.trailingOuter = fragment.end == value.size();
            // A percent sign after a piece counts as an edge because a format conversion may put
            // text there: in tbl_%s the piece tbl_ may be continued.
            fragment.trailingInner =
                !fragment.trailingOuter && (IsEdgeByte(value[fragment.end]) || value[fragment.end] == '%');
            fragments_.push_back(fragment);
            // A fragment holds at least one byte, so the loop always moves on.
            at = fragment.end;
        }
    }

    std::string TextOf(const Fragment& fragment) const {
        return texts_[fragment.text]->value.substr(fragment.begin, fragment.end - fragment.begin);
    }

    // The longest name that joins could make of the piece the name stands in: with
    // every whole piece of the statement, and the longest that may stand before and
    // after it.
    std::string Joined(const Fragment& own) const {
        // Only the length of the result matters, not the order of the added pieces. With the texts
        // 's.ab' and 'cde f', a name in ab can only be continued; cde is the longest piece of
        // another text that may follow, so the result is abcde, five bytes.
        const bool leading = own.Leading(false);
        const bool trailing = own.Trailing(false);
        std::string joined = (leading ? before_.Beside(own.text) : std::string()) + TextOf(own);
        if (!leading && !trailing) {
            return joined;
        }
        // Past four bytes of UTF-8 for each the server keeps, a name is too long in
        // every count: the rest need not be joined.
        const std::size_t enough = static_cast<std::size_t>(4 * rules_.limit.most + kComputedTextMargin);
        for (const Fragment& other : fragments_) {
            // Stops early only when there is a positive limit; with a limit of zero every piece is
            // joined.
            if (rules_.limit.most > 0 && joined.size() > enough) {
                break;
            }
            const bool same = other.text == own.text;
            // Adds pieces open on both sides, since any number of them can stand in one name. The
            // last test leaves out the piece the name stands in, which is already counted.
            if (other.Leading(same) && other.Trailing(same) && !(same && other.begin == own.begin)) {
                joined += TextOf(other);
            }
        }
        return joined + (trailing ? after_.Beside(own.text) : std::string());
    }

    void SumFragments() {
        for (const Fragment& fragment : fragments_) {
            const bool whole = fragment.Leading(false) && fragment.Trailing(false);
            if (whole) {
                continue;
            }
            // a piece that may only follow a name of its own text, or precede one
            const std::size_t of = fragment.Leading(true) || fragment.Trailing(true) ? texts_.size() : fragment.text;
            // Pieces open on both sides were skipped above because Joined adds them all. What
            // remains is open on one side at most: a piece that can follow something goes to
            // after_, one that can be continued to before_.
            if (fragment.Leading(false)) {
                after_.Take(TextOf(fragment), of);
            } else if (fragment.Trailing(false)) {
                before_.Take(TextOf(fragment), of);
            }
        }
    }

    CString LengthWhy(std::size_t text, const NameInStatement& name) const {
        const StatementToken& token = *texts_[text];
        // from gives the statement position of each byte of the token's value, which turns the
        // name's place in the statement into an offset in the value, the unit fragments use.
        const auto first = std::find_if(token.from.begin(), token.from.end(),
                                        [&](int from) { return from >= name.begin && from < name.end; });
        const std::size_t at = static_cast<std::size_t>(first - token.from.begin());
        const auto own = std::find_if(fragments_.begin(), fragments_.end(), [&](const Fragment& fragment) {
            return fragment.text == text && fragment.begin <= at && at < fragment.end;
        });
        if (own == fragments_.end()) {
            return "";
        }
        std::string joined = Joined(*own);
        // One margin is added however many computations there are, standing for text whose length
        // the statement does not show.
        if (!code_.computes.empty()) {
            joined += std::string(kComputedTextMargin, 'x');
        }
        // A separate set of rules for names in literals takes precedence here when there is one.
        const NameRules& counted = rules_.inLiterals != nullptr ? *rules_.inLiterals : rules_;
        const CString why = WhyTooLongFor(counted, CString(joined.c_str()));
        if (why.IsEmpty()) {
            return "";
        }
        const CString computed =
            code_.computes.empty()
                ? CString()
                : CString(", and ") + std::to_string(kComputedTextMargin).c_str() +
                      " bytes more for the text the statement computes with " + code_.computes.c_str();
        return why + ", counting the text that the literals and bodies of its statement could join to " +
               name.token + computed + LengthInCodeTextAdvice(name.token);
    }

    CString RoleWhy(const NameInStatement& name) const {
        // Judge calls this only after IsRoleWord has held, so a word that is not public must be
        // none.
        const std::string word = IsPublic(name.value) ? "public" : "none";
        return "the word " + CString(word.c_str()) + ", which names " +
               (word == "public" ? "every role" : "no role") +
               ", in text that may be run as code where the statement's literals and bodies hold a role place (" +
               role_.c_str() + ")" + RoleInCodeTextAdvice(name.token);
    }

    // Owns the tokens that texts_ points to; copying a judge would leave the copy's pointers aimed
    // at the original's tokens.
    std::vector<StatementToken> tokens_;
    const NameRules& rules_;
    CodeReading code_;
    std::vector<const StatementToken*> texts_;
    std::vector<Fragment> fragments_;
    Longest after_;   // the pieces a join may put after a name
    Longest before_;  // and before one
    // Empty when the texts hold no role place, which turns the role check off.
    std::string role_;
};

}  // namespace

CString LengthInCodeTextAdvice(const CString& token) {
    // Begins with a colon because it is appended straight to a reason.
    return ": write " + token + " in code outside literals and bodies, or keep the text joined to it within the limit";
}

CString RoleInCodeTextAdvice(const CString& token) {
    return ": write " + token + " where no literal or body of its statement names a role";
}

std::optional<NameRefusal> WhyUnfitInCodeText(const CString& statement, const std::vector<NameInStatement>& names,
                                              const NameRules& rules) {
    const std::string_view text(statement.GetString(), static_cast<std::size_t>(statement.GetLength()));
    // Each lexicon may cut the statement into different tokens, so a fresh judge reads it for
    // each. A refusal under one lexicon is enough, and the first one found is returned.
    for (const SqlLexicon& lexicon : LexiconsOf(rules.dbType)) {
        if (std::optional<NameRefusal> refusal = CodeTextJudge(text, lexicon, rules).Judge(names)) {
            return refusal;
        }
    }
    return std::nullopt;
}
