// Template usages, usage kinds of object types and the legacy template-type letters.
#include "TemplateEngine/TemplateKinds.h"

#include <gtest/gtest.h>

#include <set>

#include "CommonNonMfcLib/ObjectTypeNaming.h"

namespace {

using Orlevant::TemplateUsage;

struct UsageCase {
    int code;
    int kind;
    std::uint32_t packed;
    const char* name;
};

const UsageCase kUsages[] = {
    {'0', 0, 0x30, "Unknown"},
    {'1', 1, 0x10031, "Update Procedure"},
    {'2', 1, 0x10032, "Custom Procedure"},
    {'3', 1, 0x10033, "Create DDL"},
    {'4', 1, 0x10034, "Load Script"},
    {'5', 1, 0x10035, "Export Script"},
    {'7', 1, 0x10037, "Index Create DDL"},
    {'8', 1, 0x10038, "Index Drop DDL"},
    {'9', 1, 0x10039, "Table Alter DDL"},
    {'3', 2, 0x20033, "Default Table Create DDL Template"},
    {'4', 2, 0x20034, "Default Load Script Template"},
    {'6', 2, 0x20036, "Default View Create DDL Template"},
    {'7', 2, 0x20037, "Default Index Create DDL Template"},
    {'8', 2, 0x20038, "Default Index Drop DDL Template"},
    {'9', 2, 0x20039, "Default Table Alter DDL Template"},
};

TEST(TemplateKindsTest, EveryUsageIsMadeFromItsCodeAndNamed) {
    for (const UsageCase& item : kUsages) {
        SCOPED_TRACE(item.name);
        const TemplateUsage usage = Orlevant::MakeTemplateUsageFromChar(item.code, item.kind);
        EXPECT_EQ(usage.Packed(), item.packed);
        EXPECT_EQ(Orlevant::GetTemplateUsageName(TemplateUsage::FromPacked(item.packed)), item.name);
    }
}

TEST(TemplateKindsTest, PairsWithoutANameAreNoUsage) {
    const struct {
        const char* name;
        int code;
        int kind;
    } cases[] = {
        {"code 6 has no object usage", '6', 1},      {"code 5 has no default", '5', 2},
        {"code 0 of kind 1", '0', 1},                {"a letter", 'A', 1},
        {"kind 3", '3', 3},                          {"a negative kind", '3', -1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(Orlevant::MakeTemplateUsageFromChar(item.code, item.kind).Packed(), 0x30u);
    }
    // Only the low 8 bits of the code count.
    EXPECT_EQ(Orlevant::MakeTemplateUsageFromChar(0x4133, 1).Packed(), 0x10033u);
}

TEST(TemplateKindsTest, UnnamedUsagesAreUnknown) {
    for (const std::uint32_t packed : {0x10036u, 0x20035u, 0x31u, 0x30030u, 0u}) {
        SCOPED_TRACE(packed);
        EXPECT_EQ(Orlevant::GetTemplateUsageName(TemplateUsage::FromPacked(packed)), "Unknown");
    }
}

TEST(TemplateKindsTest, UsagesOfAKindComeInUsageOrder) {
    const auto packed = [](int kind) {
        std::vector<std::uint32_t> values;
        for (const TemplateUsage usage : Orlevant::GetTemplateUsagesOfKind(kind)) {
            values.push_back(usage.Packed());
        }
        return values;
    };
    EXPECT_EQ(packed(0), std::vector<std::uint32_t>({0x30}));
    EXPECT_EQ(packed(1), std::vector<std::uint32_t>({0x10031, 0x10032, 0x10033, 0x10034, 0x10035, 0x10037, 0x10038,
                                                      0x10039}));
    EXPECT_EQ(packed(2), std::vector<std::uint32_t>({0x20033, 0x20034, 0x20036, 0x20037, 0x20038, 0x20039}));
    EXPECT_EQ(packed(0x10002), packed(2)) << "only the low 16 bits name the kind";
    EXPECT_TRUE(packed(3).empty());
}

TEST(TemplateKindsTest, ObjectTypesHaveTheirUsageKind) {
    using enum Orlevant::ObjectType;
    const std::set<Orlevant::ObjectType> objectKinds = {
        KpiFactTable, FactTable, Dimension, StageTable, LoadTable, Aggregate,    DimensionView,
        Export,       View,      JoinIndex, Retro,      RetroCopy, DataStore,    Edw3Nf,
        Hub,          Satellite, Link,      Custom1,    Custom2,   SourceMapping};
    for (int type = -1; type <= 70; ++type) {
        SCOPED_TRACE(type);
        const auto objectType = static_cast<Orlevant::ObjectType>(type);
        const int expected = objectType == Connection ? 2 : (objectKinds.contains(objectType) ? 1 : 0);
        EXPECT_EQ(Orlevant::GetTemplateUsageKind(type), expected);
    }
}

TEST(TemplateKindsTest, TemplateTypeLettersAreNamedAndParsed) {
    const struct {
        char letter;
        const char* name;
    } cases[] = {
        {'B', "Block"},       {'F', "Function"},      {'P', "Procedure"},
        {'U', "Unix script"}, {'V', "V - unix script template"}, {'W', "Windows script"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.letter);
        EXPECT_EQ(Orlevant::GetTemplateTypeName(item.letter), item.name);
        const Orlevant::TemplateTypeInfo parsed = Orlevant::ParseTemplateType(item.letter, 12, false, "n");
        EXPECT_EQ(parsed.letter, item.letter);
        EXPECT_EQ(parsed.scriptLanguage, OperationType::None());
    }
    for (const int other : {int{'X'}, int{'b'}, int{'1'}, 0, 0x142}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(Orlevant::GetTemplateTypeName(other), other == 0x142 ? "Block" : "None");
    }
}

TEST(TemplateKindsTest, OtherStoredTypesAreScriptLanguagesWhenValid) {
    const struct {
        const char* name;
        std::optional<char> type;
        int key;
        bool keyIsNull;
        OperationType language;
    } cases[] = {
        {"a user-defined language", 'x', 12, false, OperationType::UserDefined(12, "Python")},
        {"a user-defined language without key", 'x', 12, true, OperationType::UserDefined(0, "Python")},
        {"Unix", '1', 12, false, OperationType::Unix()},
        {"Procedure", '9', 0, true, OperationType::Procedure()},
        {"Alter", 'a', 0, true, OperationType::Alter()},
        {"no language", '0', 0, true, OperationType::None()},
        {"an unknown code", 'z', 0, true, OperationType::None()},
        {"no stored type", std::nullopt, 0, true, OperationType::None()},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const Orlevant::TemplateTypeInfo parsed = Orlevant::ParseTemplateType(item.type, item.key, item.keyIsNull,
                                                                              "Python");
        EXPECT_FALSE(parsed.letter.has_value());
        EXPECT_EQ(parsed.scriptLanguage, item.language);
        EXPECT_EQ(parsed.scriptLanguage.name, item.language.name);
    }
}

}  // namespace
