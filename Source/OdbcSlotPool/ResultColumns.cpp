// ResultColumns: text and integer result columns, bound and read back.
#include "OdbcSlotPool/ResultColumns.h"

#include <sqlext.h>

#include <cstring>
#include <limits>
#include <string_view>

#include "CommonNonMfcLib/Utf8Text.h"

namespace Orlevant {
namespace {

// The longest UTF-8 form of one character.
constexpr int kMaxBytesPerCharacter = 4;
// Column names as the drivers describe them; a longer one is cut.
constexpr SQLSMALLINT kColumnNameBytes = 129;

}  // namespace

TextColumn::TextColumn(int bufferSize)
    : capacity_(bufferSize - 1), buffer_(static_cast<size_t>(capacity_) * kMaxBytesPerCharacter + 1, '\0') {}

bool TextColumn::CutByDriver() const {
    return indicator_ == SQL_NO_TOTAL || indicator_ >= static_cast<SQLLEN>(buffer_.size());
}

CString TextColumn::Value() const {
    if (IsNull()) {
        return CString();
    }
    std::string_view text(buffer_.data());
    if (CutByDriver()) {
        text = text.substr(0, Utf8WithoutCutTail(text));
    }
    text = text.substr(0, Utf8PrefixBytes(text, static_cast<size_t>(capacity_)));
    return CString(text);
}

void TextColumn::BindTo(SQLHSTMT statement, int column) {
    column_ = column;
    buffer_.assign(buffer_.size(), '\0');
    indicator_ = SQL_NULL_DATA;
    stored_.reset();
    SQLBindCol(statement, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, buffer_.data(),
               static_cast<SQLLEN>(buffer_.size()), &indicator_);
}

bool TextColumn::HoldsNul() const {
    if (IsNull() || StoredAsBytes()) {
        return false;
    }
    if (stored_ == StoredTextForm::WithNul) {
        return true;
    }
    // A value cut by the buffer fills it but for the terminator; a whole one is as
    // long as the driver says. Text ending before either stops at a NUL of its own.
    const size_t available = CutByDriver() ? buffer_.size() - 1 : static_cast<size_t>(indicator_);
    return std::strlen(buffer_.data()) < available;
}

bool TextColumn::TooLong() const {
    return !IsNull() &&
           (CutByDriver() || Utf8CharacterCount(buffer_.data()) > static_cast<size_t>(capacity_));
}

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

}  // namespace Orlevant
