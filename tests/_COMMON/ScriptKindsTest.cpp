// Procedure, script and template kinds: name tables, template usages and script-type predicates.
#include "_COMMON/ScriptKinds.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"
#include "RepositorySettingsGuard.h"

namespace {

using Orlevant::MakeTemplateUsage;
using Orlevant::TemplateUsage;

::testing::AssertionResult IsUsage(TemplateUsage got, char16_t code, int kind) {
    // The result carries the code and kind that were found, so a failed check shows them where a
    // plain bool could not.
    if (got.code == code && got.kind == kind) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got code " << got.code << " kind " << got.kind;
}

TEST(ScriptKindsTest, ProcedureKindNamesAreOrderedByLetter) {
    // The letters are joined in the table's own order, so one comparison catches a missing, extra
    // or misplaced kind.
    std::string letters;
    for (const auto& [letter, name] : ProcedureKindNames) {
        letters += letter;
    }
    EXPECT_EQ(letters, "BFPUVW");
    EXPECT_EQ(ProcedureKindNames.at('V'), "V - unix script template");
    EXPECT_EQ(ProcedureKindNames.at('U'), "Unix script");
}

// A code is valid only together with its kind: '5' is accepted for kind 1 but not for kind 2, and
// '6' the other way round. Kinds 3 and -1 are refused even with '3', which kind 2 accepts.
TEST(ScriptKindsTest, OnlyTheNamedUsagesAreValid) {
    const struct {
        wchar_t code;
        int kind;
        bool valid;
    } cases[] = {
        {L'0', 0, true},  {L'1', 0, false}, {L'1', 1, true},  {L'5', 1, true},  {L'6', 1, false},
        {L'9', 1, true},  {L'0', 1, false}, {L'3', 2, true},  {L'5', 2, false}, {L'6', 2, true},
        {L'1', 2, false}, {L'3', 3, false}, {L'3', -1, false},
        {L'3', 0x10001, false},                     // would wrap to kind 1
        {static_cast<wchar_t>(0x10033), 1, false},  // would wrap to code "3"
    };
    for (const auto& c : cases) {
        // The range check has to come before the values are narrowed. Cut to 16 bits, 0x10001
        // becomes 1 and 0x10033 becomes 0x33, the digit 3, and both would then pass for real
        // usages.
        const TemplateUsage usage = MakeTemplateUsage(c.code, c.kind);
        const std::string label = std::to_string(c.kind) + "/" + std::to_string(c.code);
        if (c.valid) {
            EXPECT_TRUE(IsUsage(usage, static_cast<char16_t>(c.code), c.kind)) << label;
            EXPECT_TRUE(TemplateUsageNames.contains(usage)) << label;
        } else {
            // A refused pair turns into code '0' of kind 0, which is itself a valid usage, so the
            // result alone does not tell a caller that the input was wrong.
            EXPECT_TRUE(IsUsage(usage, u'0', 0)) << label;
        }
    }
}

TEST(ScriptKindsTest, UsagesPackIntoOneValueOrderedByKindThenCode) {
    const TemplateUsage usage = MakeTemplateUsage(L'7', 2);
    // The kind fills the upper 16 bits and the code the lower 16: kind 2 with '7' (0x37) gives
    // 0x00020037.
    EXPECT_EQ(usage.Packed(), 0x00020037u);
    EXPECT_TRUE(IsUsage(TemplateUsage::FromPacked(0x00010034u), u'4', 1));
    // The kind outweighs the code: 0x00010039 is less than 0x00020033 although '9' is greater than
    // '3'.
    EXPECT_LT(MakeTemplateUsage(L'9', 1), MakeTemplateUsage(L'3', 2));
    EXPECT_EQ(TemplateUsageNames.size(), 15u);
    // The first and last entries follow from the key order. The fallback usage packs to 0x30, the
    // lowest key, so "Unknown" leads the table.
    EXPECT_EQ(TemplateUsageNames.begin()->second, "Unknown");
    EXPECT_EQ(TemplateUsageNames.rbegin()->second, "Default Table Alter DDL Template");
    EXPECT_EQ(TemplateUsageNames.at(MakeTemplateUsage(L'6', 2)), "Default View Create DDL Template");
}

TEST(ScriptKindsTest, AllOperationTypesAreTheStandardList) {
    const std::vector<OperationType> standard = StandardOperationTypeList();
    // This has to stop the test on a mismatch, because the loop below indexes both lists by the
    // size of the standard one.
    ASSERT_EQ(AllOperationTypes.size(), standard.size());
    for (size_t i = 0; i < standard.size(); ++i) {
        EXPECT_EQ(AllOperationTypes[i].code, standard[i].code) << i;
    }
}

// For user-defined types the key decides and the name is ignored, so "Perl" and "Python" with key
// 12 are equal. For a built-in type a changed key makes no difference, but the letter case of its
// code does.
TEST(ScriptKindsTest, ScriptTypesCompareKeysOnlyWhenUserDefined) {
    EXPECT_FALSE(ScriptType::UserDefined(12, "Perl") == ScriptType::UserDefined(13, "Perl"));
    EXPECT_TRUE(ScriptType::UserDefined(12, "Perl") == ScriptType::UserDefined(12, "Python"));
    ScriptType keyedUnix = ScriptType::Unix();
    keyedUnix.key = 9;
    EXPECT_TRUE(keyedUnix == ScriptType::Unix());
    EXPECT_FALSE(ScriptType('u') == ScriptType::Unix());
    EXPECT_FALSE(ScriptType('X') == ScriptType::UserDefined(0, "Perl"));  // the flag differs
}

// The Unix type is the one tried under both repositories: the first predicate accepts it on SQL
// Server and refuses it on Oracle, while the other two answer the same on both.
TEST(ScriptKindsTest, PredicatesDependOnTheRepositoryWhereTheyName) {
    const struct {
        int repository;
        ScriptType type;
        bool powerShellOrUser, windowsPowerShellOrUser, unix;
    } cases[] = {
        {DbOracle, ScriptType::Unix(), false, false, true},
        {DbSqlServer, ScriptType::Unix(), true, false, true},
        {DbOracle, ScriptType::PowerShell(), true, true, false},
        {DbOracle, ScriptType::Windows(), false, true, false},
        {DbOracle, ScriptType::UserDefined(4, "Perl"), true, true, false},
        {DbSqlServer, ScriptType::Block(), false, false, false},
    };
    for (const auto& c : cases) {
        // The predicates take no database type and read the repository setting, so the guard has
        // to live through the three checks. It restores the setting at the end of each pass.
        const RepositorySettingsGuard repository(c.repository, "");
        const CString label = c.type.code + "/" + CString(std::to_string(c.repository));
        EXPECT_EQ(IsPowerShellOrUserDefinedScriptType(c.type), c.powerShellOrUser) << label;
        EXPECT_EQ(IsWindowsPowerShellOrUserDefinedScriptType(c.type), c.windowsPowerShellOrUser) << label;
        EXPECT_EQ(IsUnixScriptType(c.type), c.unix) << label;
    }
    {
        // The inner scope ends before the Oracle guard is made, so that guard saves the settings
        // the test started with and not the SQL Server ones.
        const RepositorySettingsGuard sqlServer(DbSqlServer, "");
        EXPECT_TRUE(IsWindowsScriptCodeOrUnixOnSqlServer('U'));
        EXPECT_TRUE(IsWindowsScriptCodeOrUnixOnSqlServer('W'));
    }
    const RepositorySettingsGuard oracle(DbOracle, "");
    EXPECT_FALSE(IsWindowsScriptCodeOrUnixOnSqlServer('U'));
    EXPECT_TRUE(IsWindowsScriptCodeOrUnixOnSqlServer('W'));
}

// The word "Function" is accepted as well as the single letter "P". An empty type fails the first
// predicate but passes the second, which only rules types out.
TEST(ScriptKindsTest, ProcedureCodePredicatesAndDisplayNames) {
    EXPECT_TRUE(IsProcedureOrFunctionProcedureType("P"));
    EXPECT_TRUE(IsProcedureOrFunctionProcedureType("Function"));
    EXPECT_FALSE(IsProcedureOrFunctionProcedureType("B"));
    EXPECT_FALSE(IsProcedureOrFunctionProcedureType(""));
    EXPECT_FALSE(IsNotBlockOrBteqProcedureType("B"));
    EXPECT_FALSE(IsNotBlockOrBteqProcedureType("T"));
    EXPECT_TRUE(IsNotBlockOrBteqProcedureType("M"));
    EXPECT_TRUE(IsNotBlockOrBteqProcedureType(""));
    EXPECT_EQ(GetScriptTypeDisplayName(ScriptType::Unix()), "Unix script");
    EXPECT_EQ(GetScriptTypeDisplayName(ScriptType::Block()), "Block");
    EXPECT_EQ(GetScriptTypeDisplayName(ScriptType::None()), "None");
}

}  // namespace
