// The built-in example UI configurations and the example browse script, checked as text.
#include <gtest/gtest.h>

#include <cpprest/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RepositoryAccess/DoubledQuotes.h"
#include "RepositoryAccess/CVxlMetaCom.h"

namespace {

// The text as an SQL literal gives it back: doubled quotes as one.
std::string AsStored(CString text) {
    text.Replace("''", "'");
    return text.str();
}

web::json::value Parse(const std::string& text) {
    return web::json::value::parse(utility::conversions::to_string_t(text));
}

TEST(HasUndoubledQuoteTest, OddRunsOfQuotesAreFound) {
    const struct {
        const char* text;
        bool undoubled;
    } cases[] = {
        {"", false},
        {"plain", false},
        {"O''Neil", false},
        {"''''", false},
        {"ends with ''", false},
        {"O'Neil", true},
        {"three '''", true},
        {"'", true},
        {"a''b'c", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasUndoubledQuote(c.text), c.undoubled) << c.text;
    }
}

TEST(ExampleConfigsTest, DocumentsAreValidJsonOnceStored) {
    CVxlMetaCom meta;
    const struct {
        const char* name;
        CString text;
        const char* firstKey;
        const char* fieldDescription;
    } cases[] = {
        {"column", meta.GetExampleColumnConfig(), "uiConfigFields",
         "Access in templates with {{ column.uiConfigColumnProperties.simpleTextBox }}"},
        {"connection", meta.GetExampleConnectionConfig(), "ConnectionProperties",
         "For token replacement in script's use:\r\n$VXL_SRCCFG_simpleTextBox$"},
        {"load table", meta.GetExampleLoadTableConfig(), "LoadTableProperties",
         "Access in templates with {{ table.loadInfo.uiConfigLoadProperties.simpleTextBox }}"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(HasUndoubledQuote(c.text)) << c.name;
        EXPECT_EQ(c.text.Find('\n'), -1) << c.name << ": one line";
        const web::json::value document = Parse(AsStored(c.text));
        EXPECT_EQ(document.as_object().begin()->first, c.firstKey) << c.name;
        const web::json::value& field = document.at("uiConfigFields").as_array().at(0);
        EXPECT_EQ(field.at("description").as_string(), c.fieldDescription) << c.name;
        EXPECT_EQ(field.at("name").as_string(), "simpleTextBox") << c.name;
        EXPECT_EQ(field.at("type").as_string(), "textBox") << c.name;
    }
    const web::json::value connection = Parse(AsStored(meta.GetExampleConnectionConfig()));
    const auto& hidden = connection.at("ConnectionProperties").at("orlevantFieldVisibility").as_object();
    EXPECT_EQ(hidden.size(), 13u);
    EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](const auto& entry) { return !entry.second.as_bool(); }));
    const web::json::value loadTable = Parse(AsStored(meta.GetExampleLoadTableConfig()));
    const auto& sourceTab = loadTable.at("LoadTableProperties").at("orlevantFieldVisibility").at("sourceTab");
    EXPECT_TRUE(sourceTab.at("loaderOptions").as_bool());
    EXPECT_FALSE(sourceTab.at("ssisOptions").as_bool());
    EXPECT_FALSE(loadTable.at("uiConfigFields").as_array().at(0).has_field("masked"));
}

class BrowseScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        meta.GetExampleBrowseScript(lines);
        for (const CString& line : lines) {
            script += AsStored(line);
        }
    }
    bool Has(const std::string& part) const { return script.find(part) != std::string::npos; }
    // The first line that holds part, or the empty text.
    std::string LineWith(const std::string& part) const {
        for (const CString& line : lines) {
            const std::string text = AsStored(line);
            if (text.find(part) != std::string::npos) {
                return text;
            }
        }
        return "";
    }

    CVxlMetaCom meta;
    std::vector<CString> lines;
    std::string script;
};

TEST_F(BrowseScriptTest, LinesAreAppendedReadyForAnSqlLiteral) {
    const size_t once = lines.size();
    ASSERT_GT(once, 0u);
    meta.GetExampleBrowseScript(lines);
    EXPECT_EQ(lines.size(), 2 * once);
    for (const CString& line : lines) {
        EXPECT_EQ(line.Right(1), "\n") << line.str();
        EXPECT_EQ(line.Left(line.GetLength() - 1).Find('\n'), -1) << line.str();
        EXPECT_FALSE(HasUndoubledQuote(line)) << line.str();
    }
    EXPECT_EQ(lines[0], lines[once]);
}

TEST_F(BrowseScriptTest, SettingsComeFromTheConnectionTokens) {
    EXPECT_EQ(LineWith("$VXL_SRCCFG_sourceDatabase$"), "$sourceDatabase = '$VXL_SRCCFG_sourceDatabase$'\n");
    EXPECT_EQ(LineWith("$VXL_SRCCFG_schemaFilter$"), "$schemaFilter = '$VXL_SRCCFG_schemaFilter$'\n");
    EXPECT_EQ(LineWith("$VXL_SRCCFG_connectionString$"), "$connectionString = '$VXL_SRCCFG_connectionString$'\n");
    EXPECT_TRUE(Has("Example SQL ODBC Connection"));
    EXPECT_TRUE(Has("table.loadInfo.sourceConnectionPropertiesConfig"));
    EXPECT_TRUE(Has("table.loadInfo.sourceConnectionType.name"));
}

TEST_F(BrowseScriptTest, CatalogQueryTakesDatabaseAndSchemasAsParameters) {
    EXPECT_TRUE(Has("COALESCE(NUMERIC_PRECISION, DATETIME_PRECISION, CHARACTER_MAXIMUM_LENGTH) AS "
                    "DATA_TYPE_PRECISION"));
    EXPECT_TRUE(Has("FROM information_schema.columns "));
    EXPECT_TRUE(Has("\"WHERE UPPER(table_catalog) = UPPER(?) \""));
    EXPECT_TRUE(Has("\"AND table_schema NOT IN ('INFORMATION_SCHEMA','sys') \""));
    EXPECT_TRUE(Has("ORDER BY table_catalog, table_schema, table_name, ordinal_position"));
    // One marker per schema name of the filter, each name bound in filter order.
    EXPECT_TRUE(Has("$schemaNames = $schemaFilter.Split(',')"));
    EXPECT_TRUE(Has("$markers = ($schemaNames | ForEach-Object { '?' }) -join ','"));
    EXPECT_TRUE(Has("$filterClause = \"AND table_schema IN ($markers)\""));
    EXPECT_TRUE(Has("$command.Parameters.AddWithValue('sourceDatabase', $sourceDatabase)"));
    EXPECT_TRUE(Has("foreach ($schemaName in $schemaNames) {\n"
                    "        [void]$command.Parameters.AddWithValue('schemaName', $schemaName)"));
    EXPECT_TRUE(Has("New-Object System.Data.Odbc.OdbcDataAdapter($command)"));
    // No setting is ever pasted into the query's text.
    size_t at = script.find("$query = ");
    ASSERT_NE(at, std::string::npos);
    const std::string query = script.substr(at, script.find("ordinal_position\"", at) - at);
    for (const char* setting : {"$sourceDatabase", "$schemaFilter", "$schemaName", "$connectionString"}) {
        EXPECT_EQ(query.find(setting), std::string::npos) << setting;
    }
}

TEST_F(BrowseScriptTest, DocumentIsWrittenByTheJsonWriter) {
    EXPECT_TRUE(Has("function Build-OutputJson {\n    param($catalogRows)"));
    EXPECT_TRUE(Has("return ($document | ConvertTo-Json -Depth 10)"));
    EXPECT_TRUE(Has("$document['treeViewLayout'] = 'Tabular'"));
    EXPECT_TRUE(Has("schema = 'database.ico'; table = 'table.ico'"));
    EXPECT_TRUE(Has("nullAllowed = ([string]$row.IS_NULLABLE -cne 'NO')"));
    EXPECT_TRUE(Has("dataTypeLength = Get-ValueOrNull $row.CHARACTER_MAXIMUM_LENGTH"));
    EXPECT_TRUE(Has("if ($value -is [System.DBNull]) { return $null }"));
    EXPECT_TRUE(Has("whereAndGroupByClauses = 'Where 1=1'"));
    EXPECT_TRUE(Has("uiConfigLoadTableProperties = [ordered]@{ sourceDatabase = $sourceDatabase }"));
    EXPECT_TRUE(Has("uiConfigColumnProperties = [ordered]@{ sourceCollation = [string]$row.COLLATION_NAME }"));
    // Text is never pasted between quotes of the document by hand.
    EXPECT_FALSE(Has("'\"' +"));
    EXPECT_FALSE(Has("+ '\"'"));
}

TEST_F(BrowseScriptTest, OutputProtocolAndDebugCopy) {
    const std::string failure = "if ($resultCode -eq -2) {\n    Write-Output '-2'\n    Write-Output $message\n";
    const std::string success = "} else {\n    Write-Output '1'\n    Write-Output ($outputJson -replace '\\r?\\n', '')\n";
    EXPECT_TRUE(Has(failure + success)) << script;
    EXPECT_TRUE(Has("$message = \"No objects found using query:`r`n$query\""));
    EXPECT_TRUE(Has("catch {\n    $message = $_.Exception.Message\n    $resultCode = -2\n}"));
    EXPECT_TRUE(Has("$debugFile = [System.IO.Path]::GetTempFileName()"));
    EXPECT_TRUE(Has("Set-Content -LiteralPath $debugFile -Value $outputJson"));
    EXPECT_FALSE(Has("output.json"));
}

}  // namespace
