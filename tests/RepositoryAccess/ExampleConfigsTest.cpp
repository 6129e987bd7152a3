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
    // The parameter is a copy, so the caller's text keeps its doubled quotes and can still be
    // checked for them afterwards: "O''Neil" comes back as "O'Neil".
    text.Replace("''", "'");
    return text.str();
}

web::json::value Parse(const std::string& text) {
    // The conversion is needed because cpprest strings are wide on Windows and UTF-8 elsewhere.
    // Malformed text makes parse throw, which ends the calling test as failed.
    return web::json::value::parse(utility::conversions::to_string_t(text));
}

// What counts is the length of each run of quotes, not how many the text has in total. "a''b'c"
// has a harmless pair before a lone quote, so a scan that stops at the first good run would miss
// it.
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
        // By default cpprest keeps the members of an object sorted by key, so begin() gives the
        // smallest key, which need not be the first one written. Capitals sort before small
        // letters, which puts "ConnectionProperties" ahead of "uiConfigFields".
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
        // This has to look at the raw text: AsStored folds the pairs, and after that a lone quote
        // could not be told from a doubled one.
        EXPECT_FALSE(HasUndoubledQuote(c.text)) << c.name;
        // The connection description does contain a line break once parsed, so in the text it must
        // be written as a JSON escape and not as a real line feed.
        EXPECT_EQ(c.text.Find('\n'), -1) << c.name << ": one line";
        const web::json::value document = Parse(AsStored(c.text));
        EXPECT_EQ(document.as_object().begin()->first, c.firstKey) << c.name;
        // Both calls to at() throw when the key or the element is missing, so an empty field list
        // fails the test here and does not slip through.
        const web::json::value& field = document.at("uiConfigFields").as_array().at(0);
        EXPECT_EQ(field.at("description").as_string(), c.fieldDescription) << c.name;
        EXPECT_EQ(field.at("name").as_string(), "simpleTextBox") << c.name;
        EXPECT_EQ(field.at("type").as_string(), "textBox") << c.name;
    }
    const web::json::value connection = Parse(AsStored(meta.GetExampleConnectionConfig()));
    const auto& hidden = connection.at("ConnectionProperties").at("orlevantFieldVisibility").as_object();
    // The count also guards the next check, because all_of is true for an empty object.
    EXPECT_EQ(hidden.size(), 13u);
    EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](const auto& entry) { return !entry.second.as_bool(); }));
    const web::json::value loadTable = Parse(AsStored(meta.GetExampleLoadTableConfig()));
    const auto& sourceTab = loadTable.at("LoadTableProperties").at("orlevantFieldVisibility").at("sourceTab");
    EXPECT_TRUE(sourceTab.at("loaderOptions").as_bool());
    EXPECT_FALSE(sourceTab.at("ssisOptions").as_bool());
    // Leaving the key out is what is expected here; a "masked" member set to false would fail too.
    EXPECT_FALSE(loadTable.at("uiConfigFields").as_array().at(0).has_field("masked"));
}

// Each test gets the example script in two forms: lines as handed out, with quotes still doubled,
// and script as one text with the quotes folded, which is what PowerShell would see. GoogleTest
// builds a new fixture object per test, so both start empty and a test may append to lines freely.
class BrowseScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        meta.GetExampleBrowseScript(lines);
        for (const CString& line : lines) {
            script += AsStored(line);
        }
    }
    // The search runs over the joined script, so part may span several lines, and its line feeds
    // and indentation must then match exactly.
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
    // The second call gets a vector that is already filled. It must add a full second copy behind
    // the first, so the count doubles and lines[once] is the first line again.
    meta.GetExampleBrowseScript(lines);
    EXPECT_EQ(lines.size(), 2 * once);
    for (const CString& line : lines) {
        EXPECT_EQ(line.Right(1), "\n") << line.str();
        // Together with the check above, this makes each entry exactly one line: a single line
        // feed, and that at the end.
        EXPECT_EQ(line.Left(line.GetLength() - 1).Find('\n'), -1) << line.str();
        EXPECT_FALSE(HasUndoubledQuote(line)) << line.str();
    }
    EXPECT_EQ(lines[0], lines[once]);
    // The script's text ends without a line feed; its last line is handed out like the others.
    EXPECT_EQ(lines[once - 1], "}\n");
}

TEST_F(BrowseScriptTest, SettingsComeFromTheConnectionTokens) {
    for (const char* setting : {"sourceDatabase", "schemaFilter", "connectionString"}) {
        // For sourceDatabase the expected text opens a here-string, puts "|" before the token, and
        // closes it on the next line. The "|" keeps the value away from the start of the line,
        // where a quote followed by "@" would end the here-string; Substring(1) then removes it.
        EXPECT_TRUE(Has(std::string("$") + setting + " = (@'\n|$VXL_SRCCFG_" + setting + "$\n'@).Substring(1)\n"))
            << setting;
    }
    EXPECT_TRUE(Has("Example SQL ODBC Connection"));
    EXPECT_TRUE(Has("table.loadInfo.sourceConnectionPropertiesConfig"));
    EXPECT_TRUE(Has("table.loadInfo.sourceConnectionType.name"));
}

// The length of the PowerShell single quote at text[at]: the ASCII one or one of
// the typographic ones U+2018 to U+201B (three bytes in UTF-8); 0 for anything else.
std::size_t QuoteLengthAt(const std::string& text, std::size_t at) {
    // Callers must pass a position no greater than the text's size, since compare() below throws
    // beyond that. The size itself is allowed and gives 0.
    if (at < text.size() && text[at] == '\'') {
        return 1;
    }
    if (text.compare(at, 2, "\xE2\x80") == 0 && at + 2 < text.size()) {
        // Plain char may be signed, and a byte such as 0x98 would then be negative and fail the
        // range test.
        const auto last = static_cast<unsigned char>(text[at + 2]);
        // The two leading bytes are shared with other punctuation: U+2013, a dash, ends in 0x93
        // and so gives 0.
        return last >= 0x98 && last <= 0x9B ? 3 : 0;
    }
    return 0;
}

// What PowerShell assigns to $variable, reading the right-hand side of its first
// assignment at the top level (not indented) as its tokenizer reads a verbatim string: '...' ends at the first quote
// that is not doubled; @'<line end>...<line end>'@ at the first line that begins
// with a quote and "@", here wrapped as (@'...'@).Substring(1). Anything left on the
// closing line would be code, and fails the check.
::testing::AssertionResult AssignsExactly(const std::string& script, const std::string& variable,
                                          const std::string& value) {
    // The leading line feed is what restricts the match to unindented assignments. It also means
    // that one on the very first line of the script would not be found.
    const std::string assignment = "\n$" + variable + " = ";
    const std::size_t at = script.find(assignment);
    if (at == std::string::npos) {
        return ::testing::AssertionFailure() << "no assignment to $" << variable;
    }
    std::size_t position = at + assignment.size();
    std::string text;
    std::string rest;
    if (const std::size_t quote = QuoteLengthAt(script, position); quote > 0) {
        position += quote;
        for (;;) {
            if (position >= script.size()) {
                return ::testing::AssertionFailure() << "the literal of $" << variable << " never ends";
            }
            if (const std::size_t closing = QuoteLengthAt(script, position); closing > 0) {
                // A quote directly followed by another quote, of either kind, stands for one
                // character, and the second of the two is kept. In 'a''b' the loop collects a,
                // then one quote, then b, and stops at the last quote because no quote follows it.
                const std::size_t doubled = QuoteLengthAt(script, position + closing);
                if (doubled == 0) {
                    position += closing;
                    break;
                }
                text += script.substr(position + closing, doubled);
                position += closing + doubled;
            } else {
                text += script[position++];
            }
        }
        // If no line feed follows, the count becomes huge and substr cuts it to what is left, so
        // rest runs to the end of the script.
        rest = script.substr(position, script.find('\n', position) - position);
    } else if (script.compare(position, 4, "(@'\n") == 0) {
        position += 4;
        for (;;) {
            const std::size_t lineEnd = script.find('\n', position);
            if (lineEnd == std::string::npos) {
                return ::testing::AssertionFailure() << "the here-string of $" << variable << " never ends";
            }
            const std::string line = script.substr(position, lineEnd - position);
            // Only the start of a line is tested, so a quote and "@" further along, as in a value
            // placed behind the "|", stay part of the text.
            if (const std::size_t end = QuoteLengthAt(line, 0); end > 0 && line.compare(end, 1, "@") == 0) {
                // Only the exact wrapper may follow the closing mark. Any other ending is put in
                // rest and reported below as text that would run.
                if (line.substr(end + 1) != ").Substring(1)") {
                    // The text is left untrimmed here, because the check on rest fails before the
                    // value is compared.
                    rest = line.substr(end + 1);
                } else if (!text.empty()) {
                    // For the value X the collected text is "|X" and a line feed, three
                    // characters, and substr(1, 1) gives X. An empty value leaves two characters
                    // and gives an empty text. The guard above matters because substr(1) on an
                    // empty string throws.
                    text = text.substr(1, text.size() - 2);  // the "|" and the last line end
                }
                break;
            }
            text += line + "\n";
            position = lineEnd + 1;
        }
    } else {
        return ::testing::AssertionFailure() << "$" << variable << " is not set from a verbatim string";
    }
    // Leftover code is checked before the value, so the message names the text that escaped and
    // not merely a difference in value.
    if (!rest.empty()) {
        return ::testing::AssertionFailure() << "the text of $" << variable << " ends early; \"" << rest
                                             << "\" would run as code";
    }
    if (text != value) {
        return ::testing::AssertionFailure() << "$" << variable << " is \"" << text << "\", not \"" << value << "\"";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(BrowseScriptTest, SettingValuesWithQuotesStayTheirTextAndNeverRun) {
    // The values try to end either kind of literal with ASCII and typographic quotes. Some byte
    // strings are split in two because a \x escape takes in every hex digit that follows, so the
    // letters a and b would otherwise become part of it.
    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"an empty schema filter", ""},
        {"a password with an apostrophe", "Driver=X;PWD=pa'ss;"},
        {"typographic quotes", "\xE2\x80\x98" "a\xE2\x80\x99 \xE2\x80\x9A" "b\xE2\x80\x9B"},
        {"a quote that tries to end the text", "x'; Remove-Item -Recurse C:\\; '"},
        {"a typographic quote that tries to end the text", "x\xE2\x80\x99; Remove-Item C:\\ #"},
        {"a here-string end at its start", "'@).Substring(1); Write-Output pwned #"},
        {"a typographic here-string end at its start", "\xE2\x80\x98@); Write-Output pwned #"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every value is tried in every setting, each time on a fresh copy of the script, so one
        // replacement cannot hide the effect of another.
        for (const std::string setting : {"sourceDatabase", "schemaFilter", "connectionString"}) {
            // The suite puts the value in place of the token as it stands.
            std::string filled = script;
            const std::string token = "$VXL_SRCCFG_" + setting + "$";
            for (std::size_t at = filled.find(token); at != std::string::npos; at = filled.find(token, at)) {
                filled.replace(at, token.size(), c.value);
                // Stepping over the inserted value keeps the search out of it; a value that
                // contained the token itself would otherwise be replaced without end.
                at += c.value.size();
            }
            EXPECT_TRUE(AssignsExactly(filled, setting, c.value));
        }
    }
}

// These checks compare script text only; no query is run. They hold the number of markers and the
// order of the bound values together, because ODBC matches parameters by position and ignores
// their names.
TEST_F(BrowseScriptTest, CatalogQueryTakesDatabaseAndSchemasAsParameters) {
    EXPECT_TRUE(Has("COALESCE(NUMERIC_PRECISION, DATETIME_PRECISION, CHARACTER_MAXIMUM_LENGTH) AS "
                    "DATA_TYPE_PRECISION"));
    EXPECT_TRUE(Has("FROM information_schema.columns "));
    EXPECT_TRUE(Has("\"WHERE UPPER(table_catalog) = UPPER(?) \""));
    EXPECT_TRUE(Has("\"AND table_schema NOT IN ('INFORMATION_SCHEMA','sys') \""));
    EXPECT_TRUE(Has("ORDER BY table_catalog, table_schema, table_name, ordinal_position"));
    // One marker per schema name of the filter, each name bound in filter order.
    EXPECT_TRUE(Has("$schemaNames = $schemaFilter.Split(',')"));
    // A filter of "a,b" splits into two names, which gives the markers "?,?" and the clause "AND
    // table_schema IN (?,?)".
    EXPECT_TRUE(Has("$markers = ($schemaNames | ForEach-Object { '?' }) -join ','"));
    EXPECT_TRUE(Has("$filterClause = \"AND table_schema IN ($markers)\""));
    EXPECT_TRUE(Has("$command.Parameters.AddWithValue('sourceDatabase', $sourceDatabase)"));
    EXPECT_TRUE(Has("foreach ($schemaName in $schemaNames) {\n"
                    "        [void]$command.Parameters.AddWithValue('schemaName', $schemaName)"));
    EXPECT_TRUE(Has("New-Object System.Data.Odbc.OdbcDataAdapter($command)"));
    // No setting is ever pasted into the query's text.
    size_t at = script.find("$query = ");
    ASSERT_NE(at, std::string::npos);
    // The slice runs from the assignment to the closing quote after ordinal_position. If that end
    // were not found, it would reach to the end of the script, and the checks below would become
    // stricter, not weaker.
    const std::string query = script.substr(at, script.find("ordinal_position\"", at) - at);
    // Searching for "$schemaName" also finds "$schemaNames", so the list is covered as well.
    for (const char* setting : {"$sourceDatabase", "$schemaFilter", "$schemaName", "$connectionString"}) {
        EXPECT_EQ(query.find(setting), std::string::npos) << setting;
    }
}

TEST_F(BrowseScriptTest, DocumentIsWrittenByTheJsonWriter) {
    EXPECT_TRUE(Has("function Build-OutputJson {\n    param($catalogRows)"));
    // ConvertTo-Json stops at a depth of 2 unless told otherwise and turns deeper objects into
    // plain strings, so the nested document needs the explicit depth.
    EXPECT_TRUE(Has("return ($document | ConvertTo-Json -Depth 10)"));
    EXPECT_TRUE(Has("$document['treeViewLayout'] = 'Tabular'"));
    EXPECT_TRUE(Has("schema = 'database.ico'; table = 'table.ico'"));
    // The comparison is case-sensitive and only an exact 'NO' makes the column not nullable; a
    // missing value casts to an empty string and counts as nullable.
    EXPECT_TRUE(Has("nullAllowed = ([string]$row.IS_NULLABLE -cne 'NO')"));
    EXPECT_TRUE(Has("dataTypeLength = Get-ValueOrNull $row.CHARACTER_MAXIMUM_LENGTH"));
    // A database NULL arrives as a DBNull object, which has to become $null to be written as JSON
    // null.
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
    // ConvertTo-Json spreads its result over many lines. Removing the line breaks keeps the
    // document on the single line that follows the '1'.
    const std::string success = "} else {\n    Write-Output '1'\n    Write-Output ($outputJson -replace '\\r?\\n', '')\n";
    // Joining the two parts demands that the branches stand directly after one another, so no
    // other output can come between them.
    EXPECT_TRUE(Has(failure + success)) << script;
    EXPECT_TRUE(Has("$message = \"No objects found using query:`r`n$query\""));
    EXPECT_TRUE(Has("catch {\n    $message = $_.Exception.Message\n    $resultCode = -2\n}"));
    EXPECT_TRUE(Has("$debugFile = [System.IO.Path]::GetTempFileName()"));
    // With -LiteralPath, characters such as brackets in the temporary path are not taken as
    // wildcards.
    EXPECT_TRUE(Has("Set-Content -LiteralPath $debugFile -Value $outputJson"));
    EXPECT_FALSE(Has("output.json"));
}

}  // namespace
