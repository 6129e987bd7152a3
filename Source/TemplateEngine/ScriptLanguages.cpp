// ScriptLanguages: which script languages a template may use, and what a language maps to.
#include "TemplateEngine/ScriptLanguages.h"

#include <map>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/Utf8Text.h"

namespace Orlevant {

namespace {

// Selects the script languages for a database type and template usage, and maps a language to its
// procedure type or script type. The selection normally scans a fixed table of allowed
// combinations, but one mode decides by host kind instead for usages '1' and '2'. User-defined
// languages are in neither source: both paths take them from the caller's set through
// SelectUserDefinedLanguages. The mappings are separate lookups in constant maps and do not check
// whether the language was allowed.
constexpr int kAnyDatabaseType = -1;
// Upper bound of the range check in GetTemplateScriptLanguages; a database type numbered above
// DbCustom is rejected until this is raised.
constexpr int kLastDatabaseType = DbCustom;

// One allowed combination; no language stands for every user-defined language the
// caller knows.
struct LanguageRow {
    int databaseType;
    TemplateUsage usage;
    std::optional<OperationType> language;
};

constexpr TemplateUsage ObjectUsage(char16_t code) { return {code, TemplateUsage::KindProcedureOrScript}; }

// The lambda fills the table once, on first use, and later calls share it. Row order has no
// effect, because matches are collected in a set, which also absorbs overlaps such as the Unix
// rows for DbCustom and for any database.
const std::vector<LanguageRow>& LanguageRows() {
    static const std::vector<LanguageRow> rows = [] {
        const TemplateUsage update = ObjectUsage(u'1');
        const TemplateUsage custom = ObjectUsage(u'2');
        const TemplateUsage load = ObjectUsage(u'4');
        const TemplateUsage exportScript = ObjectUsage(u'5');
        // Holds no value, which marks a row that is expanded to the caller's user-defined
        // languages.
        const std::optional<OperationType> userDefined;
        const OperationType block = OperationType::Block();
        const OperationType procedure = OperationType::Procedure();
        std::vector<LanguageRow> table = {
            {kAnyDatabaseType, TemplateUsage{}, OperationType::Utility()},
            {kAnyDatabaseType, ObjectUsage(u'3'), OperationType::DDL()},
            {kAnyDatabaseType, ObjectUsage(u'7'), OperationType::DDL()},
            {kAnyDatabaseType, ObjectUsage(u'8'), OperationType::DDL()},
            {kAnyDatabaseType, load, OperationType::Windows()},
            {kAnyDatabaseType, load, OperationType::Unix()},
            {kAnyDatabaseType, load, OperationType::Olap()},
            {kAnyDatabaseType, load, OperationType::PowerShell()},
            {kAnyDatabaseType, load, userDefined},
            {kAnyDatabaseType, exportScript, OperationType::Windows()},
            {kAnyDatabaseType, exportScript, OperationType::Unix()},
            {kAnyDatabaseType, exportScript, OperationType::Olap()},
            {kAnyDatabaseType, exportScript, OperationType::PowerShell()},
            {kAnyDatabaseType, update, OperationType::Unix()},
            {kAnyDatabaseType, exportScript, userDefined},
            {DbCustom, update, block},
            {DbCustom, update, OperationType::Unix()},
            {DbCustom, custom, block},
            {DbCustom, custom, OperationType::Unix()},
            {kAnyDatabaseType, custom, OperationType::Unix()},
            {DbCustom, ObjectUsage(u'9'), OperationType::Alter()},
            {DbHive, update, block},
            {DbHive, custom, block},
        };
        // Databases with stored procedures offer blocks and procedures.
        const std::vector<std::pair<int, std::vector<TemplateUsage>>> procedureDatabases = {
            {DbPdw, {update, custom}},       {DbDb2, {custom}},          {DbGreenplum, {custom}},
            {DbNetezza, {custom}},           {DbOracle, {update, custom}}, {DbTeradata, {update, custom}},
            {DbSqlServer, {update, custom}},
        };
        // Each usage adds two rows: DbOracle with update and custom gets four, DbDb2 with custom
        // alone gets two.
        for (const auto& [databaseType, usages] : procedureDatabases) {
            for (const TemplateUsage usage : usages) {
                table.push_back({databaseType, usage, block});
                table.push_back({databaseType, usage, procedure});
            }
        }
        return table;
    }();
    return rows;
}

// Such a usage acts as a wildcard in the table scan and matches the rows of every usage.
bool IsNoUsage(TemplateUsage usage) { return usage.kind == TemplateUsage::KindNone && usage.code == u'0'; }

// Find returns a position, so 0 is a match at the start of the name and only a negative result
// means absent.
bool NamesPowerShell(const OperationType& language) { return language.name.Find("PowerShell") >= 0; }

// Starts from PowerShell and Unix, each dropped for the host kind that lacks it, then adds the
// user-defined languages. Built-in entries of available are ignored, so a caller cannot add
// Windows or Olap this way.
ScriptLanguageSet LanguagesByHost(const ScriptLanguageSet& available, int hostKind) {
    ScriptLanguageSet result;
    if (hostKind != kHostWithoutPowerShell) {
        result.insert(OperationType::PowerShell());
    }
    if (hostKind != kHostWithoutUnix) {
        result.insert(OperationType::Unix());
    }
    for (const OperationType& language : SelectUserDefinedLanguages(available)) {
        // A user-defined language counts as PowerShell by its name alone, so one called "My
        // PowerShell" disappears together with the built-in one.
        if (!NamesPowerShell(language) || hostKind != kHostWithoutPowerShell) {
            result.insert(language);
        }
    }
    return result;
}

// Function can be mapped although no row of LanguageRows offers it. Languages missing here have no
// procedure type, which callers see as an empty optional.
const std::map<OperationType, ProcedureType>& ProcedureTypesOfLanguages() {
    static const std::map<OperationType, ProcedureType> types = {
        {OperationType::Procedure(), ProcedureType::Procedure},
        {OperationType::Function(), ProcedureType::Function},
        {OperationType::Block(), ProcedureType::Block},
    };
    return types;
}

// Shares no language with ProcedureTypesOfLanguages, so a built-in language has a procedure type
// or a script type, but not both.
const std::map<OperationType, ScriptType>& ScriptTypesOfLanguages() {
    static const std::map<OperationType, ScriptType> types = {
        {OperationType::Windows(), ScriptType::Windows()},
        {OperationType::Unix(), ScriptType::Unix()},
        {OperationType::Olap(), ScriptType::Olap()},
        {OperationType::PowerShell(), ScriptType::PowerShell()},
    };
    return types;
}

}  // namespace

// An invalid database type yields a set holding None, whereas a valid one without a matching row
// yields an empty set; callers can tell the two apart. For DbHive and usage '1' the scan finds the
// general Unix row and the DbHive block row, so the result is Unix and Block.
ScriptLanguageSet GetTemplateScriptLanguages(int databaseType, TemplateUsage usage, const ScriptLanguageSet& available,
                                             int mode, int hostKind) {
    // The value -1 passes, and then matches only the rows that hold for any database.
    if (databaseType < kAnyDatabaseType || databaseType > kLastDatabaseType) {
        return {OperationType::None()};
    }
    const TemplateUsage update = ObjectUsage(u'1');
    const TemplateUsage custom = ObjectUsage(u'2');
    // Checked ahead of the table, so in this mode the database type no longer matters once it is
    // in range. Other usages still go through the table.
    if (mode == kScriptLanguagesByHostMode && (usage == update || usage == custom)) {
        return LanguagesByHost(available, hostKind);
    }
    ScriptLanguageSet result;
    for (const LanguageRow& row : LanguageRows()) {
        const bool usageMatches = IsNoUsage(usage) || row.usage == usage;
        const bool databaseMatches = row.databaseType == kAnyDatabaseType || row.databaseType == databaseType;
        if (!usageMatches || !databaseMatches) {
            continue;
        }
        if (row.language) {
            result.insert(*row.language);
        } else {
            const ScriptLanguageSet userDefined = SelectUserDefinedLanguages(available);
            result.insert(userDefined.begin(), userDefined.end());
        }
    }
    return result;
}

// Both selection paths rely on this filter, so built-in languages in the caller's set never widen
// a result.
ScriptLanguageSet SelectUserDefinedLanguages(const ScriptLanguageSet& languages) {
    ScriptLanguageSet result;
    for (const OperationType& language : languages) {
        if (language.IsUserDefined()) {
            result.insert(language);
        }
    }
    return result;
}

std::optional<ProcedureType> FindScriptLanguageProcedureType(const OperationType& language) {
    const auto& types = ProcedureTypesOfLanguages();
    const auto found = types.find(language);
    return found != types.end() ? std::optional(found->second) : std::nullopt;
}

// Goes through FindScriptLanguageProcedureType, so it is empty for exactly the languages that have
// no procedure type.
std::optional<char> ScriptLanguageToProcedureTypeChar(const OperationType& language) {
    const std::optional<ProcedureType> type = FindScriptLanguageProcedureType(language);
    return type ? std::optional(ProcedureTypeToChar(*type)) : std::nullopt;
}

std::optional<wchar_t> ScriptLanguageToProcedureTypeWChar(const OperationType& language) {
    const std::optional<ProcedureType> type = FindScriptLanguageProcedureType(language);
    return type ? std::optional(ProcedureTypeToWChar(*type)) : std::nullopt;
}

ScriptType ScriptLanguageToScriptType(const OperationType& language) {
    // Handled before the map, which lists built-in languages only; a user-defined one would
    // otherwise end as None.
    if (language.IsUserDefined()) {
        // The first character, not its first byte: a UTF-8 name keeps a whole letter.
        const std::string_view name(language.name);
        // For a name starting with "É" the prefix is two bytes, and cutting after one would leave
        // invalid UTF-8.
        return ScriptType::UserDefined(language.key, language.name.Left(static_cast<int>(Utf8PrefixBytes(name, 1))));
    }
    const auto& types = ScriptTypesOfLanguages();
    const auto found = types.find(language);
    // Languages that are not scripts, such as Block or DDL, end here as None.
    return found != types.end() ? found->second : ScriptType::None();
}

CString GetScriptLanguageDisplayName(OperationType language) { return language.GetDisplayName(); }

}  // namespace Orlevant
