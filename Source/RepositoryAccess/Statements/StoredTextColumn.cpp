// Reading a declared stored text field whole or not at all.
#include "RepositoryAccess/StoredTextColumn.h"

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "WrittenTexts.h"

// The buffer is sized from the declaration, one above the declared width, so a field's width also
// sets what its reader can take in.
StoredTextColumn::StoredTextColumn(const StoredTextField& field) : field_(field), text_(field.width + 1) {}

CString StoredTextColumn::Read(CString& value, const CString& what) const {
    // A reader that fetched past its holder's NUL check still never hands on the
    // part before the NUL as the whole value.
    if (text_.HoldsNul()) {
        return what + " holds a NUL character; it is never used cut.";
    }
    if (text_.StoredAsBytes()) {
        return what + " is stored as bytes, not as text; it is never used as text.";
    }
    const CString refusal = field_.encoding == StoredEncoding::Utf8 ? UnusableTextRefusal(text_, what)
                                                                    : CutTextRefusal(text_, what);
    // On a refusal value keeps what it held before the call, so callers must look at the returned
    // text first.
    if (refusal.IsEmpty()) {
        value = text_.Value();
    }
    return refusal;
}

// Stops at the first refusal, when the values of earlier reads are already assigned and later ones
// are untouched.
CString ReadStoredTexts(std::initializer_list<StoredTextRead> reads) {
    for (const StoredTextRead& read : reads) {
        CString refusal = read.column.Read(read.value, read.what);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
    }
    return CString();
}

bool ReadStoredNameList(CVxlMetaCom& meta, const CString& sql, const StoredTextField& field, const CString& what,
                        const CString& findMessage, const CString& readMessage, CString& list) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    StoredTextColumn name(field);
    name.BindTo(statement, 1);
    CString refusal;
    const bool read = ReadRows(statement, sql, findMessage, readMessage, [&] {
        CString value;
        // One refused row ends the collecting, though ReadRows still drives the remaining rows;
        // without this test a later good row would overwrite the refusal.
        if (!refusal.IsEmpty()) {
            return;
        }
        refusal = name.Read(value, what);
        // This skips both a refused row and an empty name, so neither adds a comma.
        if (value.IsEmpty()) {
            return;
        }
        if (!list.IsEmpty()) {
            list += ",";
        }
        list += value;
        list.TrimRight();
    });
    // A refusal is reported only after a successful read, and list may then be partly filled.
    return read && !ReportRefusal(meta, refusal);
}
