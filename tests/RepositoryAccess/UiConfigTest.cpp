// Object UI configurations and JSON attribute texts on real repositories.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"

namespace {

constexpr VxlTest::KeyRange kUiConfigKeys = VxlTest::RepositoryKeys("UiConfigTest");

constexpr int kUiConfigObject = kUiConfigKeys.Key(1);
constexpr int kUiConfigColumn = kUiConfigKeys.Key(11);

// A valid JSON object of at least size bytes.
std::string JsonOfSize(size_t size) {
    std::string json = "{\"pad\":\"";
    json.append(size > json.size() + 2 ? size - json.size() - 2 : 0, 'x');
    return json + "\"}";
}

class UiConfigTest : public VxlTest::RepositorySuite {
protected:
    UiConfigTest() : RepositorySuite(kUiConfigKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_ui_config (uc_key, uc_name, uc_type) VALUES "
                    "(@21, 'Conn Form', 'ConnectionProperties'), "
                    "(@22, 'Load Form', 'LoadTableProperties'), (@23, 'Odd Form', 'connectionproperties'), "
                    "(@24, 'Third Form', 'ColumnProperties')");
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name) VALUES (@31, 'prep script')");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_ui_config WHERE uc_key BETWEEN @21 AND @24");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key = @31");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        db->Execute("DELETE FROM vx_object_attributes WHERE oat_obj_key = @1");
        db->Execute("DELETE FROM vx_column_attributes WHERE ca_obj_key = @1");
    }
    // Stores json (NULL when absent) as the object's text of type and its column's ColumnProperties.
    void StoreJson(const char* type, const std::string* json) {
        const std::string value = json ? "'" + *json + "'" : "NULL";
        db->Execute(std::string("INSERT INTO vx_object_attributes VALUES (@1, '") + type + "', " + value + ")");
        db->Execute("INSERT INTO vx_column_attributes VALUES (@1, @11, 'ColumnProperties', " + value + ")");
    }
    std::string Value(const std::string& sql) { return db->Scalar(sql).value_or("<NULL>"); }

    CVxlMetaCom meta;
};

TEST_P(UiConfigTest, JsonReadersHandOnOnlyWholeValidTexts) {
    const std::string valid = "{\"host\":\"db1\",\"port\":5432}";
    const std::string invalid = "{\"host\":";
    const std::string empty;
    const std::string fits = JsonOfSize(31999);
    const std::string tooLong = JsonOfSize(40000);
    const struct {
        const char* name;
        const std::string* stored;  // nullptr: a NULL value
        bool hasRow;
        bool succeeds;
        std::string expected;  // the caller's text afterwards
    } cases[] = {
        {"valid text", &valid, true, true, valid},
        {"no row keeps the caller's text", nullptr, false, true, "before"},
        {"NULL reads as empty", nullptr, true, true, ""},
        {"an empty text reads as empty, like NULL", &empty, true, true, ""},
        {"text filling the buffer", &fits, true, true, fits},
        {"invalid JSON is refused", &invalid, true, false, "before"},
        {"over-long text is refused, not cut", &tooLong, true, false, "before"},
    };
    using Reader = std::function<bool(CString&)>;
    const struct {
        const char* type;
        Reader read;
    } readers[] = {
        {"ConnectionProperties", [&](CString& json) { return meta.GetConnectionProperties(kUiConfigObject, json); }},
        {"LoadTableProperties", [&](CString& json) { return meta.GetLoadTableProperties(kUiConfigObject, json); }},
        {"ColumnProperties",
         [&](CString& json) { return meta.GetColumnProperties(kUiConfigObject, kUiConfigColumn, json); }},
    };
    for (const auto& c : cases) {
        for (const auto& reader : readers) {
            Cleanup();
            if (c.hasRow) {
                StoreJson(reader.type, c.stored);
            }
            CString json("before");
            EXPECT_EQ(reader.read(json), c.succeeds) << c.name << " / " << reader.type;
            EXPECT_EQ(json.str(), c.expected) << c.name << " / " << reader.type;
            if (!c.succeeds) {
                EXPECT_FALSE(meta.lastError.IsEmpty()) << c.name;
            }
        }
    }
}

TEST_P(UiConfigTest, ConfigNamesAreToldApartByTheirExactType) {
    const struct {
        const char* name;
        const char* firstKey;
        const char* secondKey;
        bool succeeds;
        const char* connectionName;
        const char* loadTableName;
    } cases[] = {
        {"both configurations", "@21", "@22", true, "Conn Form", "Load Form"},
        {"either order", "@22", "@21", true, "Conn Form", "Load Form"},
        {"load-table configuration only", "NULL", "@22", false, "", "Load Form"},
        {"type in other letter case fills neither", "@23", "NULL", false, "", ""},
        {"no configurations", "NULL", "NULL", false, "", ""},
    };
    for (const auto& c : cases) {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @1");
        db->Execute(std::string("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_val_2) VALUES "
                                "(@1, 'N', ") + c.firstKey + ", " + c.secondKey + ")");
        CString connectionName, loadTableName;
        EXPECT_EQ(meta.GetObjectUiConfigNames(kUiConfigObject, connectionName, loadTableName), c.succeeds) << c.name;
        EXPECT_EQ(connectionName.str(), c.connectionName) << c.name;
        EXPECT_EQ(loadTableName.str(), c.loadTableName) << c.name;
    }
}

TEST_P(UiConfigTest, NRowWritersInsertAndUpdateTheConfigurationKeys) {
    ASSERT_TRUE(meta.SetObjectUiConfigKeys(kUiConfigObject, kUiConfigKeys.Key(21), kUiConfigKeys.Key(24), false))
        << meta.lastError.str();
    ASSERT_TRUE(meta.SetObjectUiConfigKeys(kUiConfigObject, kUiConfigKeys.Key(21), kUiConfigKeys.Key(22), true))
        << meta.lastError.str();
    ASSERT_TRUE(meta.SetObjectUiConfigKey(kUiConfigObject, kUiConfigKeys.Key(24), true)) << meta.lastError.str();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "1");
    CString connectionName, loadTableName, thirdName;
    EXPECT_TRUE(meta.GetObjectUiConfigNames(kUiConfigObject, connectionName, loadTableName));
    EXPECT_EQ(loadTableName, "Load Form");
    EXPECT_TRUE(meta.GetObjectUiConfigName(kUiConfigObject, thirdName));
    EXPECT_EQ(thirdName, "Third Form");

    // An update without a row changes nothing and succeeds; a fresh name reader then fails.
    ASSERT_TRUE(meta.DeleteObjectUiConfigReferences(kUiConfigObject)) << meta.lastError.str();
    EXPECT_TRUE(meta.SetObjectUiConfigKey(kUiConfigObject, kUiConfigKeys.Key(24), true));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1"), "0");
    CString noName;
    EXPECT_FALSE(meta.GetObjectUiConfigName(kUiConfigObject, noName));
    EXPECT_TRUE(meta.SetObjectUiConfigKey(kUiConfigObject, kUiConfigKeys.Key(24), false));
    EXPECT_TRUE(meta.GetObjectUiConfigName(kUiConfigObject, noName));
    EXPECT_EQ(noName, "Third Form");
}

TEST_P(UiConfigTest, ScriptAssignmentKeepsQuotedTextsAndNeedsItsScript) {
    const CString text("run 'prep' for O'Neil");
    ASSERT_TRUE(meta.SetObjectScriptAttribute(kUiConfigObject, kUiConfigKeys.Key(31), "first", false))
        << meta.lastError.str();
    ASSERT_TRUE(meta.SetObjectScriptAttribute(kUiConfigObject, kUiConfigKeys.Key(31), text, true))
        << meta.lastError.str();
    CString scriptName, stored;
    ASSERT_TRUE(meta.GetObjectScriptAttribute(kUiConfigObject, scriptName, stored)) << meta.lastError.str();
    EXPECT_EQ(scriptName, "prep script");
    EXPECT_EQ(stored, text);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_obj_key = @1 AND ta_type = 'K'"), "1");

    // A text the reader would cut is refused, and the stored one stays.
    // Counted in characters: 4000 two-byte letters fit.
    std::string letters;
    for (int i = 0; i < 4000; ++i) {
        letters += "\xc3\xa9";
    }
    EXPECT_TRUE(meta.SetObjectScriptAttribute(kUiConfigObject, kUiConfigKeys.Key(31), CString(letters), true))
        << meta.lastError.str();
    EXPECT_TRUE(
        meta.SetObjectScriptAttribute(kUiConfigObject, kUiConfigKeys.Key(31), CString(std::string(4000, 'k')), true));
    EXPECT_FALSE(
        meta.SetObjectScriptAttribute(kUiConfigObject, kUiConfigKeys.Key(31), CString(std::string(4001, 'k')), true));
    EXPECT_FALSE(meta.lastError.IsEmpty());
    EXPECT_EQ(Value("SELECT ta_text_1 FROM vx_table_attributes WHERE ta_obj_key = @1"), std::string(4000, 'k'));

    // The script is gone: the inner join reads nothing.
    db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key = @31");
    CString goneName, goneText;
    EXPECT_FALSE(meta.GetObjectScriptAttribute(kUiConfigObject, goneName, goneText));
    EXPECT_TRUE(goneName.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Databases, UiConfigTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
