// User-defined object types with their options, type icons and type names on real repositories.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryKeyRanges.h"
#include "TestRepository.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

namespace {

using VxlTest::DirectConnection;
using enum Orlevant::ObjectType;

int ObjectTypesTypeNumber(Orlevant::ObjectType type) { return static_cast<int>(type); }
// Rows may hold keys that are no type: the last name slot, and numbers outside the slots.
const int kSlotWithoutType = LastNamedObjectType;
const int kBeyondTheSlots = LastNamedObjectType + 1;

constexpr VxlTest::KeyRange kObjectTypesKeys = VxlTest::RepositoryKeys("ObjectTypesTest");

class ObjectTypesTest : public ::testing::TestWithParam<VxlTest::TestDataSource> {
protected:
    void SetUp() override {
        VxlTest::UseTestRepository(GetParam());
        db = std::make_unique<DirectConnection>(GetParam(), kObjectTypesKeys);
        Cleanup();
        for (int type = ObjectTypesTypeNumber(Link); type <= LastNamedObjectType; ++type) {
            savedNames[type] = GetObjectTypeUserName(type);
        }
    }
    void TearDown() override {
        Cleanup();
        for (const auto& [type, name] : savedNames) {
            SetObjectTypeUserName(type, name);
        }
        MetaDatabaseType = savedDatabaseType;
    }
    void Cleanup() {
        db->Execute("DELETE FROM vx_obj_type WHERE ot_type_key BETWEEN 30 AND 34 OR ot_type_key BETWEEN @1 AND @99 "
                    "OR ot_type_key = -8");
    }

    // Adds a user-defined type with its two option texts (nullptr for NULL).
    void AddUserType(int key, const char* options, const char* indexOptions, const char* position = "NULL") {
        db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_position, ot_options, ot_index_options) "
                    "VALUES (" + std::to_string(key) + ", 'U', " + position + ", " + Literal(options) + ", " +
                    Literal(indexOptions) + ")");
    }
    void AddBuiltInType(int key, const char* options, const char* description = "") {
        db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_options, ot_description) VALUES (" +
                    std::to_string(key) + ", 'S', " + Literal(options) + ", " + Literal(description) + ")");
    }
    static std::string Literal(const char* text) {
        return text == nullptr ? "NULL" : "'" + std::string(text) + "'";
    }
    std::string Options(int key) {
        return db->Scalar("SELECT ot_options FROM vx_obj_type WHERE ot_type_key = " + std::to_string(key))
            .value_or("<NULL>");
    }

    std::map<int, structVxlObjectType> CustomTypes() {
        std::vector<structVxlObjectType> types;
        EXPECT_TRUE(meta.GetCustomObjectTypes(types)) << meta.lastError.str();
        std::map<int, structVxlObjectType> byKey;
        for (structVxlObjectType& type : types) {
            if (type.typeKey >= kObjectTypesKeys.Key(1) && type.typeKey <= kObjectTypesKeys.Key(99)) {
                byKey.emplace(type.typeKey, type);
            }
        }
        return byKey;
    }
    std::map<int, std::string> Icons() {
        std::vector<structVxlObjectTypeIcon> icons;
        EXPECT_TRUE(meta.GetObjectTypeIcons(icons)) << meta.lastError.str();
        std::map<int, std::string> byKey;
        for (const auto& icon : icons) {
            if (icon.typeKey >= ObjectTypesTypeNumber(Link)) {
                byKey[icon.typeKey] = icon.iconFileName.str();
            }
        }
        return byKey;
    }

    std::unique_ptr<DirectConnection> db;
    CVxlMetaCom meta;
    std::map<int, CString> savedNames;
    const int savedDatabaseType = MetaDatabaseType;
};

// What one option text gives; absent values are std::nullopt.
struct OptionCase {
    const char* name;
    const char* options;
    const char* indexOptions;
    std::optional<int> color = {}, textColor = {}, targetKey = {}, targetSet = {}, apiType = {};
    std::optional<std::string> subType = {};
    std::optional<bool> autoAddKey = {};
    std::optional<std::string> autoAddType = {}, autoAddTransform = {};
    std::optional<bool> foreignKeyIndexWanted = {};
    std::optional<std::string> foreignKeyIndexType = {};
};

std::optional<std::string> Text(const std::optional<CString>& value) {
    return value ? std::optional<std::string>(value->str()) : std::nullopt;
}

::testing::AssertionResult Parsed(const OptionCase& c, const structVxlObjectType& type) {
    ::testing::AssertionResult result = ::testing::AssertionFailure() << c.name << ":";
    bool same = true;
    auto check = [&](const char* what, const auto& expected, const auto& actual) {
        if (expected != actual) {
            same = false;
            result << " " << what << " differs;";
        }
    };
    check("colour", c.color, type.objectColor);
    check("text colour", c.textColor, type.objectTextColor);
    check("target key", c.targetKey, type.targetKey);
    check("target set", c.targetSet, type.targetSet);
    check("API type", c.apiType, type.apiType);
    check("sub type", c.subType, Text(type.subType));
    check("auto-add key", c.autoAddKey, type.autoAddKey);
    check("auto-add type", c.autoAddType, Text(type.autoAddKeyType));
    check("auto-add transformation", c.autoAddTransform, Text(type.autoAddKeyTransformation));
    check("foreign-key index wanted", c.foreignKeyIndexWanted, type.foreignKeyIndexWanted);
    check("foreign-key index type", c.foreignKeyIndexType, Text(type.foreignKeyIndexType));
    return same ? ::testing::AssertionSuccess() : result;
}

const std::nullopt_t none = std::nullopt;

const OptionCase kOptionCases[] = {
    {"colour and sub type", "  OBJCOLOR=255;OBJSUBTYPE=Hub;  ", "", 255, none, none, none, none, "Hub"},
    {"colour without its ';'", "OBJCOLOR=255", "", none},
    {"text colour and targets", "OBJCOLORTXT=65280;OBJTGTKEY=12;OBJTGTSET=3;", nullptr, none, 65280, 12, 3},
    {"auto-add key off reads no type", "AUTOADDKEY=N;AUTOADDTYPE=05;abcde;", "", none, none, none, none, none,
     none, false},
    {"auto-add key on", "AUTOADDKEY=Y;AUTOADDTYPE=05;abcde;AUTOADDTRANSFORM=003;x+1;", "", none, none, none, none,
     none, none, true, "abcde", "x+1"},
    {"auto-add settings without the key", "AUTOADDTYPE=05;abcde;", "", none},
    {"index tokens in the wrong text", "TDATAPITYPE=3;FOREIGNKEYINDEXTYPE=BITMAP;", "", none},
    {"a later index kind wins", "", "TDATAPITYPE=7;FOREIGNKEYINDEXTYPE=(None);FOREIGNKEYINDEXTYPE=BITMAP;", none,
     none, none, none, 7, none, none, none, none, false, "BITMAP"},
    {"covering column store", nullptr, "FOREIGNKEYINDEXTYPE=COVERING ColumnStore Index;", none, none, none, none,
     none, none, none, none, none, none, "COVERING ColumnStore Index"},
    // An icon file name is one value, whatever it holds.
    {"option syntax inside the icon file name", "IconFileName~=19;x;AUTOADDKEY=N;.ico;", "", none},
    {"a target key and colour inside the icon file name", "IconFileName~=25;x;OBJTGTKEY=9;OBJCOLOR=3;;", "", none},
    {"the entry after the icon file name counts", "IconFileName~=19;x;AUTOADDKEY=N;.ico;AUTOADDKEY=Y;", "", none,
     none, none, none, none, none, true},
    {"a transformation holding a type", "AUTOADDKEY=Y;AUTOADDTRANSFORM=018;AUTOADDTYPE=02;ab;;", "", none, none,
     none, none, none, none, true, none, "AUTOADDTYPE=02;ab;"},
};

TEST_P(ObjectTypesTest, CustomTypesWithTheirOptions) {
    int key = kObjectTypesKeys.Key(1);
    for (const OptionCase& c : kOptionCases) {
        const int typeKey = key++;
        AddUserType(typeKey, c.options, c.indexOptions, std::to_string(typeKey).c_str());
    }
    const std::map<int, structVxlObjectType> types = CustomTypes();
    ASSERT_EQ(types.size(), std::size(kOptionCases));
    key = kObjectTypesKeys.Key(1);
    for (const OptionCase& c : kOptionCases) {
        EXPECT_TRUE(Parsed(c, types.at(key++)));
    }
    EXPECT_EQ(types.at(kObjectTypesKeys.Key(1)).options, "OBJCOLOR=255;OBJSUBTYPE=Hub;");
}

TEST_P(ObjectTypesTest, CustomTypeColumnsInPositionOrder) {
    db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_short_code, ot_description, ot_tablespace, "
                "ot_index_tablespace, ot_pre_fix, ot_post_fix, ot_position, ot_end_user_visible) VALUES "
                "(@11, 'U', 'H', 'Hubs  ', 'ts_h ', 'ix_h ', 'hub_ ', '_h  ', 2, 'y'), "
                "(@12, 'U', 'L', 'Links', NULL, NULL, NULL, NULL, 1, 'N'), "
                "(@13, 'U', 'S', 'Sats', NULL, NULL, NULL, NULL, NULL, NULL)");
    AddBuiltInType(ObjectTypesTypeNumber(Custom1), "OBJCOLOR=1;");
    std::vector<structVxlObjectType> types;
    ASSERT_TRUE(meta.GetCustomObjectTypes(types)) << meta.lastError.str();
    std::vector<int> keys;
    for (const auto& type : types) {
        if (type.typeKey == kObjectTypesKeys.Key(11) || type.typeKey == kObjectTypesKeys.Key(12)) {
            keys.push_back(type.typeKey);
        }
        EXPECT_NE(type.typeKey, ObjectTypesTypeNumber(Custom1)) << "a built-in type is listed";
    }
    // Where a NULL position sorts is the database's choice; 1 comes before 2.
    EXPECT_EQ(keys, (std::vector<int>{kObjectTypesKeys.Key(12), kObjectTypesKeys.Key(11)}));
    const std::map<int, structVxlObjectType> byKey = CustomTypes();
    const structVxlObjectType& hub = byKey.at(kObjectTypesKeys.Key(11));
    EXPECT_EQ(hub.shortCode, "H");
    EXPECT_EQ(hub.description, "Hubs");
    EXPECT_EQ(hub.tablespace, "ts_h");
    EXPECT_EQ(hub.indexTablespace, "ix_h");
    EXPECT_EQ(hub.prefix, "hub_");
    EXPECT_EQ(hub.postfix, "_h");
    EXPECT_EQ(hub.position, 2);
    EXPECT_TRUE(hub.endUserVisible);
    EXPECT_FALSE(byKey.at(kObjectTypesKeys.Key(12)).endUserVisible);
    EXPECT_EQ(byKey.at(kObjectTypesKeys.Key(13)).position, 9999);
    EXPECT_TRUE(byKey.at(kObjectTypesKeys.Key(13)).options.IsEmpty());
}

TEST_P(ObjectTypesTest, RegularForeignKeyIndexIsNamedForTheRepository) {
    AddUserType(kObjectTypesKeys.Key(21), "", "FOREIGNKEYINDEXTYPE=BTREE;");
    AddUserType(kObjectTypesKeys.Key(22), "", "FOREIGNKEYINDEXTYPE=(Regular);");
    MetaDatabaseType = DbSqlServer;
    const std::map<int, structVxlObjectType> types = CustomTypes();
    EXPECT_EQ(Text(types.at(kObjectTypesKeys.Key(21)).foreignKeyIndexType), "Nonclustered Index");
    EXPECT_EQ(Text(types.at(kObjectTypesKeys.Key(22)).foreignKeyIndexType), "Nonclustered Index");
    EXPECT_FALSE(types.at(kObjectTypesKeys.Key(21)).foreignKeyIndexWanted);
}

TEST_P(ObjectTypesTest, FailingReadsEndWithFalse) {
    db->Execute("ALTER TABLE vx_obj_type RENAME TO vx_obj_type_away");
    std::vector<structVxlObjectType> types(1);
    std::vector<structVxlObjectTypeIcon> icons(1);
    const bool custom = meta.GetCustomObjectTypes(types);
    const CString customError = meta.lastError;
    const bool iconsRead = meta.GetObjectTypeIcons(icons);
    const CString iconError = meta.lastError;
    const bool names = meta.GetObjectTypeList();
    const CString namesError = meta.lastError;
    const bool written = meta.UpdateObjectTypeIcon({{ObjectTypesTypeNumber(Custom1), "x.ico"}});
    const CString writeError = meta.lastError;
    db->Execute("ALTER TABLE vx_obj_type_away RENAME TO vx_obj_type");
    EXPECT_FALSE(custom);
    EXPECT_TRUE(types.empty());
    EXPECT_EQ(customError.Left(41), "Attempt to fetch Object types has failed!");
    EXPECT_FALSE(iconsRead);
    EXPECT_EQ(icons.size(), 1u);
    EXPECT_EQ(iconError.Left(38), "Unable to select the Object Type Icons");
    EXPECT_FALSE(names);
    EXPECT_EQ(namesError, "Attempt to find vx_obj_types has failed!\n");
    EXPECT_FALSE(written);
    EXPECT_EQ(writeError.Left(38), "Unable to update the Object Type Icons");
    EXPECT_EQ(meta.typeNamesLoadTick, 0u);
}

TEST_P(ObjectTypesTest, IconsOfTheBuiltInTypes) {
    AddBuiltInType(ObjectTypesTypeNumber(Link), "OBJCOLOR=1;IconFileName~=8;hub.icon;X;");
    AddBuiltInType(ObjectTypesTypeNumber(Custom1), nullptr);
    AddBuiltInType(ObjectTypesTypeNumber(Custom2), "OBJCOLOR=1;");
    AddBuiltInType(kSlotWithoutType, "IconFileName~=0;;");
    AddBuiltInType(kBeyondTheSlots, "IconFileName~=5;a.ico;");
    EXPECT_EQ(Icons(), (std::map<int, std::string>{{ObjectTypesTypeNumber(Link), "hub.icon"},
                                                   {ObjectTypesTypeNumber(Custom2), ""},
                                                   {kSlotWithoutType, ""}}));
}

TEST_P(ObjectTypesTest, IconWriteBack) {
    AddBuiltInType(ObjectTypesTypeNumber(Link), "OBJCOLOR=1;IconFileName~=8;hub.icon;X;");
    AddBuiltInType(ObjectTypesTypeNumber(Custom1), nullptr);
    AddBuiltInType(ObjectTypesTypeNumber(Custom2), "");
    AddBuiltInType(kSlotWithoutType, "A;IconFileName~=5;a.ico;B;");
    ASSERT_TRUE(meta.UpdateObjectTypeIcon({})) << meta.lastError.str();
    ASSERT_TRUE(meta.UpdateObjectTypeIcon({{ObjectTypesTypeNumber(Link), "new's icon.png"},
                                           {ObjectTypesTypeNumber(Custom1), "x.ico"},
                                           {ObjectTypesTypeNumber(Custom2), "b.ico"},
                                           {kSlotWithoutType, ""}}))
        << meta.lastError.str();
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Link)), "OBJCOLOR=1;IconFileName~=14;new's icon.png;X;");
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Custom1)), "<NULL>");
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Custom2)), "IconFileName~=5;b.ico;");
    EXPECT_EQ(Options(kSlotWithoutType), "A;B;");
    EXPECT_EQ(Icons(), (std::map<int, std::string>{{ObjectTypesTypeNumber(Link), "new's icon.png"},
                                                   {ObjectTypesTypeNumber(Custom2), "b.ico"},
                                                   {kSlotWithoutType, ""}}));

    // A type without a row stops the list; what came before stays written.
    EXPECT_FALSE(meta.UpdateObjectTypeIcon(
        {{kSlotWithoutType, "c.ico"}, {kObjectTypesKeys.Key(99), "d.ico"}, {ObjectTypesTypeNumber(Custom2), "e.ico"}}));
    EXPECT_EQ(meta.lastError, "No options found for object type");
    EXPECT_EQ(Options(kSlotWithoutType), "A;B;IconFileName~=5;c.ico;");
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Custom2)), "IconFileName~=5;b.ico;");
}

TEST_P(ObjectTypesTest, OptionsLongerThanCanBeReadAreNeverCut) {
    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        GTEST_SKIP() << "PostgreSQL stores no option text longer than its readers take";
    }
    const std::string longOptions = "IconFileName~=5;a.ico;" + std::string(8100, 'x') + ";";
    AddBuiltInType(ObjectTypesTypeNumber(Link), "");
    AddBuiltInType(ObjectTypesTypeNumber(Custom1), longOptions.c_str());
    EXPECT_FALSE(meta.UpdateObjectTypeIcon(
        {{ObjectTypesTypeNumber(Link), "first.ico"}, {ObjectTypesTypeNumber(Custom1), "b.ico"}}));
    EXPECT_NE(meta.lastError.Find("longer than"), -1) << meta.lastError.str();
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Custom1)), longOptions);
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Link)), "IconFileName~=9;first.ico;");
}

// Options that a reader could only take cut are neither written nor read in part.
TEST_P(ObjectTypesTest, IconsAreNeverReadFromCutOptions) {
    AddBuiltInType(ObjectTypesTypeNumber(Link), "OBJCOLOR=1;");
    const CString longName(std::string(7990, 'n').c_str());
    EXPECT_FALSE(meta.UpdateObjectTypeIcon({{ObjectTypesTypeNumber(Link), longName}}));
    EXPECT_EQ(meta.lastError.str(),
              "The option text of object type " + std::to_string(ObjectTypesTypeNumber(Link)) +
                  " is longer than 8000 characters; nothing was written.");
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Link)), "OBJCOLOR=1;");

    if (GetParam().database == VxlTest::TestDatabase::PostgreSql) {
        return;  // it stores no option text longer than the readers take
    }
    // What another program stored longer than the readers take.
    const std::string longOptions = "OBJCOLOR=1;IconFileName~=8100;" + std::string(8100, 'i') + ";";
    db->Execute("UPDATE vx_obj_type SET ot_options = '" + longOptions + "' WHERE ot_type_key = " +
                std::to_string(ObjectTypesTypeNumber(Link)));
    std::vector<structVxlObjectTypeIcon> icons;
    EXPECT_FALSE(meta.GetObjectTypeIcons(icons));
    EXPECT_EQ(meta.lastError.str(), "The option text of object type " + std::to_string(ObjectTypesTypeNumber(Link)) +
                                        " is too long; maximum allowed length is 8000.");
}

// An icon file name read and written by its entry's framing, never found inside another value.
TEST_P(ObjectTypesTest, IconEntriesAreFoundByTheirFraming) {
    AddBuiltInType(ObjectTypesTypeNumber(Link), "AUTOADDTRANSFORM=020;IconFileName~=3;abc;;");
    EXPECT_EQ(Icons(), (std::map<int, std::string>{{ObjectTypesTypeNumber(Link), ""}}));
    ASSERT_TRUE(meta.UpdateObjectTypeIcon({{ObjectTypesTypeNumber(Link), "x;AUTOADDKEY=N;.ico"}}))
        << meta.lastError.str();
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Link)),
              "AUTOADDTRANSFORM=020;IconFileName~=3;abc;;IconFileName~=19;x;AUTOADDKEY=N;.ico;");
    EXPECT_EQ(Icons(), (std::map<int, std::string>{{ObjectTypesTypeNumber(Link), "x;AUTOADDKEY=N;.ico"}}));
    ASSERT_TRUE(meta.UpdateObjectTypeIcon({{ObjectTypesTypeNumber(Link), ""}})) << meta.lastError.str();
    EXPECT_EQ(Options(ObjectTypesTypeNumber(Link)), "AUTOADDTRANSFORM=020;IconFileName~=3;abc;;");
}

TEST_P(ObjectTypesTest, TypeNamesRefreshFromTheDescriptions) {
    AddBuiltInType(ObjectTypesTypeNumber(Link), nullptr, "Satellite of love");
    AddBuiltInType(ObjectTypesTypeNumber(Custom1), nullptr, "");
    AddBuiltInType(kBeyondTheSlots, nullptr, "Beyond");
    AddBuiltInType(-8, nullptr, "Negative");
    SetObjectTypeUserName(ObjectTypesTypeNumber(Custom2), "Kept");
    ASSERT_TRUE(meta.GetObjectTypeList()) << meta.lastError.str();
    EXPECT_EQ(GetObjectTypeUserName(ObjectTypesTypeNumber(Link)), "Satellite of love");
    EXPECT_EQ(GetObjectTypeName(ObjectTypesTypeNumber(Link)), "Satellite of love");
    EXPECT_EQ(GetObjectTypeUserName(ObjectTypesTypeNumber(Custom1)), "");
    EXPECT_EQ(GetObjectTypeUserName(ObjectTypesTypeNumber(Custom2)), "Kept");
    EXPECT_EQ(GetObjectTypeName(kBeyondTheSlots), "34");
    EXPECT_EQ(ObjectTypeFromUserName("Beyond"), -1);
    EXPECT_EQ(ObjectTypeFromUserName("Negative"), -1);
    EXPECT_NE(meta.typeNamesLoadTick, 0u);
}

INSTANTIATE_TEST_SUITE_P(Databases, ObjectTypesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
