// WrittenTexts: a caller's texts refused before a repository writer stores any of them.
#pragma once

#include <initializer_list>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/StoredTextColumn.h"

class CVxlMetaCom;
struct StoredTextField;

// One text a writer stores, what it is ("Name of template 7") and the width of its
// column in characters as PostgreSQL counts them (UTF-8 code points); 0 when the
// writer knows no width.
struct WrittenText {
    const CString& text;
    CString field;
    int width = 0;
};

// Why the first of texts cannot be stored as it stands, empty when all can:
// "<field> holds a NUL character; nothing was written." (drivers and statements
// end the value there, so the rest would be lost without a word) or "<field> is
// longer than <width> characters; nothing was written." (SQLite keeps it whole and
// its reader could only give it back cut).
CString UnwritableTextRefusal(std::initializer_list<WrittenText> texts);

// Why text cannot be stored in field, what naming it, by the rule the field's
// readers apply: "<what> holds a NUL character; nothing was written.", "<what> is
// longer than <width> characters; nothing was written." or, for a UTF-8 field,
// "<what> is not valid UTF-8 text; nothing was written."; empty when it can.
CString StoredTextRefusal(const StoredTextField& field, const CString& text, const CString& what);

// The code of owner ("procedure 7") stored as numbered lines, each up to and
// including its LF and the rest without its outer blanks: the refusal of a NUL
// anywhere ("The code of <owner> holds a NUL character; ...") or of a line its
// readers would refuse by the line field's rule ("Line <n> of the code of <owner>
// is longer than ..." or "... is not valid UTF-8 text; ..."); empty when every line
// can be stored.
CString UnwritableCodeRefusal(const CString& code, const CString& owner, const StoredTextField& line);
