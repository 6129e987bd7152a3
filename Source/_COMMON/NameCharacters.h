// NameCharacters: the one set of characters that a name put into a statement may hold, wherever it stands.
#pragma once

#include "Platform/Mfc/CString.h"

// What a place lets a name hold beyond letters of any script, digits, "_" and points
// between its parts. Every reader of a statement (its lexer, a procedural body's
// language, dynamic SQL, a shell a literal is handed to) takes none of those for
// syntax; the places only decide how much more they allow.
struct NameAllowance {
    // Single blanks and hyphens inside the name, where every reading agrees that it
    // stands in a literal or a quoted name.
    bool blanksAndHyphens = false;
    // A "$" or "#" inside a part of a plain name, where every reading agrees that it
    // stands outside quotes: never first or last of a part, never beside another,
    // and one "$" at most, so that no neighbour makes "$$" or a dollar tag of it.
    bool dollarAndHash = false;
    // Parts in double quotes, where every reading agrees that the name stands outside
    // quotes: the form in which a target that encapsulates identifiers writes a
    // qualified name ("sales_db"."dw".fact). The inside of such a part is held to
    // what a quoted name allows.
    bool quotedParts = false;
};

// What in value lies outside the set that allowance gives, as the end of "<what>
// holds ..."; empty when nothing does (an empty value included). Never fails: a
// value that is not UTF-8 is named so.
CString UnsafeCharacterIn(const CString& value, NameAllowance allowance);
