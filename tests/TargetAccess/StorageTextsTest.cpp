// Storage option texts, Teradata definitions, statement log read-out and character-set widening as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingView.h"
#include "TargetAccess/StorageTexts.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/VxlStorage.h"

namespace {

using Orlevant::TargetAccess::Db2TableOptions;

struct Db2Case {
    const char* name = "";
    const char* options = "";
    Db2TableOptions catalog;
    const char* expected = "";
};

TEST(StorageTexts, Db2OptionsFollowTheCatalog) {
    const Db2Case cases[] = {
        // Nothing set: only the NULL logging token.
        {"Plain", "", {"", "", "", ""}, "IndexBuildLog=0004;Null;"},
        // Stale copies of every token go, the catalog's ones come back at the end.
        {"AppendWithNullLog", "Append=TRUE;IndexBuildLog=0002;On;Other=1;Append=TRUE;", {"N", "", "Y", ""},
         "Other=1;Append=TRUE;IndexBuildLog=0004;Null;"},
        {"AllOn", "Other=1;", {"R", "C", "Y", "ON"},
         "Other=1;Append=TRUE;Volatile=TRUE;compress=TRUE;IndexBuildLog=0002;On;"},
        // Tokens the catalog no longer confirms are dropped.
        {"AllOff", "compress=TRUE;Volatile=TRUE;Append=TRUE;IndexBuildLog=0003;Off;", {"N", " ", "N", "OFF"},
         "IndexBuildLog=0003;Off;"},
        // The logging column is fetched blank-padded by some drivers.
        {"PaddedOff", "", {"", "", "", "OFF "}, "IndexBuildLog=0003;Off;"},
    };
    for (const Db2Case& c : cases) {
        EXPECT_EQ(std::string(Orlevant::TargetAccess::RewriteDb2StorageOptions(c.options, c.catalog)), c.expected)
            << c.name;
    }
}

struct TeradataCase {
    const char* name = "";
    const char* definition = "";
    bool fallbackBefore = false;
    bool fallback = false;
    bool multiset = false;
};

TEST(StorageTexts, TeradataFlagsComeFromTheDefinition) {
    const TeradataCase cases[] = {
        {"NoFallbackMultiset", "CREATE MULTISET TABLE dw.t ,NO FALLBACK ,NO BEFORE JOURNAL", true, false, true},
        {"FallbackSet", "CREATE SET TABLE dw.t ,FALLBACK ,NO BEFORE JOURNAL", false, true, false},
        // Neither word: the fallback flag keeps its value.
        {"FallbackUnsaid", "CREATE SET TABLE dw.t (a INTEGER)", true, true, false},
        // MULTISET after the first TABLE (a column name) does not count.
        {"MultisetColumnName", "CREATE SET TABLE dw.t (MULTISET_FLAG INTEGER)", false, false, false},
        // A definition without TABLE is looked at whole.
        {"NoTableWord", "MULTISET", false, false, true},
    };
    for (const TeradataCase& c : cases) {
        structVxlStorage storage;
        storage.fallback = c.fallbackBefore;
        storage.multiset = !c.multiset;
        Orlevant::TargetAccess::ApplyTeradataTableDefinition(c.definition, storage);
        EXPECT_EQ(storage.fallback, c.fallback) << c.name;
        EXPECT_EQ(storage.multiset, c.multiset) << c.name;
    }
}

class TargetTextsTest : public ::testing::Test {
protected:
    VxlTest::RecordingView view;
    Orlevant::TargetAccess::TargetOperations operations{&view};
};

struct LogCase {
    const char* name = "";
    const char* log = "";
    std::vector<std::string> statements;  // taken one call each
    std::vector<bool> more;
    std::vector<bool> results;
    const char* logAfter = "";
};

TEST_F(TargetTextsTest, StatementsComeOffTheLogOneByOne) {
    const LogCase cases[] = {
        {"TwoStatements", "a{VX_EOS}b{VX_EOS}", {"a", "b"}, {true, false}, {false, true}, ""},
        {"Empty", "", {""}, {false}, {true}, ""},
        // Without the separator the whole log is given and stays.
        {"NoSeparator", "a b", {"a b"}, {false}, {false}, "a b"},
        {"LastWithoutSeparator", "a{VX_EOS}b", {"a", "b"}, {true, false}, {false, false}, "b"},
        {"EmptyStatement", "{VX_EOS}b{VX_EOS}", {"", "b"}, {true, false}, {false, true}, ""},
    };
    for (const LogCase& c : cases) {
        operations.statementLog = c.log;
        for (std::size_t i = 0; i < c.statements.size(); ++i) {
            bool more = !c.more[i];
            CString statement = "stale";
            EXPECT_EQ(operations.GetNextLogStatement(more, statement), c.results[i]) << c.name << " " << i;
            EXPECT_EQ(std::string(statement), c.statements[i]) << c.name << " " << i;
            EXPECT_EQ(more, c.more[i]) << c.name << " " << i;
        }
        EXPECT_EQ(std::string(operations.statementLog), c.logAfter) << c.name;
    }
}

struct CharacterSetCase {
    const char* name = "";
    const char* dataType = "";
    bool lengthAdjustment = false;
    const char* characterSet = "";
    bool makeVarying = false;
    const char* expected = "";
};

TEST_F(TargetTextsTest, DataTypesAreWidenedForTheCharacterSet) {
    const CharacterSetCase cases[] = {
        {"Utf8Tripled", "VARCHAR(10)", false, "utf8", false, "VARCHAR(30)"},
        {"AdjustedOnly", "VARCHAR(10)", true, "LATIN", false, "VARCHAR(13)"},
        {"AdjustedThenDoubled", "varchar(10)", true, "UTF16", false, "VARCHAR(26)"},
        {"CharMadeVarying", "CHAR(4)", false, "UTF16", true, "VARCHAR(8)"},
        {"CharKept", "char(4) ", false, "UTF8", false, "CHAR(12)"},
        {"DateAnsi", "date", false, "", false, "ANSIDATE"},
        {"DateAnsiWithUtf8", "Date", false, "UTF8", false, "ANSIDATE"},
        {"DecimalUnchanged", "DECIMAL(10,2)", false, "UTF8", false, "DECIMAL(10,2)"},
        {"NoCharacterSet", "VARCHAR(10)", false, "LATIN", true, "VARCHAR(10)"},
        // Anything after the length is dropped.
        {"TailDropped", "VARCHAR(10) CHARACTER SET UNICODE", false, "UTF8", false, "VARCHAR(30)"},
        {"IdentityRemoved", "INTEGER GENERATED ALWAYS AS IDENTITY", false, "UTF8", false, "INTEGER"},
        // A length that cannot be read or widened leaves the type alone.
        {"NoClosingParenthesis", "VARCHAR(10", false, "UTF8", false, "VARCHAR(10"},
        {"NotANumber", "VARCHAR(MAX)", false, "UTF8", false, "VARCHAR(MAX)"},
        {"TooLong", "VARCHAR(99999999999)", false, "UTF16", false, "VARCHAR(99999999999)"},
    };
    for (const CharacterSetCase& c : cases) {
        EXPECT_EQ(std::string(operations.AdjustDataTypeForCharacterSet(c.dataType, c.lengthAdjustment, c.characterSet,
                                                                        c.makeVarying)),
                  c.expected)
            << c.name;
    }
}

}  // namespace
