// BoundTextColumns: the text columns bound to one statement, looked at after each fetched row.
#pragma once

#include <sql.h>

#include <initializer_list>
#include <map>
#include <vector>

#include "Platform/Mfc/CString.h"

namespace Orlevant {
class TextColumn;
}

// "The value of <column> in row <n> holds a NUL character; it is never used cut."
CString NulRefusal(const CString& column, long row);
// Result column column of statement as its driver describes it, "column <n>" when
// the driver gives no name.
CString ResultColumnName(SQLHSTMT statement, int column);

// Why the value read into text cannot be used as it stands, what naming it ("Name of
// object 7"): "<what> is too long; maximum allowed length is <n>." when it holds more
// characters than text takes (its cut form would name another table or folder), or
// "<what> is not valid UTF-8 text." when its bytes are no UTF-8 (a statement made
// of them is not what the repository holds once a driver re-encodes it). Empty when
// the value is whole and UTF-8.
CString UnusableTextRefusal(const Orlevant::TextColumn& text, const CString& what);

// The first part of UnusableTextRefusal alone: "<what> is too long; maximum
// allowed length is <n>." when the value read into text holds more characters than
// it takes, else empty. For values whose bytes their users convert themselves.
CString CutTextRefusal(const Orlevant::TextColumn& text, const CString& what);

// One text of a row with what it is ("Name").
struct DescribedText {
    const Orlevant::TextColumn& text;
    const char* description;
};
// The refusal of the first of texts that cannot be used, each named "<description>
// of <owner>" ("Name of object 7"); empty when all can.
CString UnusableTextRefusal(std::initializer_list<DescribedText> texts, const CString& owner);
// The same with CutTextRefusal.
CString CutTextRefusal(std::initializer_list<DescribedText> texts, const CString& owner);

// A value holding a NUL would reach its users cut at the NUL (a CString cannot
// carry it): a line without its WHERE clause, another folder, another password.
// The holder of a statement binds its text columns here and refuses a row that
// RefusalOfRow finds fault with.
class BoundTextColumns {
public:
    // Binds text to result column column of statement, in place of what that
    // column had before.
    void Bind(SQLHSTMT statement, int column, Orlevant::TextColumn& text);
    // The column is bound to something other than text from now on.
    void Forget(int column) { texts_.erase(column); }
    // Forgets every column and the rows counted.
    void Clear();
    // A new result: its rows are counted from 1.
    void StartResult() { rows_ = 0; }
    // The numbers of the bound columns, in order.
    std::vector<int> Columns() const;
    // Counts the row just fetched. Empty when each bound value is whole; otherwise
    // "The value of <column> in row <n> holds a NUL character; it is never used cut."
    // for the first column that holds one, named as the driver describes it.
    CString RefusalOfRow(SQLHSTMT statement);

private:
    std::map<int, const Orlevant::TextColumn*> texts_;
    long rows_ = 0;
};
