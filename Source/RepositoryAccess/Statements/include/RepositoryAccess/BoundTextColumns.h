// BoundTextColumns: the text columns bound to one statement, looked at after each fetched row.
#pragma once

#include <sql.h>

#include <initializer_list>
#include <map>
#include <vector>

#include "OdbcSlotPool/ResultColumns.h"
#include "Platform/Mfc/CString.h"

struct StoredLengthQuery;

// "The value of <column> in row <n> holds a NUL character; it is never used cut."
CString NulRefusal(const CString& column, long row);
// "The value of <column> in row <n> is stored as bytes, not as text; it is never
// used as text."
CString BytesRefusal(const CString& column, long row);

// Whether connection reaches SQLite, whose driver (libsqliteodbc 0.9998, x86-64 and
// i386 alike) hands a value on in another form than SQLite stores it: a text ends
// at its first NUL and the driver reports that shorter length ("victim" NUL
// "_stage" is read as "victim", length 6), a BLOB comes as its hexadecimal literal
// X'726F...', which passes for text, and a key column converts whatever it holds
// as far as it reads as a number. Elsewhere the driver hands on what is stored.
bool StoresValuesLoosely(SQLHDBC connection);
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
// The holder of a statement runs its queries here and binds its text columns here,
// so that every fetched text is judged against what the database stores, whatever
// the order in which a reader binds, runs and fetches; the holder refuses a row
// that RefusalOfRow finds fault with.
class BoundTextColumns {
public:
    // Runs sql on statement, the driver's result. On SQLite (StoresValuesLoosely) a
    // query runs with each of its columns followed, in the same rows, by how SQLite
    // stores it (WithStoredLengths), which TakeStoredLengths tells each bound text
    // after a fetch: one reading of each row, no second query.
    // The columns that form takes are learned once per query text for the process
    // (StoredLengthQueries): a text run before runs as one statement.
    SQLRETURN Execute(SQLHSTMT statement, SQLHDBC connection, const CString& sql);
    // The next query's rows are read through integer columns alone (a check's
    // answers): it runs as it stands, its stored forms would tell nothing. Binding
    // a text before the next Clear is a logic_error, as is calling this with a text
    // bound.
    void ReadNumbersOnly();
    // After a fetch on statement: tells each bound text how its value is stored.
    void TakeStoredLengths();
    // Binds text to result column column of statement, in place of what that
    // column had before.
    void Bind(SQLHSTMT statement, int column, Orlevant::TextColumn& text);
    // The column is bound to something other than text from now on.
    void Forget(int column);
    // Forgets every column, the stored lengths and the rows counted: the statement's
    // columns have been unbound.
    void Clear();
    // Whether a text column is bound.
    bool Any() const { return !texts_.empty(); }
    // A new result: its rows are counted from 1.
    void StartResult() { rows_ = 0; }
    // Counts the row just fetched. Empty when each bound value is whole; otherwise
    // "The value of <column> in row <n> holds a NUL character; it is never used cut."
    // or "... is stored as bytes, not as text; it is never used as text." for the
    // first column at fault, named as the driver describes it.
    CString RefusalOfRow(SQLHSTMT statement);

private:
    // Runs query, the stored-length form of the caller's query, and binds its lengths.
    SQLRETURN ExecuteWithStoredLengths(SQLHSTMT statement, const StoredLengthQuery& query);
    // Unbinds the stored lengths that no reader's binding has replaced: the driver
    // keeps a binding from one query to the next.
    void UnbindStoredLengths(SQLHSTMT statement);

    // One answer of the stored-length form: how each of its columns is stored.
    struct StoredForms {
        SQLBIGINT bits = 0;
        SQLLEN indicator = SQL_NULL_DATA;
    };

    std::map<int, Orlevant::TextColumn*> texts_;
    // The stored forms of the running query's columns, by the number of their
    // answer (1 for its first kColumnsPerStoredForm columns), when it has them:
    // bound at that number past the query's own columns.
    std::map<int, StoredForms> storedForms_;
    int queryColumns_ = 0;
    long rows_ = 0;
    bool numbersOnly_ = false;
};

// The columns whose stored forms one answer of the stored-length form tells, two
// bits each in a 64-bit integer.
constexpr int kColumnsPerStoredForm = 31;
// The answers the stored-length form of a query of columns columns adds to them.
int StoredFormColumns(int columns);
// The query that reads what sql, a SELECT of the columns named names, reads, in the
// same order, each column under its own name, followed by StoredFormColumns answers:
// how each column is stored, two bits from the lowest up for the answer's first
// column on (0 a text without NUL, a number or NULL; 1 a text holding a NUL; 2 a
// BLOB). One answer for many columns: each bound column is a call more for a
// driver across the bridge.
CString WithStoredLengths(const CString& sql, const std::vector<CString>& names);
