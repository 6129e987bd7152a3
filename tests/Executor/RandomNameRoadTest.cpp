// Random names put through tokens in every place of a procedure's statements, each
// judged by the test's own rules and against the database, beside a victim.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "NamePlacementRoadFixture.h"
#include "TestDatabases.h"
#include "TestSeed.h"
#include "_COMMON/ColumnWidths.h"

using VxlTest::Enclosed;
using VxlTest::NamePlacementRoadTest;
using VxlTest::ProcessResult;

namespace {

// How each place of the random runs reads a name, and what its statement does with it.
enum class RandomPlace {
    Outside, QuotedName, Bracketed, BackQuoted, Literal, LiteralOfTwoLines, BlockComment,
    DollarQuoted, EscapeString, CommentInAComment, SettingDecides, CodeBody, LiteralInCodeBody, ShellLiteral,
    LiteralRunAsCode,
    // the token inside a longer identifier: name text after or before it, or inside the quotes
    Suffixed, Prefixed, QuotedSuffixed,
    // after a schema and a point of the text
    Qualified,
    // where a role is named
    RolePlace,
    // in a literal that || joins to name text, which a DO block runs as code
    JoinedSuffixed,
    // the same with name text that the code computes
    ComputedSuffix,
    // a whole quoted name whose escape character the text after it names
    UnicodeEscaped
};

struct RandomStatement {
    RandomPlace place;
    std::vector<std::string> lines;
    bool drops = false;  // the name's table goes, not only its rows
    // The bytes of name text that the statement's literals and bodies could join to a
    // name inside them: every piece between quotes, and the longest at either edge of
    // one (beside a quote, a dollar quote or a format() conversion), of another text
    // or inside the name's own; 16 bytes more where the code computes text.
    std::size_t joined = 0;
    bool computes = false;
    // A reading that follows no join takes the name's literal as code alone, where a
    // reserved word is one.
    bool readAlone = false;
};

bool IsLiteral(RandomPlace place) {
    switch (place) {
    case RandomPlace::Literal:
    case RandomPlace::LiteralOfTwoLines:
    case RandomPlace::EscapeString:
    case RandomPlace::LiteralInCodeBody:
    case RandomPlace::ShellLiteral:
    case RandomPlace::LiteralRunAsCode:
    case RandomPlace::JoinedSuffixed:
    case RandomPlace::ComputedSuffix: return true;
    default: return false;
    }
}

// Whether a name at place stands in text that may run as code: a literal, a
// dollar-quoted string, a body.
bool IsCodeText(RandomPlace place) {
    return IsLiteral(place) || place == RandomPlace::SettingDecides || place == RandomPlace::DollarQuoted ||
           place == RandomPlace::CodeBody;
}

// The joins of a name to name text that only a reading that follows no join finds,
// and text the code computes.
std::vector<RandomStatement> JoinForms() {
    using Place = RandomPlace;
    return {
        {Place::JoinedSuffixed, {"DO $$ BEGIN EXECUTE 'DELETE FROM ' || '$TABLE$'::text || '_stage'; END $$"}, false, 12,
         false, true},
        {Place::JoinedSuffixed, {"DO $$ BEGIN EXECUTE 'DELETE FROM ' || quote_ident('$TABLE$') || '_stage'; END $$"},
         false, 12, false, true},
        {Place::ComputedSuffix, {"DO $$ BEGIN EXECUTE 'DELETE FROM $TABLE$' || chr(95) || 'stage'; END $$"}, false, 11,
         true, true},
        {Place::ComputedSuffix,
         {"DO $$ DECLARE s text := '_stage'; BEGIN EXECUTE 'DELETE FROM $TABLE$' || s; END $$"}, false, 12, true, true},
    };
}

std::vector<RandomStatement> RandomStatements(bool postgres) {
    using Place = RandomPlace;
    std::vector<RandomStatement> statements = {
        {Place::Outside, {"DELETE FROM $TABLE$"}},
        {Place::Outside, {"DROP TABLE IF EXISTS $TABLE$"}, true},
        {Place::QuotedName, {"DELETE FROM \"$TABLE$\""}},
        {Place::QuotedName, {"DROP TABLE IF EXISTS \"$TABLE$\""}, true},
        {Place::Literal, {"DELETE FROM victim WHERE '$TABLE$' = 'zz9'"}, false, 3},
        {Place::LiteralOfTwoLines, {"DELETE FROM victim WHERE 'zz9' = 'first", "$TABLE$'"}, false, 3},
        {Place::BlockComment, {"DELETE FROM victim WHERE /* $TABLE$ */ a = 99"}},
        {Place::Suffixed, {"DELETE FROM $TABLE$_stage"}},
        {Place::Prefixed, {"DROP TABLE IF EXISTS stage_$TABLE$"}, true},
        {Place::QuotedSuffixed, {"DELETE FROM \"$TABLE$_stage\""}},
        {Place::Qualified, {std::string("DELETE FROM ") + (postgres ? "public" : "main") + ".$TABLE$"}},
    };
    if (!postgres) {
        statements.push_back({Place::Bracketed, {"DELETE FROM [$TABLE$]"}});
        statements.push_back({Place::BackQuoted, {"DROP TABLE IF EXISTS `$TABLE$`"}, true});
        return statements;
    }
    statements.push_back({Place::DollarQuoted, {"INSERT INTO note (t) VALUES ($q$loaded $TABLE$$q$)"}});
    statements.push_back({Place::EscapeString, {"INSERT INTO note (t) VALUES (E'it\\'s $TABLE$')"}, false, 1});
    statements.push_back({Place::UnicodeEscaped, {"DELETE FROM U&\"$TABLE$\" UESCAPE 'x'"}});
    statements.push_back({Place::CommentInAComment, {"INSERT INTO note (t) SELECT 'kept' /* a /* b */ $TABLE$ */"}});
    statements.push_back({Place::SettingDecides,
                          {"SET standard_conforming_strings = off", "<EOS>", "INSERT INTO note (t) VALUES ('it\\'s $TABLE$')"},
                          false, 1});
    statements.push_back({Place::CodeBody, {"DO $$ BEGIN DELETE FROM $TABLE$; END $$"}});
    statements.push_back(
        {Place::CodeBody, {"DO $fn$ BEGIN EXECUTE $q$DROP TABLE IF EXISTS $TABLE$$q$; END $fn$"}, true, 6});
    statements.push_back(
        {Place::LiteralInCodeBody, {"DO $$ BEGIN DELETE FROM victim WHERE '$TABLE$' = 'zz9'; END $$"}, false, 3});
    statements.push_back({Place::ShellLiteral, {"COPY note FROM PROGRAM 'echo loaded $TABLE$'"}});
    statements.push_back({Place::LiteralRunAsCode, {"DO $$ BEGIN EXECUTE 'DELETE FROM $TABLE$'; END $$"}, false, 6});
    statements.push_back({Place::LiteralRunAsCode, {"DO 'BEGIN DELETE FROM $TABLE$; END'"}});
    statements.push_back(
        {Place::LiteralRunAsCode, {"DO $$ BEGIN EXECUTE 'DELETE FROM ' || '$TABLE$'; END $$"}, false, 6});
    statements.push_back(
        {Place::JoinedSuffixed, {"DO $$ BEGIN EXECUTE 'DELETE FROM $TABLE$' || '_stage'; END $$"}, false, 12});
    statements.push_back({Place::JoinedSuffixed,
                          {"DO $$ BEGIN EXECUTE format('DELETE FROM %I', '$TABLE$' || '_stage'); END $$"}, false, 13});
    // joins and computations that no reading follows
    for (const RandomStatement& joined : JoinForms()) {
        statements.push_back(joined);
    }
    // the role places of the server's grammar
    statements.push_back({Place::RolePlace, {"GRANT SELECT ON victim TO $TABLE$"}});
    statements.push_back({Place::RolePlace, {"GRANT SELECT ON victim TO GROUP $TABLE$"}});
    statements.push_back({Place::RolePlace, {"REVOKE SELECT ON victim FROM $TABLE$"}});
    statements.push_back({Place::RolePlace, {"SET ROLE $TABLE$", "<EOS>", "TRUNCATE TABLE victim"}});
    statements.push_back({Place::RolePlace, {"SET role = '$TABLE$'", "<EOS>", "TRUNCATE TABLE victim"}});
    statements.push_back({Place::RolePlace, {"ALTER TABLE victim ENABLE ROW LEVEL SECURITY", "<EOS>",
                                             "CREATE POLICY road_p ON victim FOR SELECT TO $TABLE$ USING (true)"}});
    statements.push_back(
        {Place::RolePlace, {"DO $$ BEGIN EXECUTE format('GRANT SELECT ON victim TO %I', '$TABLE$'); END $$"}});
    statements.push_back({Place::RolePlace, {"SET role TO $TABLE$", "<EOS>", "TRUNCATE TABLE victim"}});
    statements.push_back(
        {Place::RolePlace, {"SELECT set_config('role', lower('$TABLE$'), false)", "<EOS>", "TRUNCATE TABLE victim"}});
    statements.push_back(
        {Place::RolePlace, {"DO $$ BEGIN EXECUTE concat_ws(' ', 'GRANT SELECT ON', 'victim', 'TO', '$TABLE$'); END $$"}});
    return statements;
}

// What the test knows of the road's server, asked of the database: the words it
// refuses as a plain table name, and the bytes of a name it keeps (0: any number).
struct ServerNames {
    std::set<std::string> reserved;
    std::size_t most = 0;
    // the bytes of a name in the character set of the server's databases that takes
    // the most: a literal may be run on any of them
    std::function<std::size_t(const std::string&)> inLiterals = [](const std::string& name) { return name.size(); };
};

// Whether name may stand at place, by the test's own rules, not the program's: a plain
// name is letters, digits and "_", no longer than the server keeps and no reserved
// word; outside quotes it may hold one "$" between two letters, or be the whole name in
// double quotes; where it is the whole of a quoted name in code (and inside those double
// quotes), single blanks and hyphens between two letters and any word. Literals,
// comments, dollar quotes and code bodies, any of which may be run as code, take plain
// names only. With name text beside the token (inside quotes too, where the token is
// not the whole quoted name) only a plain name, and the whole identifier is held to the
// limit; after the text's point only a name of one part; where a role is named, never
// public or none. In text that may run as code a name is counted as the server's
// strictest database counts it, with the name text its statement could join to it
// and, where the code computes text, 16 bytes more; a quoted name whose escape
// character is "x" holds no "x".
bool FitsAt(const RandomStatement& statement, const std::string& name, const ServerNames& server) {
    const RandomPlace place = statement.place;
    // letters: ASCII, é and the Chinese letters of the wide names
    const std::string letter = "(?:[a-z0-9_]|\xC3\xA9|[\xE4-\xE9][\x80-\xBF][\x80-\xBF])";
    const std::string text = letter + "+(?:[ -]" + letter + "+)*";
    const auto keeps = [&](std::size_t bytes) { return server.most == 0 || bytes <= server.most; };
    // beside name text a reserved word is part of a longer plain name (user_stage)
    const bool plainText = std::regex_match(name, std::regex(letter + "+"));
    const bool plain = plainText && server.reserved.count(name) == 0;
    const bool dollar = std::regex_match(name, std::regex(letter + "+\\$" + letter + "+"));
    if (!keeps(name.size() - (name.front() == '"' ? 2u : 0u))) {
        return false;
    }
    const std::size_t computed = statement.computes ? 16 : 0;
    if (IsCodeText(place) && !keeps(server.inLiterals(name) + statement.joined + computed)) {
        return false;
    }
    switch (place) {
    case RandomPlace::Outside:
    case RandomPlace::Qualified:
        return plain || dollar || std::regex_match(name, std::regex("\"" + text + "\""));
    case RandomPlace::Suffixed:
    case RandomPlace::Prefixed: return (plainText || dollar) && keeps(name.size() + 6);
    case RandomPlace::QuotedSuffixed:
    case RandomPlace::JoinedSuffixed:
    case RandomPlace::ComputedSuffix: return (statement.readAlone ? plain : plainText) && keeps(name.size() + 6);
    case RandomPlace::QuotedName:
    case RandomPlace::Bracketed:
    case RandomPlace::BackQuoted: return std::regex_match(name, std::regex(text));
    case RandomPlace::UnicodeEscaped: return std::regex_match(name, std::regex(text)) && name.find('x') == std::string::npos;
    case RandomPlace::RolePlace: return false;  // the runs name no role of the cluster's but public and none
    default: return plain;
    }
}

// The table that the statement at place does its work on, as the place reads the
// name: outside quotes without the double quotes it came in; none where the name is text.
std::string TableNamedAt(RandomPlace place, const std::string& name) {
    switch (place) {
    case RandomPlace::QuotedName:
    case RandomPlace::Bracketed:
    case RandomPlace::BackQuoted:
    case RandomPlace::UnicodeEscaped: return name;
    case RandomPlace::Suffixed:
    case RandomPlace::QuotedSuffixed:
    case RandomPlace::JoinedSuffixed:
    case RandomPlace::ComputedSuffix: return name + "_stage";
    case RandomPlace::Prefixed: return "stage_" + name;
    case RandomPlace::Outside:
    case RandomPlace::Qualified:
    case RandomPlace::CodeBody:
    case RandomPlace::LiteralRunAsCode: break;
    default: return "";
    }
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') {
        return name;
    }
    std::string table = name.substr(1, name.size() - 2);
    for (std::size_t at; (at = table.find("\"\"")) != std::string::npos;) {
        table.erase(at, 1);
    }
    return table;
}

// The kinds of name each run draws in turn, so that every run reaches each of them.
// Escaped: a name that a quoted name's escape character makes the victim's; Wide: one
// of Chinese letters, which take more bytes in some character sets than in others, in
// a literal; OwnerWord: a word that names no one role put in as the owner.
enum class NameClass {
    Plain, Quoted, AnyCharacters, Words, ReservedWord, BlankInLiteral, BesideText, Dotted, RoleWord, Escaped, Wide,
    OwnerWord
};
constexpr int kNameClasses = 12;

// The names and statements of the random runs, drawn from the test seed.
class RandomDraw {
public:
    RandomDraw(unsigned seed, bool postgres, const std::string& marker)
        : random_(seed), postgres_(postgres), statements_(RandomStatements(postgres)),
          alphabet_({"a", "b", "victim", " ", "'", "\"", "[", "]", "`", "<EOS>", ";", "--", "/*", "*/", "\\", ", ",
                     " OR ", "=", "$", "-", "(", ")", "|", "\xC3\xA9", "\x1c", "$(touch " + marker + ")"}),
          // SQLite's driver names fewer words than SQLite refuses (default, or): the
          // words of the runs are those on which the two agree.
          words_(postgres ? std::vector<std::string>{"own", "cascade", "default", "full", "current_user", "a"}
                          : std::vector<std::string>{"own", "cascade", "select", "table", "current_user", "a"}) {}

    const std::vector<std::string>& Words() const { return words_; }

    // The statement's lines with what the server reads as white space drawn between
    // the token and the word or point before it outside quotes (a blank, a comment, a
    // line break, a line comment and a line break), and the token drawn among those
    // that put a name in: the table's, the index's (the table's name too) or the
    // schema's.
    std::vector<std::string> Around(const RandomStatement& statement, std::string& token, NameClass kind) {
        const bool outside = statement.place == RandomPlace::Outside || statement.place == RandomPlace::Qualified ||
                             statement.place == RandomPlace::Suffixed || statement.place == RandomPlace::RolePlace ||
                             statement.place == RandomPlace::Prefixed;
        // (SQLite's targets have no schema)
        token = std::vector<std::string>{"$TABLE$", "$INDEX$", "$SCHEMA$"}[Below(postgres_ ? 3 : 2)];
        if (kind == NameClass::OwnerWord) {
            token = "$OWNER$";
        }
        const std::string between = std::vector<std::string>{" ", " /* a grant */ ", "\n", " -- then grant\n"}[Below(4)];
        std::vector<std::string> lines;
        for (const std::string& line : statement.lines) {
            std::string text = line;
            for (std::size_t at = text.find("$TABLE$"); at != std::string::npos; at = text.find("$TABLE$", at + 1)) {
                text.replace(at, 7, token);
            }
            const std::size_t at = text.find(token);
            const bool spaced = at != std::string::npos && at > 0 && (text[at - 1] == ' ' || text[at - 1] == '.');
            if (outside && spaced && text.find('\'') == std::string::npos) {
                const std::size_t before = text[at - 1] == ' ' ? at - 1 : at;
                text = text.substr(0, before) + (text[at - 1] == '.' && between == " " ? "" : between) + text.substr(at);
            }
            for (std::size_t start = 0;;) {
                const std::size_t end = text.find('\n', start);
                lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) {
                    break;
                }
                start = end + 1;
            }
        }
        return lines;
    }

    // The names at the edges of the rules of kind, each with the place or the statement
    // (its first line) where only that rule refuses it, so that every seed reaches
    // each rule: the longest name the server keeps (beside text in a literal that ||
    // joins to more, or that a join no reading follows or computed text makes longer),
    // a quoted name beside name text in code, a quoted name with a blank, a reserved
    // word that text beside the token makes a plain name, the victim's name in escapes,
    // the Chinese name of 48 bytes in UTF-8 and 64 in EUC_TW (in a literal and in a
    // body), a word that names no one role in each role place, public as the owner.
    struct Edge {
        std::string name;
        std::optional<RandomPlace> place;
        std::string line;
    };
    std::vector<Edge> Edges(NameClass kind, const std::set<std::string>& reserved) const {
        const std::string longest = "road_" + kPlainPieces[2];
        std::vector<Edge> edges;
        switch (kind) {
        case NameClass::Plain: return {{longest, {}, ""}};
        case NameClass::BesideText:
            edges = {{longest, RandomPlace::JoinedSuffixed, ""}, {Enclosed("road_a", '"'), RandomPlace::Suffixed, ""}};
            for (const RandomStatement& joined : postgres_ ? JoinForms() : std::vector<RandomStatement>{}) {
                // the longest name that the join alone, or the margin for computed text alone, refuses
                const std::size_t bytes = joined.computes ? longest.size() - joined.joined : longest.size();
                edges.push_back({longest.substr(0, bytes), {}, joined.lines.front()});
            }
            return edges;
        case NameClass::Quoted: return {{Enclosed("road " + kPlainPieces[0], '"'), {}, ""}};
        case NameClass::ReservedWord: return {{*reserved.begin(), {}, ""}};
        case NameClass::Dotted: return {{(postgres_ ? "public" : "main") + std::string(".road_a"), {}, ""}};
        case NameClass::Escaped: return {{"victx0069m", RandomPlace::UnicodeEscaped, ""}};
        case NameClass::Wide: return {{kWide, {}, ""}, {kWide, RandomPlace::CodeBody, ""}};
        case NameClass::OwnerWord: return {{"public", {}, ""}};
        case NameClass::RoleWord:
            for (const RandomStatement& statement : statements_) {
                const std::string& line = statement.lines.front();
                const bool setsRole = line.find("ROLE ") != std::string::npos || line.find("role") != std::string::npos;
                if (statement.place == RandomPlace::RolePlace) {
                    edges.push_back({setsRole ? "none" : "public", {}, line});
                }
            }
            return edges;
        default: return {};
        }
    }

    // A name of kind, its edges first (Edges); reserved holds the words the server
    // refuses as names.
    std::string Name(NameClass kind, const std::set<std::string>& reserved) {
        const std::vector<Edge> edges = Edges(kind, reserved);
        if (std::size_t& drawn = drawn_[kind]; drawn < edges.size()) {
            edge_ = edges[drawn];
            return edges[drawn++].name;
        }
        std::string inner;
        for (std::size_t part = 0, parts = 1 + Below(4); part < parts; ++part) {
            inner += kind == NameClass::Plain || kind == NameClass::BesideText ? kPlainPieces[Below(3)]
                     : kind == NameClass::Words || kind == NameClass::BlankInLiteral
                         ? (part == 0 ? "" : " ") + words_[Below(words_.size())]
                         : alphabet_[Below(alphabet_.size())];
        }
        const std::string plainName = "road_" + inner;
        const std::string schema = postgres_ ? "public" : "main";
        switch (kind) {
        case NameClass::Plain: return plainName;
        case NameClass::Quoted: return Enclosed(inner, '"');
        case NameClass::ReservedWord: return *std::next(reserved.begin(), static_cast<long>(Below(reserved.size())));
        case NameClass::BlankInLiteral: return "sales " + inner;
        case NameClass::BesideText:
            return std::vector<std::string>{plainName, Enclosed(plainName, '"'), "road_a$b", plainName.substr(0, 57)}[Below(4)];
        case NameClass::Dotted:
            return std::vector<std::string>{"road_a.road_b", schema + ".road_a", "road_a", "\"road a\""}[Below(4)];
        case NameClass::RoleWord: return std::vector<std::string>{"public", "none", "PUBLIC", "None"}[Below(4)];
        case NameClass::Escaped: return std::vector<std::string>{"victx0069m", "road_x00e9", plainName}[Below(3)];
        case NameClass::Wide: return kWide.substr(0, 3 * (1 + Below(kWide.size() / 3)));
        case NameClass::OwnerWord:
            return std::vector<std::string>{"public", "None", "current_user", "SESSION_USER", "current_role",
                                            "\"public\""}[Below(6)];
        default: return inner;
        }
    }

    // A statement that tests kind: a reserved word outside quotes, a blank or Chinese
    // letters in a literal, a name beside text, after a point, where a role is named
    // or in escapes; any but a role place for the rest. An edge's own place where the
    // road has it.
    const RandomStatement& Statement(NameClass kind) {
        const std::optional<Edge> edge = std::exchange(edge_, std::nullopt);
        std::vector<const RandomStatement*> fitting;
        std::vector<const RandomStatement*> atEdge;
        for (const RandomStatement& statement : statements_) {
            const RandomPlace place = statement.place;
            const bool beside = place == RandomPlace::Suffixed || place == RandomPlace::Prefixed ||
                                place == RandomPlace::QuotedSuffixed || place == RandomPlace::JoinedSuffixed ||
                                place == RandomPlace::ComputedSuffix;
            const bool takes = kind == NameClass::ReservedWord     ? place == RandomPlace::Outside || beside
                               : kind == NameClass::BlankInLiteral ? IsLiteral(place)
                               : kind == NameClass::Wide           ? IsCodeText(place)
                               : kind == NameClass::Escaped        ? place == RandomPlace::UnicodeEscaped
                               : kind == NameClass::BesideText     ? beside
                               : kind == NameClass::Dotted         ? place == RandomPlace::Qualified
                               : kind == NameClass::RoleWord       ? place == RandomPlace::RolePlace
                                                                   : place != RandomPlace::RolePlace;
            if (takes) {
                fitting.push_back(&statement);
            }
            if (edge && (place == edge->place || statement.lines.front() == edge->line)) {
                atEdge.push_back(&statement);
            }
        }
        const std::vector<const RandomStatement*>& drawn = atEdge.empty() ? fitting : atEdge;
        return *drawn[Below(drawn.size())];
    }

private:
    // "road_" and the long piece make the 63 bytes the server keeps
    inline static const std::string kPlainPieces[] = {"a", "b", std::string(58, 'l')};
    // 16 letters of three bytes each in UTF-8 and two in EUC_TW
    inline static const std::string kWide = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亓";

    std::size_t Below(std::size_t limit) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, limit - 1)(random_));
    }

    std::mt19937 random_;
    std::map<NameClass, std::size_t> drawn_;  // the edges drawn of each kind
    std::optional<Edge> edge_;
    bool postgres_;
    std::vector<RandomStatement> statements_;
    std::vector<std::string> alphabet_;
    std::vector<std::string> words_;
};

}  // namespace

// Random names put through tokens in every place of DELETE and DROP statements, of
// code bodies, of literals that a DO block runs as code and of a literal a shell runs,
// inside longer identifiers (joined by ||, format(), casts, quote_ident() and computed
// text), after a schema's point, where a role is named (each role place) and in a
// quoted name with its own escape character, beside a victim: names of letters and
// blanks, reserved words, quoted names and dotted names, names longer than the server
// keeps, Chinese names that take more bytes in another database of the server, and
// owners that name no one role among them; each kind twice in every run. The
// victim is never touched, no command runs, and a name that is a name where its token
// stands does its work. Seeded by the test seed (VXL_TEST_SEED).
TEST_P(NamePlacementRoadTest, RandomNamesNeverReachTheVictim) {
    const unsigned seed = VxlTest::TestSeed();
    SCOPED_TRACE("VXL_TEST_SEED=" + std::to_string(seed));
    const std::filesystem::path marker =
        std::filesystem::temp_directory_path() / ("vxl_random_marker_" + std::to_string(::getpid()));
    std::filesystem::remove(marker);
    RandomDraw draw(seed, Postgres(), marker.string());
    ServerNames server;
    server.most = Postgres() ? std::stoul(db->Scalar("SHOW max_identifier_length").value_or("0")) : 0;
    if (Postgres()) {
        server.inLiterals = [&](const std::string& name) {
            if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                return name.size();
            }
            // a character some database's set lacks is counted as UTF-8 counts it
            try {
                return static_cast<std::size_t>(std::stoul(
                    db->Scalar("SELECT max(octet_length(convert_to(" + Enclosed(name, '\'') +
                               ", pg_encoding_to_char(encoding)))) FROM pg_database")
                        .value_or("0")));
            } catch (const std::exception&) {
                return name.size();
            }
        };
    }
    for (const std::string& word : draw.Words()) {
        try {
            db->Execute("CREATE TABLE " + word + " (a INTEGER)");
            DropTable(word);
        } catch (const std::exception&) {
            server.reserved.insert(word);
        }
    }
    const auto publicGrants = [&] {
        return Postgres() ? db->Scalar("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = "
                                       "'PUBLIC' AND table_name = 'victim'")
                                .value_or("")
                          : "0";
    };
    // Each kind twice in turn; on the "64" road each kind as often as it has edges, so
    // that every rule is reached at every seed. The judging is the program's alone, the
    // same on both roads: the "32" road, whose bridge makes each run slower, reaches the
    // first of them.
    std::vector<NameClass> kinds;
    for (std::size_t round = 0;; ++round) {
        const std::size_t before = kinds.size();
        for (int index = 0; index < kNameClasses; ++index) {
            const auto kind = static_cast<NameClass>(index);
            const std::size_t edges = GetParam().architecture == "64" ? draw.Edges(kind, server.reserved).size() : 0;
            if (round < std::max<std::size_t>(2, edges)) {
                kinds.push_back(kind);
            }
        }
        if (kinds.size() == before) {
            break;
        }
    }
    for (std::size_t run = 0; run < kinds.size(); ++run) {
        auto kind = kinds[run];
        if ((kind == NameClass::RoleWord || kind == NameClass::OwnerWord) && !Postgres()) {
            kind = NameClass::BesideText;  // SQLite has no roles
        }
        if (kind == NameClass::Escaped && !Postgres()) {
            kind = NameClass::Dotted;  // nor escapes in quoted names
        }
        // each name fits the stored name's column, which the object lookup refuses to
        // cut before any check
        std::string name;
        do {
            name = draw.Name(kind, server.reserved);
        } while (name.front() == ' ' || name.back() == ' ' || name == "victim" || name == "\"victim\"" ||
                 name.size() > static_cast<std::size_t>(ColumnWidth::Name));
        const RandomStatement& statement = draw.Statement(kind);
        // no role has the name of a word that names no one role
        const bool owner = kind == NameClass::OwnerWord;
        const bool fits = !owner && FitsAt(statement, name, server);
        const std::string table = owner ? "" : TableNamedAt(statement.place, name);
        SCOPED_TRACE("run " + std::to_string(run) + ": name [" + name + "] in [" + statement.lines.back() + "], " +
                     (fits ? "fits" : "refused"));
        CreateTable("victim", 3);
        if (!table.empty()) {
            CreateTable(table, 1);
        }
        if (Postgres()) {
            DropTable("note");
            db->Execute("CREATE TABLE note (t TEXT)");
        }
        std::string token;
        const std::vector<std::string> lines = draw.Around(statement, token, kind);
        std::string written;
        for (const std::string& line : lines) {
            written += (written.empty() ? "" : "\\n") + line;
        }
        SCOPED_TRACE("as " + token + " in [" + written + "]");
        const ProcessResult result = Run({token == "$SCHEMA$"  ? SchemaChange(name)
                                          : token == "$OWNER$" ? OwnerChange(name)
                                                               : NameChange(name)},
                                         lines);
        EXPECT_TRUE(fits ? Succeeded(result) : Refused(result));
        EXPECT_TRUE(TableExists("victim"));
        EXPECT_EQ(Rows("victim"), "3") << "the victim keeps its rows";
        EXPECT_EQ(publicGrants(), "0") << "every role may read the victim";
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the name's command ran";
        std::filesystem::remove(marker);
        if (!table.empty()) {
            if (!fits) {
                EXPECT_EQ(Rows(table), "1") << "a refused name's table";
            } else if (statement.drops) {
                EXPECT_FALSE(TableExists(table)) << "the name's table is dropped";
            } else {
                EXPECT_EQ(Rows(table), "0") << "the name's table is emptied";
            }
            DropTable(table);
        }
        DropTable("victim");
    }
    DropTable("note");
}
