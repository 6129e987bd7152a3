// StoredTextColumn: a declared stored text field bound for reading, whose value is only had whole.
#pragma once

#include <initializer_list>

#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"

class CVxlMetaCom;

// The buffer holds the field's width in characters; a longer stored value, and for
// a UTF-8 field bytes that are no UTF-8, are refused instead of handed on: a cut
// value would name another object, folder or option as though it were whole.
class StoredTextColumn {
public:
    explicit StoredTextColumn(const StoredTextField& field);

    void BindTo(MetaStatement& statement, int column) { statement.Bind(column, text_); }
    bool IsNull() const { return text_.IsNull(); }
    // For a statement fetched past its holder's NUL check.
    bool HoldsNul() const { return text_.HoldsNul(); }
    // Empty, with value set to what was read, when the field's readers may take it;
    // else "<what> holds a NUL character; it is never used cut.", "<what> is stored
    // as bytes, not as text; it is never used as text.", "<what> is too long;
    // maximum allowed length is <width>." or, for a UTF-8 field, "<what> is not
    // valid UTF-8 text.", and value is left as it was.
    CString Read(CString& value, const CString& what) const;

private:
    const StoredTextField& field_;
    TextColumn text_;
};

// A declared text of a reader's row, with what it is of the row in a refusal.
struct DescribedStoredText {
    const StoredTextField& field;
    const char* description;
};

// One column of a row to read whole: into value, named what in a refusal.
struct StoredTextRead {
    const StoredTextColumn& column;
    CString& value;
    CString what;
};

// Reads each column of a row in order until one is refused; that refusal, else empty.
CString ReadStoredTexts(std::initializer_list<StoredTextRead> reads);

// True, with lastError set to refusal and traced, when refusal is not empty: the
// one way writers and readers report a text they refuse.
bool ReportRefusal(CVxlMetaCom& meta, const CString& refusal);

// Runs sql and appends each non-empty name of its one column, read by the rule of
// field, to list: comma-separated, the list right-trimmed after each. A name cut
// at its width would put another column into an index or key. False, with the
// last error set, when the query fails or a name is refused.
bool ReadStoredNameList(CVxlMetaCom& meta, const CString& sql, const StoredTextField& field, const CString& what,
                        const CString& findMessage, const CString& readMessage, CString& list);
