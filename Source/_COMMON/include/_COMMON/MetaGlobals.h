// Process-wide settings of the repository the run is connected to.
#pragma once

#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"

// Set once by InitializeMetaGlobals right after the repository connection, then
// read-only; the run's single thread writes them before anything reads them.
extern int MetaDatabaseType;
extern int MetaDsnArchitecture;
extern CString MetaDsn;
extern CString MetaUser;
extern CString MetaIdentifierUser;
extern CString MetaPassword;
extern CString MetaSchema;
extern CString MetaDatabase;
extern CString MetaUserName;
extern CString MetaTerminator;
extern CStringArray ObjectTypeNames;
extern CStringArray ObjectTypeUserNames;
extern char BarredIdentifierCharacters[257];

extern const CString DefaultStatementSeparator;
extern const CString EndOfLineToken;
extern const CString CustomDatabaseTypeName;
extern const CString ConfiguredSourceConnectionName;
extern const CString CreateProcsInTableTgtKey;
extern const CString DoNotCreateIndexesKey;

// Stores the settings, fills the object-type names and exports the ZARN_META_*
// variables for child processes. An architecture other than 0 or 1 throws
// std::out_of_range "Invalid architecture enum" after the other settings are stored.
void InitializeMetaGlobals(CString dsn, CString user, CString password, CString database,
                           CString schemaPrefix, CString userName, int dbType, int arch);
// The empty text for Oracle (5), ";" for every other value.
CString TerminatorForDatabaseType(int dbType);

void ResetBarredIdentifierCharacters();
bool HasBarredIdentifierCharacter(const CString& text);
bool IsPlainIdentifier(const CString& text);
bool HasNoEdgeBlanks(const CString& text);
CString ReplaceBarredIdentifierCharacters(CString text, bool keepBlanks, bool keepHyphens);
// The repository schema prefix goes in front of every table name, so only an empty
// text or a dotted path of identifiers (plain, or quoted with double quotes or
// brackets) with an optional final "." and blanks around it is accepted.
bool IsValidSchemaPrefix(const CString& schemaPrefix);
