// IdentifierText: the name an identifier of a database type stands for, for catalogs and procedures that take a name.
#pragma once

#include "Platform/Mfc/CString.h"

// The name itself of an identifier written in the syntax of the database type:
// trailing blanks dropped, then a text that is one part enclosed in one of the
// type's quote pairs loses the pair and has its doubled closing quotes undone. Any
// other text (plain, a dotted path, not an identifier of the type) comes back as
// written without its trailing blanks. Never fails.
CString IdentifierText(const CString& identifier, int dbType);

// True when the identifier, trailing blanks dropped, is one part enclosed in one of
// the type's quote pairs: the database keeps its letters as written. Never fails.
bool IsDelimitedIdentifier(const CString& identifier, int dbType);

// The name as the type's catalog stores an unquoted identifier: the PostgreSQL family
// (Greenplum, ParAccel) folds ASCII letters to lower case and leaves every other
// character as it is, as its parser does; the other types come back unchanged, for
// their catalog tests compare without regard to case. Trailing blanks are dropped.
// Never fails.
CString FoldedAsUnquoted(const CString& identifier, int dbType);
