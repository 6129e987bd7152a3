// TemplateKinds: names and kinds of template usages and the legacy template-type letters.
#include "TemplateEngine/TemplateKinds.h"

#include <algorithm>
#include <array>

#include "CommonNonMfcLib/ObjectTypeNaming.h"

namespace Orlevant {

namespace {

// The object types that link their own templates (kind 1).
constexpr std::array kObjectTemplateTypes = {
    ObjectType::KpiFactTable, ObjectType::FactTable, ObjectType::Dimension, ObjectType::StageTable,
    ObjectType::LoadTable,    ObjectType::Aggregate, ObjectType::DimensionView, ObjectType::Export,
    ObjectType::View,         ObjectType::JoinIndex, ObjectType::Retro,     ObjectType::RetroCopy,
    ObjectType::DataStore,    ObjectType::Edw3Nf,    ObjectType::Hub,       ObjectType::Satellite,
    ObjectType::Link,         ObjectType::Custom1,   ObjectType::Custom2,   ObjectType::SourceMapping,
};

// OperationType::Create's indicator of a NULL key column.
constexpr long kNullKeyIndicator = -1;

}  // namespace

// An unknown usage gets the name of the default TemplateUsage. That entry must stay in
// TemplateUsageNames, since at() throws std::out_of_range without it.
CString GetTemplateUsageName(TemplateUsage usage) {
    const auto found = TemplateUsageNames.find(usage);
    return found != TemplateUsageNames.end() ? found->second : TemplateUsageNames.at(TemplateUsage{});
}

std::vector<TemplateUsage> GetTemplateUsagesOfKind(int kind) {
    // Only the low 16 bits of kind are compared, so 0x10001 selects the same usages as 1.
    const auto wanted = static_cast<std::uint16_t>(kind & 0xFFFF);
    std::vector<TemplateUsage> usages;
    for (const auto& [usage, name] : TemplateUsageNames) {
        if (usage.kind == wanted) {
            usages.push_back(usage);
        }
    }
    return usages;
}

// Compares as integers, so a number that is no known object type is simply not found and gives
// KindNone.
int GetTemplateUsageKind(int objectType) {
    if (objectType == static_cast<int>(ObjectType::Connection)) {
        return TemplateUsage::KindDefaultTemplate;
    }
    const bool linksTemplates = std::any_of(kObjectTemplateTypes.begin(), kObjectTemplateTypes.end(),
                                            [objectType](ObjectType type) { return static_cast<int>(type) == objectType; });
    return linksTemplates ? TemplateUsage::KindProcedureOrScript : TemplateUsage::KindNone;
}

TemplateUsage MakeTemplateUsageFromChar(int code, int kind) {
    // The mask undoes sign extension: a char of 0xE9 that arrives as -23 becomes 233 again.
    return MakeTemplateUsage(static_cast<wchar_t>(code & 0xFF), kind);
}

// Just the low byte counts, so 0x150 is looked up as 0x50, the letter 'P'.
CString GetTemplateTypeName(int letter) {
    const auto found = ProcedureKindNames.find(static_cast<char>(letter & 0xFF));
    return found != ProcedureKindNames.end() ? found->second : CString("None");
}

// Tries the type first as a procedure letter and then as a script language, filling at most one of
// the two fields. A missing type and one that fits neither both return the default info, so the
// caller cannot distinguish them.
TemplateTypeInfo ParseTemplateType(std::optional<char> type, int languageKey, bool keyIsNull,
                                   const CString& languageName) {
    TemplateTypeInfo info;
    if (!type) {
        return info;
    }
    // A known letter wins over the language columns, whose key and name are then ignored.
    if (ProcedureKindNames.contains(*type)) {
        info.letter = *type;
        return info;
    }
    // The null flag is passed as an ODBC-style indicator: -1 for a null key, 0 for a present one.
    const OperationType language =
        OperationType::Create(*type, languageKey, keyIsNull ? kNullKeyIndicator : 0, languageName);
    if (language.IsValid()) {
        info.scriptLanguage = language;
    }
    return info;
}

}  // namespace Orlevant
