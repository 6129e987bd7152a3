// ScriptLanguages: which script languages a template may use, and what a language maps to.
#pragma once

#include <optional>
#include <set>

#include "Platform/Mfc/CString.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/ScriptKinds.h"

namespace Orlevant {

using ScriptLanguageSet = std::set<OperationType>;

// The mode in which templates of procedures are offered by host rather than by
// database type, and the host kinds that rule out one kind of script.
constexpr int kScriptLanguagesByHostMode = 1;
constexpr int kHostWithoutPowerShell = 1;
constexpr int kHostWithoutUnix = 2;

// The script languages a template of usage may be written in for databaseType
// (-1 any, 0 to 13); user-defined languages are taken from available. A database
// type outside that range gives {None}. Never fails.
ScriptLanguageSet GetTemplateScriptLanguages(int databaseType, TemplateUsage usage, const ScriptLanguageSet& available,
                                             int mode, int hostKind);

// The user-defined entries of languages. Never fails.
ScriptLanguageSet SelectUserDefinedLanguages(const ScriptLanguageSet& languages);

// The procedure type of a Procedure, Function or Block language; no value for any
// other language. Never fails.
std::optional<ProcedureType> FindScriptLanguageProcedureType(const OperationType& language);
std::optional<char> ScriptLanguageToProcedureTypeChar(const OperationType& language);
std::optional<wchar_t> ScriptLanguageToProcedureTypeWChar(const OperationType& language);

// The host-script type of a script language: Windows, Unix, OLAP and PowerShell map
// to their script types, a user-defined language to a user-defined script type with
// its key and the first character of its name, anything else to None. Never fails.
ScriptType ScriptLanguageToScriptType(const OperationType& language);

// The name users see. Never fails.
CString GetScriptLanguageDisplayName(OperationType language);

}  // namespace Orlevant
