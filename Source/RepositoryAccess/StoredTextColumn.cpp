// Reading a declared stored text field whole or not at all.
#include "StoredTextColumn.h"

#include "RepositoryAccess/BoundTextColumns.h"

StoredTextColumn::StoredTextColumn(const StoredTextField& field) : field_(field), text_(field.width + 1) {}

CString StoredTextColumn::Read(CString& value, const CString& what) const {
    const CString refusal = field_.encoding == StoredEncoding::Utf8 ? UnusableTextRefusal(text_, what)
                                                                    : CutTextRefusal(text_, what);
    if (refusal.IsEmpty()) {
        value = text_.Value();
    }
    return refusal;
}

CString ReadStoredTexts(std::initializer_list<StoredTextRead> reads) {
    for (const StoredTextRead& read : reads) {
        CString refusal = read.column.Read(read.value, read.what);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
    }
    return CString();
}
