// Global initialisation and the identifier helpers.
#include "_COMMON/MetaGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

}  // namespace

TEST(MetaGlobalsTest, InitializeStoresSettingsAndExportsEnvironment) {
    InitializeMetaGlobals("RepoDsn", "repo_user", "pw", "dbo", " dbo.", "repo_user", DbTeradata, 1);
    EXPECT_EQ(MetaDatabaseType, DbTeradata);
    EXPECT_EQ(MetaDsnArchitecture, 1);
    EXPECT_EQ(MetaSchema, " dbo.");
    EXPECT_EQ(MetaDatabase, "dbo");
    EXPECT_EQ(MetaIdentifierUser, "repo_user");
    EXPECT_EQ(MetaTerminator, ";");
    EXPECT_EQ(ObjectTypeNames.GetSize(), 34);
    EXPECT_EQ(ObjectTypeNames.GetAt(static_cast<int>(Orlevant::ObjectType::Group)), "Group");
    EXPECT_EQ(ObjectTypeNames.GetAt(static_cast<int>(Orlevant::ObjectType::Procedure)), "Procedure");
    EXPECT_EQ(ObjectTypeNames.GetAt(static_cast<int>(Orlevant::ObjectType::Custom2)), "CUSTOM 2");
    // Slots 0 and 33 hold no type.
    EXPECT_EQ(ObjectTypeNames.GetAt(0), "");
    EXPECT_EQ(ObjectTypeNames.GetAt(33), "");
    for (int slot = 0; slot < 34; ++slot) {
        EXPECT_EQ(ObjectTypeUserNames.GetAt(slot), "Unused");
    }
    EXPECT_EQ(Env("ZARN_META_USER"), "repo_user");
    EXPECT_EQ(Env("ZARN_META_PWD"), "pw");
    EXPECT_EQ(Env("ZARN_META_DSN"), "RepoDsn");
    EXPECT_EQ(Env("ZARN_META_SCHEMA"), " dbo.");
    EXPECT_EQ(Env("ZARN_META_DB"), "dbo");
    EXPECT_EQ(Env("ZARN_META_DSN_ARCH"), "64");
}

TEST(MetaGlobalsTest, TerminatorIsEmptyOnlyForOracle) {
    // 99 and -1 are no database type.
    const int types[] = {DbLocal, DbOther, DbSqlServer, DbDb2, DbTeradata, DbNetezza, DbCustom, 99, -1};
    for (int type : types) {
        EXPECT_EQ(TerminatorForDatabaseType(type), ";") << type;
    }
    EXPECT_EQ(TerminatorForDatabaseType(DbOracle), "");
    InitializeMetaGlobals("d", "u", "p", "db", "db.", "u", DbOracle, 0);
    EXPECT_EQ(MetaTerminator, "");
    EXPECT_EQ(Env("ZARN_META_DSN_ARCH"), "32");
}

TEST(MetaGlobalsTest, InvalidArchitectureFailsAfterTheSettings) {
    try {
        InitializeMetaGlobals("dsn-x", "u", "p", "db", "db.", "u", DbSqlServer, 7);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Invalid architecture enum");
    }
    EXPECT_EQ(MetaDsn, "dsn-x");
    EXPECT_EQ(Env("ZARN_META_DB"), "db");
}

TEST(MetaGlobalsTest, BarredIdentifierCharacters) {
    ResetBarredIdentifierCharacters();
    EXPECT_EQ(std::strlen(BarredIdentifierCharacters), 190u);
    EXPECT_TRUE(IsPlainIdentifier("Abc_09#$"));
    for (const char* text : {"", "a b", "a-b", "a.b", "a{", "caf\xC3\xA9"}) {
        EXPECT_FALSE(IsPlainIdentifier(text)) << text;
    }
    EXPECT_EQ(ReplaceBarredIdentifierCharacters("a b-c.d", true, false), "a b_c_d");
    EXPECT_EQ(ReplaceBarredIdentifierCharacters("a b-c.d", false, false), "a_b_c_d");
    EXPECT_EQ(ReplaceBarredIdentifierCharacters("a b-c.d", false, true), "a_b-c_d");
    EXPECT_TRUE(HasNoEdgeBlanks("a b"));
    EXPECT_FALSE(HasNoEdgeBlanks(""));
    EXPECT_FALSE(HasNoEdgeBlanks(" a"));
    EXPECT_FALSE(HasNoEdgeBlanks("a "));
}
