// NameCharacters: a name put into a statement is one identifier of its type in each of its parts, wherever it stands.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"

// What a place lets a name hold beyond plain names: parts of Unicode's identifier
// letters and digits (UAX #31), "_", points between them, no longer than the type
// keeps and no word the type reserves. Any literal may be run as code, a comment or
// body read again, so only the places below, where every reading agrees, allow more.
struct NameAllowance {
    // The name is the whole of one quoted name that the text's author wrote in code
    // ("$TABLE$", [$TABLE$]): single blanks and hyphens between letters, any word,
    // any first letter; the whole name is one name, held to the type's length.
    bool wholeQuotedName = false;
    // A "$" or "#" inside a part of a plain name, where every reading agrees that it
    // stands outside quotes: never first or last of a part, never beside another,
    // and one "$" at most, so that no neighbour makes "$$" or a dollar tag of it; and
    // the "#" or "##" that begins a temporary table's name on SQL Server and PDW, and
    // "#" first of a part on Teradata.
    bool dollarAndHash = false;
    // Parts in double quotes, where every reading agrees that the name stands outside
    // quotes: the form in which a target that encapsulates identifiers writes a
    // qualified name ("sales_db"."dw".fact). The inside of such a part is held to
    // what a whole quoted name allows (to a plain part's characters on SQL Server and
    // PDW, where QUOTED_IDENTIFIER OFF makes a double-quoted text a literal).
    bool quotedParts = false;
};

// What in value keeps it from being names of rules' server that allowance gives, as
// the end of "<what> holds ..."; empty when nothing does (an empty value included).
// Never fails: a value that is not UTF-8 is named so.
CString UnsafeCharacterIn(const CString& value, NameAllowance allowance, const NameRules& rules);
