// Kinds of procedures, scripts and templates: shared name tables and predicates.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/ProcedureTypes.h"

namespace Orlevant {

// What a template is used for: a code character and a kind, held and passed as one
// 32-bit value (code in the low half, kind in the high half) and ordered by kind,
// then by code.
struct TemplateUsage {
    static constexpr std::uint16_t KindNone = 0;
    static constexpr std::uint16_t KindProcedureOrScript = 1;
    static constexpr std::uint16_t KindDefaultTemplate = 2;

    std::uint16_t code = u'0';
    std::uint16_t kind = KindNone;

    std::uint32_t Packed() const { return static_cast<std::uint32_t>(kind) << 16 | code; }
    static TemplateUsage FromPacked(std::uint32_t packed) {
        return {static_cast<std::uint16_t>(packed & 0xFFFFu), static_cast<std::uint16_t>(packed >> 16)};
    }
    friend bool operator==(const TemplateUsage& a, const TemplateUsage& b) { return a.Packed() == b.Packed(); }
    friend std::strong_ordering operator<=>(const TemplateUsage& a, const TemplateUsage& b) {
        return a.Packed() <=> b.Packed();
    }
};
static_assert(sizeof(TemplateUsage) == sizeof(std::uint32_t));

// The pair when it is one of the keys of TemplateUsageNames, else code '0' with
// kind 0 (also for a code or kind beyond 16 bits). Never fails.
TemplateUsage MakeTemplateUsage(wchar_t code, int kind);

}  // namespace Orlevant

// Names of procedure and script kinds by their code letter, ordered by the letter.
extern const std::map<char, CString> ProcedureKindNames;
// Names of the valid template usages, "Unknown" (kind 0) first.
extern const std::map<Orlevant::TemplateUsage, CString> TemplateUsageNames;
// The standard operation types in the order StandardOperationTypeList gives them.
extern const std::vector<OperationType> AllOperationTypes;

// Script-type predicates; "on SQL Server" means a SQL Server repository
// (MetaDatabaseType 2). Never fail.
bool IsUnixScriptType(const ScriptType& type);
// PowerShell or user-defined; on SQL Server also Unix.
bool IsPowerShellOrUserDefinedScriptType(const ScriptType& type);
bool IsWindowsPowerShellOrUserDefinedScriptType(const ScriptType& type);
// 'W'; on SQL Server also 'U'.
bool IsWindowsScriptCodeOrUnixOnSqlServer(char code);
// The procedure type code begins with "P" or "F".
bool IsProcedureOrFunctionProcedureType(const CString& code);
// The procedure type code begins with neither "B" nor "T".
bool IsNotBlockOrBteqProcedureType(const CString& code);
// The name, followed by " script" unless the code is empty or "B".
CString GetScriptTypeDisplayName(const ScriptType& type);
