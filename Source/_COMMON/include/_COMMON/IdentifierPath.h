// IdentifierPath: whether a name can go into a statement as the one object it names, by each database type's rules.
#pragma once

#include <optional>
#include <vector>

#include "Platform/Mfc/CString.h"

// True when text is one identifier or a dotted path of identifiers in the syntax of
// the database type: each part either plain (letters, digits, "_", bytes above 127,
// "$" after the first character and the few characters the type itself allows in
// names) or enclosed in one of the type's quote pairs with its inner closing quotes
// doubled. An empty middle part ("db..table") stands for the default schema. An
// empty text is no name and gives false. Never fails otherwise.
bool IsIdentifierPath(const CString& text, int dbType);

// The parts of such a path as written (a quoted part with its quotes), an empty middle
// part left out; nothing when text is no identifier path of the type. Never fails.
std::optional<std::vector<CString>> IdentifierPathParts(const CString& text, int dbType);
