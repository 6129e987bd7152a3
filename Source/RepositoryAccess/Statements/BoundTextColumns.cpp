// The NUL check of each fetched row over the bound text columns.
#include "RepositoryAccess/BoundTextColumns.h"

#include <sqlext.h>

#include "CommonBaseLib/Utf8Conversion.h"
#include "RepositoryAccess/MetaStatement.h"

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

void BoundTextColumns::Bind(SQLHSTMT statement, int column, TextColumn& text) {
    text.BindTo(statement, column);
    texts_[column] = &text;
}

void BoundTextColumns::Clear() {
    texts_.clear();
    rows_ = 0;
}

CString BoundTextColumns::RefusalOfRow(SQLHSTMT statement) {
    ++rows_;
    for (const auto& [column, text] : texts_) {
        if (text->HoldsNul()) {
            return NulRefusal(ResultColumnName(statement, column), rows_);
        }
    }
    return CString();
}

std::vector<int> BoundTextColumns::Columns() const {
    std::vector<int> columns;
    for (const auto& bound : texts_) {
        columns.push_back(bound.first);
    }
    return columns;
}
