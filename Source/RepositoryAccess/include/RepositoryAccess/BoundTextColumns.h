// BoundTextColumns: the text columns bound to one statement, looked at after each fetched row.
#pragma once

#include <sql.h>

#include <map>

#include "Platform/Mfc/CString.h"

namespace Orlevant {
class TextColumn;
}

// "The value of <column> in row <n> holds a NUL character; it is never used cut."
CString NulRefusal(const CString& column, long row);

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
    // Counts the row just fetched. Empty when each bound value is whole; otherwise
    // "The value of <column> in row <n> holds a NUL character; it is never used cut."
    // for the first column that holds one, named as the driver describes it.
    CString RefusalOfRow(SQLHSTMT statement);

private:
    std::map<int, const Orlevant::TextColumn*> texts_;
    long rows_ = 0;
};
