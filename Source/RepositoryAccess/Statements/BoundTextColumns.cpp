// The NUL check of each fetched row over the bound text columns, against the stored lengths read with the row.
#include "RepositoryAccess/BoundTextColumns.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "CommonBaseLib/Utf8Conversion.h"
#include "OdbcClientLib/DiagnosticRecord.h"
#include "RepositoryAccess/DbmsName.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "SelectList.h"
#include "StoredLengthQueries.h"

using Orlevant::TextColumn;

namespace {

// Column names are identifiers; a longer name is shown cut, which a message may.
constexpr int kColumnNameBytes = 129;

}  // namespace

CString ResultColumnName(SQLHSTMT statement, int column) {
    char name[kColumnNameBytes] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const SQLRETURN rc = SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(column), reinterpret_cast<SQLCHAR*>(name),
                                        sizeof name, &nameLength, &type, &size, &digits, &nullable);
    CString text;
    if (SQL_SUCCEEDED(rc) && name[0] != '\0') {
        text = name;
    } else {
        text.Format("column %d", column);
    }
    return text;
}

CString NulRefusal(const CString& column, long row) {
    CString refusal;
    refusal.Format("The value of %s in row %ld holds a NUL character; it is never used cut.", column.GetString(),
                   row);
    return refusal;
}

CString BytesRefusal(const CString& column, long row) {
    CString refusal;
    refusal.Format("The value of %s in row %ld is stored as bytes, not as text; it is never used as text.",
                   column.GetString(), row);
    return refusal;
}

bool StoresValuesLoosely(SQLHDBC connection) { return DbmsName(connection) == "SQLite"; }

namespace {

// The name under which the stored-length form reads the query's rows.
const char* const kStoredRows = "stored_rows";

// What the stored-form answers tell of one value, in two bits: a whole text, a
// number or NULL; a text holding a NUL; a BLOB.
constexpr int kWholeText = 0;
constexpr int kTextWithNul = 1;
constexpr int kBytes = 2;
constexpr int kBitsPerColumn = 2;
constexpr std::int64_t kColumnBits = (std::int64_t{1} << kBitsPerColumn) - 1;

Orlevant::StoredTextForm StoredTextOf(std::int64_t answer) {
    switch (answer) {
        case kWholeText:
            return Orlevant::StoredTextForm::Whole;
        case kTextWithNul:
            return Orlevant::StoredTextForm::WithNul;
        default:
            return Orlevant::StoredTextForm::Bytes;
    }
}

}  // namespace

int StoredFormColumns(int columns) { return (columns + kColumnsPerStoredForm - 1) / kColumnsPerStoredForm; }

CString WithStoredLengths(const CString& sql, const std::vector<CString>& names) {
    CString body = sql;
    body.Trim();
    body.TrimRight(";");
    CString columns, items, forms;
    for (size_t i = 1; i <= names.size(); ++i) {
        CString name = names[i - 1];
        name.Replace("\"", "\"\"");
        columns.AppendFormat("%sc%zu", i > 1 ? "," : "", i);
        items.AppendFormat("%sc%zu AS \"%s\"", i > 1 ? ", " : "", i, name.GetString());
        // The NUL is looked for in characters: a byte length counts the database's
        // own encoding (UTF-16 bytes in a UTF-16 database), which the driver's
        // UTF-8 length never matches. SQLite's << and | bind alike, left to right:
        // each term is closed.
        const size_t place = (i - 1) % kColumnsPerStoredForm;
        forms.AppendFormat("%s((CASE typeof(c%zu) WHEN 'text' THEN instr(c%zu, char(0)) > 0 WHEN 'blob' THEN %d "
                           "ELSE %d END) << %zu)",
                           place == 0 ? ", " : " | ", i, i, kBytes, kWholeText, place * kBitsPerColumn);
    }
    // The line break ends a comment that closes the reader's text.
    return CString("WITH ") + kStoredRows + "(" + columns + ") AS (" + body + "\n) SELECT " + items + forms +
           " FROM " + kStoredRows;
}

namespace {

// The stored-length form of sql, made from the columns the query tells when asked
// for no row, for a query whose text does not name them (SELECT *): SQLite ends a
// LIMIT 0 before its first step. A prepare described it
// too, but cost a scanning read (a short name looked up among 20,000 objects) as
// much again on SQLite3 ODBC 0.9998. None when the query fails there or reads no
// columns.
std::optional<StoredLengthQuery> LearnStoredLengthQuery(SQLHSTMT statement, const CString& sql) {
    CString body = sql;
    body.Trim();
    body.TrimRight(";");
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(ExecuteSql(statement, "SELECT * FROM (" + body + "\n) LIMIT 0")) ||
        !SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) {
        count = 0;
    }
    std::vector<CString> names;
    for (int column = 1; column <= count; ++column) {
        CString name = ResultColumnName(statement, column);
        // Read through the subquery, a name the query repeats comes as "<name>:<n>".
        const int mark = name.ReverseFind(':');
        if (mark > 0 && name.Mid(mark + 1).SpanIncluding("0123456789") == name.Mid(mark + 1) &&
            std::find(names.begin(), names.end(), name.Left(mark)) != names.end()) {
            name = name.Left(mark);
        }
        names.push_back(name);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    if (count == 0) {
        return std::nullopt;
    }
    return StoredLengthQuery{count, WithStoredLengths(sql, names)};
}

// Whether SQLite refused the stored-length form itself: its query reads another
// number of columns than the form was made for ("table stored_rows has 3 values
// for 2 columns"), its table having been made anew since.
bool RefusedItsForm(SQLHSTMT statement) {
    char state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    char message[512] = {};
    SQLSMALLINT length = 0;
    return SQL_SUCCEEDED(Orlevant::ReadDiagnosticRecord({nullptr, nullptr, statement}, 1,
                                                        {state, &native, message, sizeof message, &length})) &&
           std::strstr(message, (CString("table ") + kStoredRows + " has").GetString()) != nullptr;
}

}  // namespace

SQLRETURN BoundTextColumns::Execute(SQLHSTMT statement, SQLHDBC connection, const CString& sql) {
    UnbindStoredLengths(statement);
    CString start = sql;
    start.TrimLeft();
    if (numbersOnly_ || start.Left(6).CompareNoCase("SELECT") != 0 || !StoresValuesLoosely(connection)) {
        return ExecuteSql(statement, sql);
    }
    // A query whose form the process made already runs once, as it is; so does
    // one whose text names its columns. Only a form SQLite refuses, its query
    // reading other columns than the form was made for, is learned from SQLite.
    StoredLengthQueries& known = StoredLengthQueries::Instance();
    std::optional<StoredLengthQuery> query = known.Find(sql);
    const bool kept = query.has_value();
    if (!kept) {
        if (const std::optional<std::vector<CString>> names = SelectListColumns(sql)) {
            query = StoredLengthQuery{static_cast<int>(names->size()), WithStoredLengths(sql, *names)};
        }
    }
    if (query) {
        const SQLRETURN rc = ExecuteWithStoredLengths(statement, *query);
        if (SQL_SUCCEEDED(rc) || !RefusedItsForm(statement)) {
            if (!kept) {
                known.Remember(sql, *query);
            }
            return rc;
        }
        known.Forget(sql);
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    query = LearnStoredLengthQuery(statement, sql);
    // One that cannot be learned runs as it is, for the driver to answer as it answers it.
    if (!query) {
        return ExecuteSql(statement, sql);
    }
    known.Remember(sql, *query);
    return ExecuteWithStoredLengths(statement, *query);
}

SQLRETURN BoundTextColumns::ExecuteWithStoredLengths(SQLHSTMT statement, const StoredLengthQuery& query) {
    const SQLRETURN rc = ExecuteSql(statement, query.sql);
    if (SQL_SUCCEEDED(rc)) {
        queryColumns_ = query.columns;
        for (int form = 1; form <= StoredFormColumns(query.columns); ++form) {
            StoredForms& answer = storedForms_[form];
            answer = {};
            SQLBindCol(statement, static_cast<SQLUSMALLINT>(query.columns + form), SQL_C_SBIGINT, &answer.bits,
                       sizeof answer.bits, &answer.indicator);
        }
    }
    return rc;
}

void BoundTextColumns::UnbindStoredLengths(SQLHSTMT statement) {
    for (const auto& [form, answer] : storedForms_) {
        SQLBindCol(statement, static_cast<SQLUSMALLINT>(queryColumns_ + form), SQL_C_SBIGINT, nullptr, 0, nullptr);
    }
    storedForms_.clear();
    queryColumns_ = 0;
}

void BoundTextColumns::Forget(int column) {
    texts_.erase(column);
    // A reader that binds a column of its own where stored forms were leaves
    // those forms unread.
    if (column > queryColumns_) {
        storedForms_.erase(column - queryColumns_);
    }
}

void BoundTextColumns::TakeStoredLengths() {
    for (const auto& [column, text] : texts_) {
        if (column > queryColumns_) {
            continue;
        }
        const auto form = storedForms_.find((column - 1) / kColumnsPerStoredForm + 1);
        if (form == storedForms_.end()) {
            continue;
        }
        // An answer SQLite gave as NULL tells nothing, not the row before's form.
        const int place = (column - 1) % kColumnsPerStoredForm;
        text->TellStored(form->second.indicator == SQL_NULL_DATA
                             ? std::nullopt
                             : std::optional(StoredTextOf((form->second.bits >> (place * kBitsPerColumn)) & kColumnBits)));
    }
}

CString CutTextRefusal(const TextColumn& text, const CString& what) {
    CString refusal;
    if (text.TooLong()) {
        refusal.Format("%s is too long; maximum allowed length is %d.", what.GetString(), text.Capacity());
    }
    return refusal;
}

CString UnusableTextRefusal(const TextColumn& text, const CString& what) {
    CString refusal = CutTextRefusal(text, what);
    if (refusal.IsEmpty() && !Orlevant::TryUtf8ToUtf16(text.Value().str())) {
        refusal.Format("%s is not valid UTF-8 text.", what.GetString());
    }
    return refusal;
}

namespace {

CString FirstRefusal(std::initializer_list<DescribedText> texts, const CString& owner,
                     CString (*refusalOf)(const TextColumn&, const CString&)) {
    for (const DescribedText& described : texts) {
        const CString refusal = refusalOf(described.text, described.description + CString(" of ") + owner);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
    }
    return CString();
}

}  // namespace

CString UnusableTextRefusal(std::initializer_list<DescribedText> texts, const CString& owner) {
    return FirstRefusal(texts, owner, UnusableTextRefusal);
}

CString CutTextRefusal(std::initializer_list<DescribedText> texts, const CString& owner) {
    return FirstRefusal(texts, owner, CutTextRefusal);
}

void BoundTextColumns::ReadNumbersOnly() {
    if (Any()) {
        throw std::logic_error("A query with a text column bound is read as numbers alone");
    }
    numbersOnly_ = true;
}

void BoundTextColumns::Bind(SQLHSTMT statement, int column, TextColumn& text) {
    if (numbersOnly_) {
        throw std::logic_error("A text column is bound to a query read as numbers alone");
    }
    Forget(column);
    text.BindTo(statement, column);
    texts_[column] = &text;
}

void BoundTextColumns::Clear() {
    texts_.clear();
    storedForms_.clear();
    rows_ = 0;
    numbersOnly_ = false;
}

CString BoundTextColumns::RefusalOfRow(SQLHSTMT statement) {
    ++rows_;
    for (const auto& [column, text] : texts_) {
        if (text->HoldsNul()) {
            return NulRefusal(ResultColumnName(statement, column), rows_);
        }
        if (text->StoredAsBytes()) {
            return BytesRefusal(ResultColumnName(statement, column), rows_);
        }
    }
    return CString();
}
