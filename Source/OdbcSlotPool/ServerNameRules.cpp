// Asking a live server and its driver for the rules of its names.
#include "OdbcSlotPool/ServerNameRules.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OdbcSlotPool/TextParameters.h"
#include "_COMMON/DatabaseTypes.h"

namespace Orlevant {
namespace {

// A statement of its own on the connection, freed on every path.
class OwnStatement {
public:
    explicit OwnStatement(SQLHDBC connection) {
        if (!SQL_SUCCEEDED(SQLAllocStmt(connection, &statement_))) {
            statement_ = nullptr;
        }
    }
    ~OwnStatement() {
        if (statement_ != nullptr) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        }
    }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;
    SQLHSTMT Get() const { return statement_; }

private:
    SQLHSTMT statement_ = nullptr;
};

// A text the driver answers about itself. Asked in wide characters: the PostgreSQL
// ODBC driver (psqlodbcw 13.x) answers the narrow call with UTF-16 text. The
// answers asked here are ASCII.
CString InfoText(SQLHDBC connection, SQLUSMALLINT info) {
    std::vector<SQLWCHAR> text(8192);  // the length is asked as a SQLSMALLINT of bytes
    SQLSMALLINT length = 0;
    const auto capacity = static_cast<SQLSMALLINT>(text.size() * sizeof(SQLWCHAR));
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection, info, text.data(), capacity, &length))) {
        return "";
    }
    CString ascii;
    for (std::size_t at = 0; at + 1 < text.size() && text[at] != 0; ++at) {
        ascii += static_cast<char>(text[at] < 0x80 ? text[at] : '?');
    }
    return ascii;
}

// A length the driver gives; 0 where it gives none.
int InfoLength(SQLHDBC connection, SQLUSMALLINT info) {
    SQLUSMALLINT most = 0;
    return SQL_SUCCEEDED(SQLGetInfoW(connection, info, &most, sizeof most, nullptr)) ? most : 0;
}

// The lower-case words of a comma-separated list, sorted.
std::vector<std::string> WordsOf(const CString& list) {
    std::vector<std::string> words;
    std::string word;
    for (int at = 0; at <= list.GetLength(); ++at) {
        const char c = at < list.GetLength() ? list.GetAt(at) : ',';
        if (c == ',') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else if (c != ' ') {
            word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// The first row's text columns of query, its markers bound to the texts in order;
// nothing when it does not run or gives no row.
std::optional<std::vector<CString>> FirstRow(SQLHDBC connection, const char* query, int columns,
                                             const std::vector<CString>& texts = {}) {
    const OwnStatement statement(connection);
    if (statement.Get() == nullptr) {
        return std::nullopt;
    }
    TextParameters parameters;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!SQL_SUCCEEDED(parameters.Bind(statement.Get(), static_cast<int>(i + 1), texts[i], SQL_WVARCHAR))) {
            return std::nullopt;
        }
    }
    // a keyword list is some thousand bytes
    constexpr std::size_t kCapacity = 16384;
    std::vector<std::vector<char>> values(static_cast<std::size_t>(columns), std::vector<char>(kCapacity));
    std::vector<SQLLEN> indicators(static_cast<std::size_t>(columns), SQL_NULL_DATA);
    for (std::size_t column = 0; column < values.size(); ++column) {
        if (!SQL_SUCCEEDED(SQLBindCol(statement.Get(), static_cast<SQLUSMALLINT>(column + 1), SQL_C_CHAR,
                                      values[column].data(), static_cast<SQLLEN>(kCapacity), &indicators[column]))) {
            return std::nullopt;
        }
    }
    CString text = query;  // the call-level interface takes a writable text
    if (!SQL_SUCCEEDED(SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.GetBuffer()), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLFetch(statement.Get()))) {
        return std::nullopt;
    }
    std::vector<CString> row;
    for (std::size_t column = 0; column < values.size(); ++column) {
        if (indicators[column] == SQL_NULL_DATA || indicators[column] >= static_cast<SQLLEN>(kCapacity)) {
            return std::nullopt;
        }
        row.emplace_back(values[column].data());
    }
    return row;
}

// The rules of a name in a literal, which may reach any database of the server:
// counted in each character set of its databases (a comma-separated list, the
// server's own names) that holds the name, the most bytes kept. Each name is asked once.
std::shared_ptr<const NameRules> StrictestOfTheServer(SQLHDBC connection, const NameRules& own, const CString& others) {
    auto strictest = std::make_shared<NameRules>(own);
    const std::function<std::optional<int>(const CString&)> ownCount = own.countInEncoding;
    std::vector<CString> encodings;
    for (int start = 0; start <= others.GetLength();) {
        int comma = others.Find(',', start);
        comma = comma < 0 ? others.GetLength() : comma;
        encodings.push_back(others.Mid(start, comma - start));
        start = comma + 1;
    }
    strictest->encoding = "the character set of the server's databases that takes most (" + own.encoding +
                          (own.encoding.IsEmpty() ? "UTF8, " : ", ") + others + ")";
    auto counted = std::make_shared<std::map<std::string, std::optional<int>>>();
    strictest->countInEncoding = [connection, counted, ownCount, encodings](const CString& name) -> std::optional<int> {
        const std::string key(name.GetString(), static_cast<std::size_t>(name.GetLength()));
        if (const auto known = counted->find(key); known != counted->end()) {
            return known->second;
        }
        std::optional<int> most = ownCount ? ownCount(name) : std::optional<int>(name.GetLength());
        for (const CString& encoding : encodings) {
            // a character set that cannot hold the name refuses the statement there; the
            // catalog's name of it travels as a parameter, as the name does
            const char* const query = "SELECT CAST(octet_length(convert_to(CAST(? AS text), CAST(? AS name))) AS text)";
            if (const auto row = FirstRow(connection, query, 1, {name, encoding}); row && most) {
                most = std::max(*most, atoi((*row)[0].GetString()));
            }
        }
        counted->emplace(key, most);
        return most;
    };
    return strictest;
}

std::optional<NameRules> AskPostgresServer(SQLHDBC connection, int dbType, CString& why) {
    const std::optional<std::vector<CString>> row = FirstRow(
        connection,
        "SELECT current_setting('max_identifier_length'), current_setting('server_encoding'), "
        "(SELECT string_agg(word, ',') FROM pg_get_keywords() WHERE catcode IN ('R', 'T'))",
        3);
    const int most = row ? atoi((*row)[0].GetString()) : 0;
    if (!row || most <= 0 || (*row)[2].IsEmpty()) {
        why = "The connection is typed " + DatabaseTypeName(dbType) +
              ", but its server did not tell its limit, character set and keywords for names as a server of "
              "the PostgreSQL family does: type the connection as the database its data source reaches.";
        return std::nullopt;
    }
    NameRules rules;
    rules.dbType = dbType;
    rules.limit = rules.tableLimit = rules.columnLimit = {most, IdentifierLimit::Unit::Bytes};
    rules.words = WordsOf((*row)[2]);
    const CString encoding = (*row)[1];
    if (encoding != "UTF8" && encoding != "SQL_ASCII") {
        // The server turns the name into its own character set and counts that.
        rules.encoding = encoding;
        // Each name is asked once: a block that puts one name on many lines asks once.
        auto counted = std::make_shared<std::map<std::string, std::optional<int>>>();
        rules.countInEncoding = [connection, counted](const CString& name) -> std::optional<int> {
            const std::string key(name.GetString(), static_cast<std::size_t>(name.GetLength()));
            if (const auto known = counted->find(key); known != counted->end()) {
                return known->second;
            }
            const auto answer = FirstRow(connection, "SELECT CAST(octet_length(CAST(? AS text)) AS text)", 1, {name});
            const std::optional<int> count =
                answer ? std::optional<int>(atoi((*answer)[0].GetString())) : std::nullopt;
            counted->emplace(key, count);
            return count;
        };
    }
    if (std::optional<std::vector<CString>> others = FirstRow(
            connection,
            "SELECT coalesce(string_agg(DISTINCT pg_encoding_to_char(encoding), ','), '') FROM pg_database "
            "WHERE pg_encoding_to_char(encoding) NOT IN ('UTF8', 'SQL_ASCII', current_setting('server_encoding'))",
            1);
        others && !others->front().IsEmpty()) {
        rules.inLiterals = StrictestOfTheServer(connection, rules, others->front());
    }
    return rules;
}

}  // namespace

std::optional<NameRules> AskServerNameRules(SQLHDBC connection, int dbType, CString& why) {
    const CString dbms = InfoText(connection, SQL_DBMS_NAME);
    if (dbms == "PostgreSQL" || IsGreenplumOrParAccel(dbType)) {
        std::optional<NameRules> asked = AskPostgresServer(connection, dbType, why);
        if (asked || dbms.IsEmpty() || dbms == "PostgreSQL") {
            return asked;
        }
        // A connection typed of the PostgreSQL family whose driver names another
        // server (a SQLite file typed Greenplum) cannot be asked as one.
        why.Empty();
    }
    // A server of another type than the connection's is held to the documented rules
    // of both: the type's and what its driver tells.
    NameRules rules = DocumentedNameRules(dbType);
    if (!HasDocumentedNameRules(dbType) || IsGreenplumOrParAccel(dbType)) {
        const std::vector<std::string> driverWords = WordsOf(InfoText(connection, SQL_KEYWORDS));
        rules.words.insert(rules.words.end(), driverWords.begin(), driverWords.end());
        std::sort(rules.words.begin(), rules.words.end());
        rules.words.erase(std::unique(rules.words.begin(), rules.words.end()), rules.words.end());
    }
    if (!HasDocumentedNameRules(dbType)) {
        rules.limit = {0, IdentifierLimit::Unit::Characters};
        rules.words = WordsOf(InfoText(connection, SQL_KEYWORDS));
    }
    if (const int most = InfoLength(connection, SQL_MAX_IDENTIFIER_LEN); most > 0) {
        rules.limit.most = IsGreenplumOrParAccel(dbType) ? std::min(most, rules.limit.most) : most;
    }
    rules.tableLimit = rules.columnLimit = rules.limit;
    if (const int most = InfoLength(connection, SQL_MAX_TABLE_NAME_LEN); most > 0) {
        rules.tableLimit.most = rules.limit.most > 0 ? std::min(most, rules.limit.most) : most;
    }
    if (const int most = InfoLength(connection, SQL_MAX_COLUMN_NAME_LEN); most > 0) {
        rules.columnLimit.most = rules.limit.most > 0 ? std::min(most, rules.limit.most) : most;
    }
    return rules;
}

}  // namespace Orlevant
