// The script languages a template may use, and the types a script language maps to.
#include "TemplateEngine/ScriptLanguages.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "LanguageSetText.h"

namespace {

using Orlevant::ScriptLanguageSet;
using Orlevant::TemplateUsage;
using VxlTest::LanguageNames;

// The tests check which script languages are offered for a usage code, a database type, a mode and
// a host kind, and how a language maps to other types. The constants below are the input and the
// building blocks of the expected sets. In mode 0 a table decides by usage and database, and the
// user-defined languages are taken from the set of available ones; in the by-host mode the host
// kind decides for procedure usages. The remaining tests cover selection, ordering, the mapping to
// procedure and script types, and display names. Sets are mostly compared as text made from
// display names and keys.
const OperationType kPython = OperationType::UserDefined(3, "Python");
const OperationType kPowerShellCore = OperationType::UserDefined(4, "PowerShell Core");
// Must follow the two constants it copies, as initialization runs from top to bottom. Its built-in
// members do not limit the answer: load scripts are expected to offer Windows and Olap, which are
// not in here, and not DDL, which is.
const ScriptLanguageSet kAvailable = {OperationType::Unix(), OperationType::DDL(), kPython, kPowerShellCore};

TemplateUsage Usage(std::uint32_t packed) { return TemplateUsage::FromPacked(packed); }

// The shorthand constants have to stand above the case table, whose initializers copy them.
const OperationType kUnix = OperationType::Unix();
const OperationType kBlock = OperationType::Block();
const OperationType kProcedure = OperationType::Procedure();

struct LanguageCase {
    const char* name;
    // The value -1 stands for any database. It is a key of its own and not a union of all types:
    // update procedures give only Unix for it, though Oracle gives Block and Procedure as well.
    int databaseType;
    std::uint32_t usage;
    // An ordered set, so the order in which a case lists its languages does not matter.
    ScriptLanguageSet expected;
};

// The rows of the language table, usage by usage (mode 0).
const LanguageCase kTableCases[] = {
    {"create DDL on any database", -1, 0x10033, {OperationType::DDL()}},
    {"index create DDL", DbTeradata, 0x10037, {OperationType::DDL()}},
    {"index drop DDL", DbSqlServer, 0x10038, {OperationType::DDL()}},
    {"load scripts offer every script and the user-defined languages",
     DbSqlServer,
     0x10034,
     {OperationType::Windows(), kUnix, OperationType::Olap(), OperationType::PowerShell(), kPython, kPowerShellCore}},
    {"export scripts likewise",
     DbMultidimensional,
     0x10035,
     {OperationType::Windows(), kUnix, OperationType::Olap(), OperationType::PowerShell(), kPython, kPowerShellCore}},
    {"update procedures on SQL Server", DbSqlServer, 0x10031, {kUnix, kBlock, kProcedure}},
    {"update procedures on a database without procedures", DbMultidimensional, 0x10031, {kUnix}},
    {"update procedures on any database", -1, 0x10031, {kUnix}},
    {"update procedures on a custom database", DbCustom, 0x10031, {kBlock, kUnix}},
    {"update procedures on Hive", DbHive, 0x10031, {kBlock, kUnix}},
    {"update procedures on PDW", DbPdw, 0x10031, {kBlock, kProcedure, kUnix}},
    {"update procedures on Oracle", DbOracle, 0x10031, {kBlock, kProcedure, kUnix}},
    {"update procedures on Teradata", DbTeradata, 0x10031, {kBlock, kProcedure, kUnix}},
    {"update procedures on DB2 are Unix only", DbDb2, 0x10031, {kUnix}},
    {"custom procedures on DB2", DbDb2, 0x10032, {kBlock, kProcedure, kUnix}},
    {"custom procedures on Greenplum", DbGreenplum, 0x10032, {kBlock, kProcedure, kUnix}},
    {"custom procedures on Netezza", DbNetezza, 0x10032, {kBlock, kProcedure, kUnix}},
    {"custom procedures on SQL Server", DbSqlServer, 0x10032, {kBlock, kProcedure, kUnix}},
    {"custom procedures on Hive", DbHive, 0x10032, {kBlock, kUnix}},
    {"custom procedures on the custom type", DbCustom, 0x10032, {kBlock, kUnix}},
    {"custom procedures on ParAccel", DbParAccel, 0x10032, {kUnix}},
    {"table alter DDL on the custom type", DbCustom, 0x10039, {OperationType::Alter()}},
    {"table alter DDL elsewhere", DbSqlServer, 0x10039, {}},
    {"default templates have no rows", DbSqlServer, 0x20033, {}},
    {"no usage on any database takes the rows for any database",
     -1,
     0x30,
     {kUnix, OperationType::Olap(), OperationType::Windows(), OperationType::PowerShell(), OperationType::DDL(),
      OperationType::Utility(), kPython, kPowerShellCore}},
    {"no usage on the custom type adds its rows",
     DbCustom,
     0x30,
     {kUnix, OperationType::Olap(), OperationType::Windows(), OperationType::PowerShell(), OperationType::DDL(),
      OperationType::Utility(), kBlock, OperationType::Alter(), kPython, kPowerShellCore}},
    {"a database type beyond the known ones", 14, 0x10031, {OperationType::None()}},
    {"a database type below any", -2, 0x10033, {OperationType::None()}},
};

// Two kinds of nothing must stay apart. A known database type for which the usage has no rows
// gives an empty set, as table alter DDL on SQL Server does, while a type outside the known range,
// such as 14 or -2, gives a set holding None. The upper part of the usage counts too: 0x10033
// offers DDL, but 0x20033 with the same low byte offers nothing.
TEST(ScriptLanguagesTest, TheLanguageTableGivesTheLanguagesPerUsageAndDatabase) {
    for (const LanguageCase& item : kTableCases) {
        SCOPED_TRACE(item.name);
        // The last two arguments are the mode and the host kind, here both 0.
        EXPECT_EQ(LanguageNames(Orlevant::GetTemplateScriptLanguages(item.databaseType, Usage(item.usage), kAvailable,
                                                                     0, 0)),
                  LanguageNames(item.expected));
    }
}

// For the procedure usages this mode replaces the table's answer: SQL Server with 0x10031 loses
// Block and Procedure and gains PowerShell and the user-defined languages. Host kind 1 then
// removes PowerShell and also the user-defined PowerShell Core, but not Python; host kind 2
// removes only Unix. The usage 0x10033 still gets its table rows, and an unknown database type
// still yields None.
TEST(ScriptLanguagesTest, ProceduresByHostLeaveOutWhatTheHostCannotRun) {
    const struct {
        const char* name;
        int databaseType;
        std::uint32_t usage;
        int hostKind;
        ScriptLanguageSet expected;
    } cases[] = {
        {"any host", DbSqlServer, 0x10031, 0, {OperationType::PowerShell(), kUnix, kPython, kPowerShellCore}},
        {"a host without PowerShell", DbSqlServer, 0x10032, 1, {kUnix, kPython}},
        {"a host without Unix", DbOracle, 0x10031, 2, {OperationType::PowerShell(), kPython, kPowerShellCore}},
        {"other usages keep the table", DbSqlServer, 0x10033, 1, {OperationType::DDL()}},
        {"an unknown database type still gives None", 14, 0x10031, 0, {OperationType::None()}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(LanguageNames(Orlevant::GetTemplateScriptLanguages(item.databaseType, Usage(item.usage), kAvailable,
                                                                     Orlevant::kScriptLanguagesByHostMode,
                                                                     item.hostKind)),
                  LanguageNames(item.expected));
    }
}

TEST(ScriptLanguagesTest, UserDefinedLanguagesAreSelected) {
    EXPECT_EQ(LanguageNames(Orlevant::SelectUserDefinedLanguages(kAvailable)), LanguageNames({kPython, kPowerShellCore}));
    // Without a user-defined member the selection is an empty set, not one holding None.
    EXPECT_TRUE(Orlevant::SelectUserDefinedLanguages({OperationType::Unix()}).empty());
}

TEST(ScriptLanguagesTest, LanguagesOrderByCodeThenUserDefinedByKey) {
    // Five languages go in and four remain: \"same key\" has the key 9 of \"b\", and for
    // user-defined languages the key alone decides equality, so the first one stays. Key 2 comes
    // before key 9 although it was listed later.
    const ScriptLanguageSet languages = {OperationType::UserDefined(9, "b"), OperationType::Alter(),
                                         OperationType::UserDefined(2, "a"), OperationType::UserDefined(9, "same key"),
                                         OperationType::Unix()};
    EXPECT_EQ(LanguageNames(languages), "Unix Script, Alter, a Script #2, b Script #9");
}

TEST(ScriptLanguagesTest, LanguagesMapToProcedureTypes) {
    const struct {
        OperationType language;
        // Empty for a language that is no kind of procedure; a user-defined language counts among
        // these.
        std::optional<ProcedureType> type;
        std::optional<char> letter;
    } cases[] = {
        {OperationType::Procedure(), ProcedureType::Procedure, 'P'},
        {OperationType::Function(), ProcedureType::Function, 'F'},
        {OperationType::Block(), ProcedureType::Block, 'B'},
        {OperationType::Unix(), std::nullopt, std::nullopt},
        {OperationType::DDL(), std::nullopt, std::nullopt},
        {kPython, std::nullopt, std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.language.GetDisplayName().str());
        EXPECT_EQ(Orlevant::FindScriptLanguageProcedureType(item.language), item.type);
        EXPECT_EQ(Orlevant::ScriptLanguageToProcedureTypeChar(item.language), item.letter);
        const std::optional<wchar_t> wide = Orlevant::ScriptLanguageToProcedureTypeWChar(item.language);
        // Checked apart from the value, so that a wide letter without a narrow one, or the
        // reverse, is reported and not skipped by the condition below.
        EXPECT_EQ(wide.has_value(), item.letter.has_value());
        // Both must be present before either is dereferenced.
        if (wide && item.letter) {
            EXPECT_EQ(*wide, static_cast<wchar_t>(*item.letter));
        }
    }
}

// Only the first character of a user-defined name is carried over, while the key is kept whole:
// \"Python\" with key 3 becomes \"P\" with key 3. The cut counts characters and not bytes, since
// the first letter of \"Ärger\" takes two bytes in UTF-8 and must arrive complete. An empty name
// ends up as \"Unknown\". Languages such as Block that are no script type give None.
TEST(ScriptLanguagesTest, LanguagesMapToScriptTypes) {
    const struct {
        OperationType language;
        ScriptType type;
        const char* name;
    } cases[] = {
        {OperationType::Windows(), ScriptType::Windows(), ""},
        {OperationType::Unix(), ScriptType::Unix(), ""},
        {OperationType::Olap(), ScriptType::Olap(), ""},
        {OperationType::PowerShell(), ScriptType::PowerShell(), ""},
        {OperationType::Block(), ScriptType::None(), ""},
        {OperationType::None(), ScriptType::None(), ""},
        {kPython, ScriptType::UserDefined(3, "P"), "P"},
        {OperationType::UserDefined(5, "Ärger"), ScriptType::UserDefined(5, "Ä"), "Ä"},
        {OperationType::UserDefined(6, ""), ScriptType::UserDefined(6, ""), "Unknown"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.language.GetDisplayName().str());
        const ScriptType type = Orlevant::ScriptLanguageToScriptType(item.language);
        // CString and key are printed by hand, so that a mismatch shows which type came back.
        EXPECT_TRUE(type == item.type) << "code " << type.code.str() << ", key " << type.key;
        // The name is compared only for user-defined types; the built-in rows leave theirs empty
        // in the table as a mere filler.
        if (type.IsUserDefined()) {
            EXPECT_EQ(type.name, item.name);
        }
    }
}

TEST(ScriptLanguagesTest, DisplayNamesShowUserDefinedLanguagesAsScripts) {
    // The stored name is \"Python\"; the suffix is added for display. Built-in languages show
    // names of their own, and these need not end in \"Script\", as Alter shows.
    EXPECT_EQ(Orlevant::GetScriptLanguageDisplayName(kPython), "Python Script");
    EXPECT_EQ(Orlevant::GetScriptLanguageDisplayName(OperationType::PowerShell()), "PowerShell (32-bit) Script");
    EXPECT_EQ(Orlevant::GetScriptLanguageDisplayName(OperationType::Alter()), "Alter");
}

}  // namespace
