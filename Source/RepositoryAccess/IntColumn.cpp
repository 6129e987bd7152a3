// Integer columns of repository rows, fetched wide enough to see a value out of range.
#include "RepositoryAccess/MetaStatement.h"

#include <sqlext.h>

#include <limits>

namespace {

// Column names as the drivers describe them; a longer one is cut.
constexpr SQLSMALLINT kColumnNameBytes = 129;

}  // namespace

bool IntColumn::InRange() const {
    return IsNull() ||
           (value_ >= std::numeric_limits<int>::min() && value_ <= std::numeric_limits<int>::max());
}

CString IntColumn::RangeRefusal(SQLHSTMT statement) const {
    SQLCHAR name[kColumnNameBytes] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, decimalDigits = 0, nullable = 0;
    SQLULEN columnSize = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(column_), name, kColumnNameBytes,
                                      &nameLength, &sqlType, &columnSize, &decimalDigits, &nullable))) {
        name[0] = '\0';
    }
    CString text;
    text.Format("The value %lld of column %d (%s) is not a number in the range of a 32-bit integer.",
                static_cast<long long>(value_), column_, reinterpret_cast<const char*>(name));
    return text;
}

void IntColumn::BindTo(SQLHSTMT statement, int column) {
    value_ = 0;
    indicator_ = SQL_NULL_DATA;
    column_ = column;
    SQLBindCol(statement, static_cast<SQLUSMALLINT>(column), SQL_C_SBIGINT, &value_, sizeof value_, &indicator_);
}
