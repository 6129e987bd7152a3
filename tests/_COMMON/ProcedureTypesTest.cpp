// Procedure types and script types: letters, names and display names.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "_COMMON/ProcedureTypes.h"

namespace {

// Each type is taken to its letter and name and back again, in the narrow and the wide form, so
// the conversions cannot drift apart.
TEST(ProcedureTypesTest, LettersAndNamesConvertBothWays) {
    struct Case {
        ProcedureType type;
        char letter;
        const char* name;
    };
    const Case cases[] = {
        {ProcedureType::Block, 'B', "Block"},
        {ProcedureType::TeradataBteq, 'T', "Teradata BTEQ"},
        {ProcedureType::Function, 'F', "Function"},
        {ProcedureType::Macro, 'M', "Macro"},
        {ProcedureType::Procedure, 'P', "Procedure"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcedureTypeToChar(c.type), c.letter) << c.name;
        EXPECT_EQ(ProcedureTypeToWChar(c.type), static_cast<wchar_t>(c.letter)) << c.name;
        EXPECT_EQ(ProcedureTypeName(c.type), c.name);
        EXPECT_EQ(ProcedureTypeFromChar(c.letter), c.type) << c.name;
        EXPECT_EQ(ProcedureTypeFromWChar(static_cast<wchar_t>(c.letter)), c.type) << c.name;
        EXPECT_EQ(ProcedureTypeFromUtf8Name(c.name), c.type) << c.name;
    }
}

TEST(ProcedureTypesTest, ValueOutsideTheTableThrowsAndUnknownTextsGiveNothing) {
    // A cast can give the enumeration a value that has no entry. Converting such a value throws,
    // whereas an unknown letter or name gives an empty optional.
    const auto invalid = static_cast<ProcedureType>(5);
    EXPECT_THROW(ProcedureTypeToChar(invalid), std::runtime_error);
    EXPECT_THROW(ProcedureTypeWideName(invalid), std::runtime_error);
    // Written with try and catch because the message is checked too. FAIL reports the case where
    // nothing is thrown, and it leaves the test at once.
    try {
        ProcedureTypeName(static_cast<ProcedureType>(-1));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid procedure type");
    }
    EXPECT_EQ(ProcedureTypeFromChar('b'), std::nullopt);  // lower case is not a stored letter
    EXPECT_EQ(ProcedureTypeFromChar('X'), std::nullopt);
    // A wide character outside ASCII must give nothing and not be cut down to some narrow letter
    // first.
    EXPECT_EQ(ProcedureTypeFromWChar(L'\u00c9'), std::nullopt);
}

TEST(ProcedureTypesTest, NamesMatchIgnoringCaseButNotExtraCharacters) {
    // Names ignore case, unlike the stored letters above, where 'b' is not accepted for 'B'.
    EXPECT_EQ(ProcedureTypeFromName(L"teradata bteq"), ProcedureType::TeradataBteq);
    EXPECT_EQ(ProcedureTypeFromName(L"BLOCK"), ProcedureType::Block);
    // The whole name must match, so even one trailing space makes it unknown.
    EXPECT_EQ(ProcedureTypeFromName(L"Block "), std::nullopt);
    EXPECT_EQ(ProcedureTypeFromName(L""), std::nullopt);
    EXPECT_EQ(ProcedureTypeWideName(ProcedureType::Macro), L"Macro");
}

TEST(ProcedureTypesTest, CodePredicatesLookAtTheFirstCharacter) {
    // An empty code has no first character to look at and must simply give false.
    EXPECT_FALSE(IsBlockProcedure(""));
    // The rest of the code is ignored, so a full name works as well as its letter. Case still
    // counts, as the next line shows.
    EXPECT_TRUE(IsBlockProcedure("Block"));
    EXPECT_FALSE(IsBlockProcedure("b"));
    EXPECT_TRUE(IsTeradataBteqProcedure("T"));
    EXPECT_TRUE(IsFunctionProcedure("F"));
    EXPECT_TRUE(IsMacroProcedure("M"));
    EXPECT_TRUE(IsProcedureProcedure("P"));
    EXPECT_FALSE(IsProcedureProcedure("F"));
}

TEST(ScriptTypeTest, StandardCodesAndTheirDisplayNames) {
    struct Case {
        CString code;
        const char* name;
        const char* displayName;
    };
    // The display name adds " script" to the name, except for None and Block. An empty code means
    // None, while a letter without an entry gives "Unknown".
    const Case cases[] = {
        {"", "None", "None"},
        {"B", "Block", "Block"},
        {"O", "OLAP (XML/A)", "OLAP (XML/A) script"},
        {"P", "PowerShell (32-bit)", "PowerShell (32-bit) script"},
        {"U", "Unix", "Unix script"},
        {"Windows", "Windows", "Windows script"},  // only the first character counts
        {"X", "User-defined", "User-defined script"},
        {"Z", "Unknown", "Unknown script"},
    };
    for (const Case& c : cases) {
        const ScriptType type(c.code);
        // The constructor keeps the code as given: "Windows" stays whole although only its W is
        // used to find the name.
        EXPECT_EQ(type.code, c.code);
        EXPECT_EQ(type.name, c.name) << c.code.str();
        EXPECT_EQ(type.key, 0);
        // False for the "X" case too, because a type built from a code alone never gets the flag.
        EXPECT_FALSE(type.userDefined) << c.code.str();
        EXPECT_EQ(type.GetDisplayName(), c.displayName) << c.code.str();
        EXPECT_EQ(ScriptTypeDisplayNameOfCode(c.code), c.displayName) << c.code.str();
    }
    EXPECT_EQ(ScriptType::Unix().code, "U");
    EXPECT_EQ(ScriptType::None().GetDisplayName(), "None");
    EXPECT_EQ(ScriptType::Block().GetDisplayName(), "Block");
    EXPECT_EQ(ScriptType::Olap().code, "O");
    EXPECT_EQ(ScriptType::PowerShell().code, "P");
    EXPECT_EQ(ScriptType::Windows().code, "W");
}

TEST(ScriptTypeTest, CreateMakesUserDefinedTypesOnlyForX) {
    // With -1 as the third argument the key 42 is dropped and becomes 0. The empty name is
    // replaced by "Unknown", so the type still has something to show.
    const ScriptType nullKey = ScriptType::Create("X", 42, -1, "");
    EXPECT_TRUE(nullKey.userDefined);
    EXPECT_TRUE(nullKey.IsUserDefined());
    EXPECT_EQ(nullKey.key, 0);
    EXPECT_EQ(nullKey.name, "Unknown");

    // Create shortens the code to its letter, so "Xtra" is stored as "X". The plain constructor
    // would have kept it whole.
    const ScriptType python = ScriptType::Create("Xtra", 42, 4, "Python");
    EXPECT_EQ(python.code, "X");
    EXPECT_EQ(python.key, 42);
    EXPECT_EQ(python.GetDisplayName(), "Python script");

    // For any letter but X the given key and name are ignored, and the standard name belonging to
    // the letter is used.
    const ScriptType unix = ScriptType::Create("U", 42, 4, "Python");
    EXPECT_FALSE(unix.userDefined);
    EXPECT_EQ(unix.key, 0);
    EXPECT_EQ(unix.name, "Unix");

    // A plain "X" code is user-defined by its letter, though not made as one.
    EXPECT_TRUE(ScriptType("X").IsUserDefined());
    // The flag and IsUserDefined answer different questions, so code that needs the key and the
    // language should not rely on the letter alone.
    EXPECT_FALSE(ScriptType("X").userDefined);
}

}  // namespace
