// Asking a live server and its driver for the rules of its names.
#include "OdbcSlotPool/ServerNameRules.h"

#include <sqlext.h>

#include <algorithm>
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

// The first row's text columns of query; nothing when it does not run or gives no row.
std::optional<std::vector<CString>> FirstRow(SQLHDBC connection, const char* query, int columns,
                                             const CString* parameter = nullptr) {
    const OwnStatement statement(connection);
    if (statement.Get() == nullptr) {
        return std::nullopt;
    }
    TextParameters parameters;
    if (parameter != nullptr && !SQL_SUCCEEDED(parameters.Bind(statement.Get(), 1, *parameter, SQL_WVARCHAR))) {
        return std::nullopt;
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

bool IsPostgresServer(SQLHDBC connection, int dbType) {
    return IsGreenplumOrParAccel(dbType) || InfoText(connection, SQL_DBMS_NAME) == "PostgreSQL";
}

std::optional<NameRules> AskPostgresServer(SQLHDBC connection, int dbType, CString& why) {
    const std::optional<std::vector<CString>> row = FirstRow(
        connection,
        "SELECT current_setting('max_identifier_length'), current_setting('server_encoding'), "
        "(SELECT string_agg(word, ',') FROM pg_get_keywords() WHERE catcode IN ('R', 'T'))",
        3);
    const int most = row ? atoi((*row)[0].GetString()) : 0;
    if (!row || most <= 0 || (*row)[2].IsEmpty()) {
        why = "The server's limit, character set and keywords for names could not be read.";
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
        rules.countInEncoding = [connection](const CString& name) -> std::optional<int> {
            const auto counted = FirstRow(connection, "SELECT CAST(octet_length(CAST(? AS text)) AS text)", 1, &name);
            return counted ? std::optional<int>(atoi((*counted)[0].GetString())) : std::nullopt;
        };
    }
    return rules;
}

}  // namespace

std::optional<NameRules> AskServerNameRules(SQLHDBC connection, int dbType, CString& why) {
    if (IsPostgresServer(connection, dbType)) {
        return AskPostgresServer(connection, dbType, why);
    }
    NameRules rules = DocumentedNameRules(dbType);
    if (!HasDocumentedNameRules(dbType)) {
        rules.limit = {0, IdentifierLimit::Unit::Characters};
        rules.words = WordsOf(InfoText(connection, SQL_KEYWORDS));
    }
    if (const int most = InfoLength(connection, SQL_MAX_IDENTIFIER_LEN); most > 0) {
        rules.limit.most = most;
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
