// UI configurations found, listed, read and inserted on real repositories; texts with undoubled quotes refused.
#include <gtest/gtest.h>

#include <cpprest/json.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/VxlUiConfig.h"

namespace {

constexpr VxlTest::KeyRange kUiConfigLookupsKeys = VxlTest::RepositoryKeys("UiConfigLookupsTest");

constexpr int kUiConfigLookupsConnection = kUiConfigLookupsKeys.Key(61);
constexpr int kBareConnection = kUiConfigLookupsKeys.Key(62);

class UiConfigLookupsTest : public VxlTest::RepositorySuite {
protected:
    UiConfigLookupsTest() : RepositorySuite(kUiConfigLookupsKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_ui_config (uc_key, uc_name, uc_type, uc_description, uc_config_json) VALUES "
                    "(@51, 'Example Conn', 'ConnectionProperties', 'desc', '{\"a\":1}'), "
                    "(@52, 'Load Cfg', 'LoadTableProperties', NULL, NULL)");
        db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_wizard_set_key) VALUES "
                    "(@61, 'H4 Source', 5), (@62, 'H4 Bare', 5)");
        // The third key names the first configuration again: it is listed once.
        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_val_2, ta_val_3) VALUES "
                    "(@61, 'N', @51, @52, @51)");
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name) VALUES (@71, 'Browse Script')");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_ui_config WHERE uc_key IN (@51, @52) OR uc_name LIKE 'H4 %'");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key IN (@61, @62)");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key IN (@61, @62)");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key = @71");
    }
    std::string Value(const std::string& sql) { return db->Scalar(sql).value_or("<NULL>"); }
    std::string InsertedCount() { return Value("SELECT COUNT(*) FROM vx_ui_config WHERE uc_name LIKE 'H4 %'"); }

    CVxlMetaCom meta;
};

TEST_P(UiConfigLookupsTest, LookupsByNameIgnoreCaseAndByKey) {
    EXPECT_EQ(meta.GetUiConfigKey("example conn"), kUiConfigLookupsKeys.Key(51));
    EXPECT_EQ(meta.GetUiConfigKey("EXAMPLE CONN"), kUiConfigLookupsKeys.Key(51));
    EXPECT_EQ(meta.GetUiConfigKey("nobody"), -1);
    EXPECT_EQ(meta.GetUiConfigName(kUiConfigLookupsKeys.Key(52)), "Load Cfg");
    EXPECT_EQ(meta.GetUiConfigName(kUiConfigLookupsKeys.Key(99)), "");
    EXPECT_TRUE(meta.UiConfigExists("load CFG"));
    EXPECT_FALSE(meta.UiConfigExists("nobody"));
    int scriptKey = 0;
    EXPECT_TRUE(meta.GetScriptKeyByName("BROWSE script", scriptKey));
    EXPECT_EQ(scriptKey, kUiConfigLookupsKeys.Key(71));
    EXPECT_FALSE(meta.GetScriptKeyByName("no script", scriptKey));
    EXPECT_EQ(meta.FindUiConfig("vx_dbc_connect", "dc_name", "dc_obj_key", "h4 bare", "dc_wizard_set_key", 5),
              kBareConnection);
    EXPECT_EQ(meta.FindUiConfig("vx_dbc_connect", "dc_name", "dc_obj_key", "h4 bare", "dc_wizard_set_key", 6), -1);
}

TEST_P(UiConfigLookupsTest, ConnectionConfigurationsAreListedOnce) {
    EXPECT_EQ(meta.GetConnectionUiConfigKey(kUiConfigLookupsConnection), kUiConfigLookupsKeys.Key(51));
    EXPECT_EQ(meta.GetConnectionUiConfigKey(kBareConnection), -1);
    std::vector<CString> names{"kept"};
    EXPECT_TRUE(meta.GetConnectionUiConfigNames(kUiConfigLookupsConnection, names)) << meta.lastError.str();
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<CString>{"kept", "Example Conn", "Load Cfg"}));
    std::vector<CString> unchanged{"kept"};
    EXPECT_FALSE(meta.GetConnectionUiConfigNames(kBareConnection, unchanged));
    EXPECT_EQ(unchanged, std::vector<CString>{"kept"});
}

TEST_P(UiConfigLookupsTest, DocumentIsReadByItsExactName) {
    db->Execute("INSERT INTO vx_ui_config (uc_key, uc_name, uc_config_json) VALUES (@53, 'H4 Long', '" +
                std::string(40000, 'x') + "')");
    const struct {
        const char* name;
        const char* configName;
        bool found;
        const char* text;  // afterwards
        const char* error;
    } cases[] = {
        {"exact name", "Example Conn", true, "{\"a\":1}", nullptr},
        {"other letter case", "example conn", false, "before", "The specified ui config could not be found."},
        {"NULL document reads empty", "Load Cfg", true, "", nullptr},
        {"no name", "", false, "before", "No Config Name Provided for call to Get Config Info"},
        {"over-long document is refused, not cut", "H4 Long", false, "before", nullptr},
    };
    for (const auto& c : cases) {
        structVxlUiConfig config;
        config.name = c.configName;
        config.configText = "before";
        EXPECT_EQ(meta.GetConfigInfo(config), c.found) << c.name;
        EXPECT_EQ(config.configText, c.text) << c.name;
        if (c.error != nullptr) {
            EXPECT_EQ(meta.lastError, c.error) << c.name;
        } else if (!c.found) {
            EXPECT_FALSE(meta.lastError.IsEmpty()) << c.name;
        }
    }
    // A document that fills the buffer is read whole.
    const std::string filling(31999, 'y');
    db->Execute("UPDATE vx_ui_config SET uc_config_json = '" + filling + "' WHERE uc_key = @53");
    structVxlUiConfig config;
    config.name = "H4 Long";
    ASSERT_TRUE(meta.GetConfigInfo(config)) << meta.lastError.str();
    EXPECT_EQ(config.configText.str(), filling);
}

TEST_P(UiConfigLookupsTest, InsertedExamplesReadBackAsValidJson) {
    ASSERT_TRUE(meta.InsertUiConfig("H4 O''Neil Conn", "ConnectionProperties", "it''s the example",
                                    meta.GetExampleConnectionConfig()));
    ASSERT_TRUE(meta.InsertUiConfig("H4 Column", "ColumnProperties", "", meta.GetExampleColumnConfig()));
    EXPECT_EQ(Value("SELECT uc_description FROM vx_ui_config WHERE uc_name = 'H4 O''Neil Conn'"), "it's the example");
    EXPECT_EQ(Value("SELECT COUNT(DISTINCT uc_key) FROM vx_ui_config WHERE uc_name LIKE 'H4 %'"), "2");
    EXPECT_GT(meta.GetUiConfigKey("h4 o''neil conn"), 0);
    structVxlUiConfig config;
    config.name = "H4 O''Neil Conn";
    ASSERT_TRUE(meta.GetConfigInfo(config)) << meta.lastError.str();
    const web::json::value document = web::json::value::parse(config.configText.str());
    EXPECT_EQ(document.at("uiConfigFields").as_array().at(0).at("description").as_string(),
              "For token replacement in script's use:\r\n$VXL_SRCCFG_simpleTextBox$");
}

// The caller doubles its quotes; the column holds each once, and so the limit counts
// it once: a name of the longest kind with a quote in it is stored whole.
TEST_P(UiConfigLookupsTest, LongestNameWithAQuoteIsStored) {
    const std::string name = "H4 " + std::string(StoredText::UiConfigName.width - 4, 'q') + "'";
    CString doubled = name.c_str();
    doubled.Replace("'", "''");
    ASSERT_TRUE(meta.InsertUiConfig(doubled, "ColumnProperties", "d", "{}")) << meta.lastError.str();
    EXPECT_EQ(Value("SELECT uc_name FROM vx_ui_config WHERE uc_name LIKE 'H4 q%'"), name);
    EXPECT_EQ(meta.GetUiConfigName(meta.GetUiConfigKey(doubled)), name.c_str());
    // One more character is one too many.
    EXPECT_FALSE(meta.InsertUiConfig("H4 x" + doubled.Mid(3), "ColumnProperties", "d", "{}"));
    EXPECT_NE(meta.lastError.Find("UI config name is longer than"), -1) << meta.lastError.str();
}

TEST_P(UiConfigLookupsTest, TextsWithUndoubledQuotesAreRefused) {
    const CString json = meta.GetExampleColumnConfig();
    const struct {
        const char* name;
        std::function<bool(CVxlMetaCom&)> refused;
    } cases[] = {
        {"insert: name", [&](CVxlMetaCom& m) { return !m.InsertUiConfig("H4 O'Neil", "t", "d", json); }},
        {"insert: type", [&](CVxlMetaCom& m) { return !m.InsertUiConfig("H4 a", "t'", "d", json); }},
        {"insert: description",
         [&](CVxlMetaCom& m) { return !m.InsertUiConfig("H4 b", "t", "d'','H4 c','x','y')--", json); }},
        {"insert: document", [&](CVxlMetaCom& m) { return !m.InsertUiConfig("H4 d", "t", "d", "{\"k\":\"'''\"}"); }},
        {"key by name", [](CVxlMetaCom& m) { return m.GetUiConfigKey("x') OR 1=1 OR UPPER('x") == -1; }},
        {"exists", [](CVxlMetaCom& m) { return !m.UiConfigExists("x') OR 1=1 OR UPPER('x"); }},
        {"script key", [](CVxlMetaCom& m) {
             int key = 0;
             return !m.GetScriptKeyByName("x') OR 1=1 OR UPPER('x", key);
         }},
        {"find: name", [](CVxlMetaCom& m) {
             return m.FindUiConfig("vx_ui_config", "uc_name", "uc_key", "x') OR 1=1 OR UPPER('x", "uc_key",
                                   kUiConfigLookupsKeys.Key(51)) == -1;
         }},
        {"find: table", [](CVxlMetaCom& m) {
             return m.FindUiConfig("vx_ui_config WHERE 1=1 --", "uc_name", "uc_key", "a", "uc_key", 1) == -1;
         }},
        {"find: column", [](CVxlMetaCom& m) {
             return m.FindUiConfig("vx_ui_config", "uc_name", "uc_key, uc_config_json", "a", "uc_key", 1) == -1;
         }},
        {"document by name", [](CVxlMetaCom& m) {
             structVxlUiConfig config;
             config.name = "x' OR 'a'='a";
             return !m.GetConfigInfo(config);
         }},
    };
    for (const auto& c : cases) {
        meta.lastError.Empty();
        EXPECT_TRUE(c.refused(meta)) << c.name;
        EXPECT_FALSE(meta.lastError.IsEmpty()) << c.name;
    }
    EXPECT_EQ(InsertedCount(), "0");
}

TEST_P(UiConfigLookupsTest, LookupsThatFindNothingLeaveThePoolServing) {
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(meta.GetUiConfigKey("nobody"), -1) << i;
    }
    EXPECT_EQ(meta.GetUiConfigName(kUiConfigLookupsKeys.Key(51)), "Example Conn");
}

INSTANTIATE_TEST_SUITE_P(Databases, UiConfigLookupsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
