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

// The identifier that names, in a statement of the database type, what a catalog
// lists under name (a column, a constraint, any object): the name itself where a
// statement reads it back as that name (one plain part that does not begin with a
// digit and has none of the letters the type's parser folds: capitals on the
// PostgreSQL family, small letters on Oracle and DB2), else the name enclosed in the
// type's quotes with its closing quote doubled: brackets on SQL Server and PDW, back
// quotes on Hive, double quotes elsewhere.
// Every name read from a catalog goes through here on its way into a statement, so
// a real name such as "Order Date" is never refused and never put in bare. An empty
// name stays empty. Never fails.
CString CatalogNameAsIdentifier(const CString& name, int dbType);
