// The built-in example UI configurations from which the configuration editor creates its examples.
#include "RepositoryAccess/CVxlMetaCom.h"

// Each document is stored as vx_ui_config.uc_config_json holds it: one line, ready to
// stand inside an SQL literal (its single quotes doubled).

CString CVxlMetaCom::GetExampleColumnConfig() {
    // The raw literal pieces join into one string, so the source line breaks never reach the JSON.
    // The field's "name" and the last part of the path in its description are the same word,
    // simpleTextBox; renaming one without the other would leave the example describing a path it
    // does not define.
    return R"({"uiConfigFields":[{)"
           R"("description":"Access in templates with {{ column.uiConfigColumnProperties.simpleTextBox }}",)"
           R"("displayName":"Simple text box","documentation":false,"group":"Example Text Box Fields",)"
           R"("masked":false,"name":"simpleTextBox","order":100,"page":"Source","required":false,)"
           R"("textBoxSettings":{"default":"This is my default","length":256,"multiLineEdit":false},)"
           R"("type":"textBox"}]})";
}

CString CVxlMetaCom::GetExampleConnectionConfig() {
    // In a raw literal \r\n stays as backslash escapes, which JSON needs, since a real line break
    // inside a JSON string would be invalid. The doubled quote in script''s passes the quote check
    // of InsertUiConfig, which stores it as script's. Each listed visibility flag is false.
    return R"({"ConnectionProperties":{"connectionPropertiesType":"Source","orlevantFieldVisibility":{)"
           R"("administratorUserID":false,"administratorUserPassword":false,"databaseID":false,)"
           R"("databaseType":false,"dbServerHomeDirectory":false,"defaultSchemaForBrowsing":false,)"
           R"("extractUserID":false,"extractUserPassword":false,"odbcDataSourceName":false,)"
           R"("windowsHostName":false,"windowsUser":false,"windowsUserPassword":false,"workDirectory":false}},)"
           R"("uiConfigFields":[{)"
           R"("description":"For token replacement in script''s use:\r\n$VXL_SRCCFG_simpleTextBox$",)"
           R"("displayName":"Simple text box","documentation":false,"encryption":"none",)"
           R"("group":"Example Text Box Fields","masked":false,"name":"simpleTextBox","order":100,)"
           R"("page":"Properties","required":false,"setEnvVarForScripts":false,)"
           R"("textBoxSettings":{"default":"This is my default text","length":64,"multiLineEdit":false},)"
           R"("type":"textBox"}]})";
}

CString CVxlMetaCom::GetExampleLoadTableConfig() {
    // The visibility flags sit one level deeper than in the connection example, under "sourceTab",
    // and only loaderOptions and sourceFileOptions are true. The description's path again ends in
    // the field's "name", so both change together.
    return R"({"LoadTableProperties":{"orlevantFieldVisibility":{"sourceTab":{)"
           R"("databaseSourceOptions":false,"loaderOptions":true,"sourceFileOptions":true,"sqoopOptions":false,)"
           R"("ssisOptions":false,"tptOptions":false,"triggerFileOptions":false}}},)"
           R"("uiConfigFields":[{)"
           R"("description":"Access in templates with {{ table.loadInfo.uiConfigLoadProperties.simpleTextBox }}",)"
           R"("displayName":"Simple text box","documentation":false,"group":"Example Text Box Fields",)"
           R"("name":"simpleTextBox","order":100,"page":"Source","required":false,)"
           R"("textBoxSettings":{"default":"This is my default","length":256,"multiLineEdit":false},)"
           R"("type":"textBox"}]})";
}
