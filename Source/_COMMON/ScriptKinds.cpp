// Kinds of procedures, scripts and templates: shared name tables and predicates.
#include "_COMMON/ScriptKinds.h"

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using Orlevant::TemplateUsage;

constexpr TemplateUsage Usage(char16_t code, std::uint16_t kind) { return {code, kind}; }

bool SqlServerRepository() { return MetaDatabaseType == DbSqlServer; }

}  // namespace

const std::map<char, CString> ProcedureKindNames = {
    {'B', "Block"},       {'F', "Function"},
    {'P', "Procedure"},   {'U', "Unix script"},
    {'V', "V - unix script template"}, {'W', "Windows script"},
};

const std::map<TemplateUsage, CString> TemplateUsageNames = {
    {Usage(u'0', TemplateUsage::KindNone), "Unknown"},
    {Usage(u'1', TemplateUsage::KindProcedureOrScript), "Update Procedure"},
    {Usage(u'2', TemplateUsage::KindProcedureOrScript), "Custom Procedure"},
    {Usage(u'3', TemplateUsage::KindProcedureOrScript), "Create DDL"},
    {Usage(u'4', TemplateUsage::KindProcedureOrScript), "Load Script"},
    {Usage(u'5', TemplateUsage::KindProcedureOrScript), "Export Script"},
    {Usage(u'7', TemplateUsage::KindProcedureOrScript), "Index Create DDL"},
    {Usage(u'8', TemplateUsage::KindProcedureOrScript), "Index Drop DDL"},
    {Usage(u'9', TemplateUsage::KindProcedureOrScript), "Table Alter DDL"},
    {Usage(u'3', TemplateUsage::KindDefaultTemplate), "Default Table Create DDL Template"},
    {Usage(u'4', TemplateUsage::KindDefaultTemplate), "Default Load Script Template"},
    {Usage(u'6', TemplateUsage::KindDefaultTemplate), "Default View Create DDL Template"},
    {Usage(u'7', TemplateUsage::KindDefaultTemplate), "Default Index Create DDL Template"},
    {Usage(u'8', TemplateUsage::KindDefaultTemplate), "Default Index Drop DDL Template"},
    {Usage(u'9', TemplateUsage::KindDefaultTemplate), "Default Table Alter DDL Template"},
};

const std::vector<OperationType> AllOperationTypes = StandardOperationTypeList();

Orlevant::TemplateUsage Orlevant::MakeTemplateUsage(wchar_t code, int kind) {
    const TemplateUsage unknown;
    // A wider code or kind would wrap into the 16-bit halves and could name another
    // usage, so it is refused before packing.
    if (code < 0 || code > 0xFFFF || kind < 0 || kind > 0xFFFF) {
        return unknown;
    }
    const TemplateUsage usage{static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(kind)};
    return TemplateUsageNames.contains(usage) ? usage : unknown;
}

bool ScriptType::operator==(const ScriptType& other) const {
    return code == other.code && userDefined == other.userDefined && (!userDefined || key == other.key);
}

bool IsUnixScriptType(const ScriptType& type) { return type == ScriptType::Unix(); }

bool IsPowerShellOrUserDefinedScriptType(const ScriptType& type) {
    return type == ScriptType::PowerShell() || type.IsUserDefined() ||
           (SqlServerRepository() && IsUnixScriptType(type));
}

bool IsWindowsPowerShellOrUserDefinedScriptType(const ScriptType& type) {
    return type == ScriptType::Windows() || type == ScriptType::PowerShell() || type.IsUserDefined();
}

bool IsWindowsScriptCodeOrUnixOnSqlServer(char code) { return code == 'W' || (code == 'U' && SqlServerRepository()); }

bool IsProcedureOrFunctionProcedureType(const CString& code) {
    return IsProcedureProcedure(code) || IsFunctionProcedure(code);
}

bool IsNotBlockOrBteqProcedureType(const CString& code) {
    return !IsBlockProcedure(code) && !IsTeradataBteqProcedure(code);
}

CString GetScriptTypeDisplayName(const ScriptType& type) { return type.GetDisplayName(); }
