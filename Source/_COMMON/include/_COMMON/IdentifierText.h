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
// lists under name (a column, a constraint, any object): always the name enclosed
// in the type's quotes with its closing quote doubled (brackets on SQL Server and
// PDW, back quotes on Hive, double quotes elsewhere), letters as the catalog keeps
// them. A bare name could read back as something else: a word of the language
// ("user", "current_date") or a name the parser folds.
// Every name read from a catalog goes through here on its way into a statement, so
// a real name such as "Order Date" is never refused and never put in bare. An empty
// name stays empty. Never fails.
CString CatalogNameAsIdentifier(const CString& name, int dbType);

// The name a catalog answered (the current schema, the current or default database)
// as it goes into a statement: bare where the type's parser reads the bare name back
// as the catalog spells it (one plain part, not a word the type reserves, unchanged
// by its folding: "public"), else as CatalogNameAsIdentifier quotes it ("Lc6Sch" on
// the PostgreSQL family, "user", "my schema"), so that it never names the folded twin
// or another object. An empty name stays empty. Never fails.
CString CatalogAnswerAsName(const CString& name, int dbType);

// True for the types whose catalogs answer a name padded with trailing blanks, or
// compare names with trailing blanks ignored (Teradata pads its names to a fixed width;
// SQL Server and PDW compare them padded): only there is a catalog's trailing blank
// padding to shed. Elsewhere a trailing blank is part of the name ("lc7sch " is
// another schema than lc7sch). Never fails.
bool CatalogPadsNames(int dbType);

// True for the types whose catalogs keep a name in the letter case it was made in
// and compare it as kept (the PostgreSQL family, Oracle, DB2, Netezza): a plain name
// is folded once, by the parser, and never again. Never fails.
bool CatalogKeepsLetterCase(int dbType);

// The name a catalog of the type keeps for an identifier: a quoted one's name itself
// (as IdentifierText), a plain one folded as the type's parser folds it: to small
// ASCII letters on the PostgreSQL family, to capitals on Oracle, DB2 and Netezza, as
// written elsewhere. Trailing blanks are dropped. Never fails.
CString CatalogNameOf(const CString& identifier, int dbType);

// True when the two identifiers name the same catalog entry: their catalog names are
// equal, letter case included where CatalogKeepsLetterCase, in any letter case on
// the other types. Never fails.
bool SameCatalogName(const CString& first, const CString& second, int dbType);

// True when the two comma-separated lists of identifiers (blanks around each allowed,
// a comma inside quotes part of its name) name the same catalog entries in the same
// order. Never fails.
bool SameCatalogNameList(const CString& first, const CString& second, int dbType);
