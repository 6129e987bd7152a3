// The example browse script that goes with the example connection UI configuration.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/SqlLiterals.h"

namespace {

// The script as PowerShell reads it; its single quotes are doubled as it is handed out.
// It runs under the suite's Browse action, not here: the first line of its standard
// output is the result code (1 or -2), the second the browse document or the message.
constexpr std::string_view kBrowseScript = R"PS(#==============================================================================
# Example browse script of the "Example SQL ODBC Connection" UI configuration.
#
# Run it only through the Browse action of an ODBC connection that is configured
# with that UI configuration: the suite replaces the $VXL_SRCCFG_...$ tokens
# with the connection's settings before the script runs.
#
# To create the matching configurations in the UI configuration editor:
#   1. Create the connection UI configuration "Example SQL ODBC Connection" from
#      the example connection configuration, add the text fields sourceDatabase,
#      schemaFilter and connectionString, and make this its browse script.
#   2. Create a load-table UI configuration from the example load-table
#      configuration and add the text field sourceDatabase.
#   3. Create a column UI configuration from the example column configuration
#      and add the text field sourceCollation.
#   4. Assign the connection configuration to an ODBC connection and browse it.
#
# A load template can test which connection configuration a load table came from
# with table.loadInfo.sourceConnectionPropertiesConfig and with
# table.loadInfo.sourceConnectionType.name.
#==============================================================================

# Builds the browse document from the catalog rows, through PowerShell's own JSON
# writer, so that any name gives valid JSON.
function Build-OutputJson {
    param($catalogRows)

    $document = [System.Collections.Specialized.OrderedDictionary]::new()
    $document['treeViewLayout'] = 'Tabular'
    $document['treeViewIcons'] = [ordered]@{ schema = 'database.ico'; table = 'table.ico' }
    $sourceDatabase = [string]$catalogRows.Rows[0].TABLE_CATALOG

    foreach ($row in $catalogRows.Rows) {
        $schemaName = [string]$row.TABLE_SCHEMA
        $tableName = [string]$row.TABLE_NAME
        $columnName = [string]$row.COLUMN_NAME
        if (-not $document.Contains($schemaName)) {
            $document[$schemaName] = [System.Collections.Specialized.OrderedDictionary]::new()
        }
        $schema = $document[$schemaName]
        if (-not $schema.Contains($tableName)) {
            $schema[$tableName] = [ordered]@{
                name = $tableName
                description = ''
                rowCount = 0
                columns = [System.Collections.ArrayList]::new()
                loadInfo = [ordered]@{
                    fileLoaderOptions = ''
                    fileParsed = $false
                    overrideLoadSQL = ''
                    overrideSourceColumns = ''
                    selectDistinctValues = $false
                    sourceFile = [ordered]@{
                        charSet = ''
                        escapeEncoding = ''
                        fieldDelimiter = ','
                        fieldEnclosure = '"'
                        headerLine = $true
                        name = ''
                        nonStringNullEncoding = ''
                        nullEncoding = ''
                        path = ''
                        recordDelimiter = ''
                    }
                    sourceSchema = $schemaName
                    sourceTables = $tableName
                    useOverrideSourceColumns = $false
                    whereAndGroupByClauses = 'Where 1=1'
                }
                uiConfigLoadTableProperties = [ordered]@{ sourceDatabase = $sourceDatabase }
            }
        }
        [void]$schema[$tableName].columns.Add([ordered]@{
            name = $columnName
            dataType = [string]$row.DATA_TYPE
            dataTypeLength = Get-ValueOrNull $row.CHARACTER_MAXIMUM_LENGTH
            dataTypeScale = Get-ValueOrNull $row.NUMERIC_SCALE
            dataTypePrecision = Get-ValueOrNull $row.DATA_TYPE_PRECISION
            nullAllowed = ([string]$row.IS_NULLABLE -cne 'NO')
            defaultValue = [string]$row.COLUMN_DEFAULT
            description = 'description of ' + $columnName
            displayName = 'display as ' + $columnName
            format = ''
            additive = $false
            numeric = $false
            attribute = $false
            sourceTable = $tableName
            sourceColumn = $columnName
            transform = ''
            transformType = ''
            uiConfigColumnProperties = [ordered]@{ sourceCollation = [string]$row.COLLATION_NAME }
        })
    }
    return ($document | ConvertTo-Json -Depth 10)
}

# A database NULL becomes the JSON literal null.
function Get-ValueOrNull {
    param($value)
    if ($value -is [System.DBNull]) { return $null }
    return $value
}

#==============================================================================
# Main program
#==============================================================================

# Settings of the connection's UI configuration, put in by the suite as they stand.
# Each value sits alone in a verbatim here-string behind a "|" that is cut off
# again: only a line that begins with a quote and "@" ends such a text, so no
# one-line value (a password with quotes in it included) can end it early or run.
$sourceDatabase = (@'
|$VXL_SRCCFG_sourceDatabase$
'@).Substring(1)
$schemaFilter = (@'
|$VXL_SRCCFG_schemaFilter$
'@).Substring(1)
$connectionString = (@'
|$VXL_SRCCFG_connectionString$
'@).Substring(1)

# The database and the schema names reach the driver as parameters, never as
# part of the query's text.
$schemaNames = @()
$filterClause = ''
if ($schemaFilter -ne '') {
    $schemaNames = $schemaFilter.Split(',')
    $markers = ($schemaNames | ForEach-Object { '?' }) -join ','
    $filterClause = "AND table_schema IN ($markers)"
}

$query = "SELECT TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, DATA_TYPE, " +
    "CHARACTER_MAXIMUM_LENGTH, " +
    "COALESCE(NUMERIC_PRECISION, DATETIME_PRECISION, CHARACTER_MAXIMUM_LENGTH) AS DATA_TYPE_PRECISION, " +
    "NUMERIC_SCALE, COLUMN_DEFAULT, IS_NULLABLE, COLLATION_NAME " +
    "FROM information_schema.columns " +
    "WHERE UPPER(table_catalog) = UPPER(?) " +
    "AND table_schema NOT IN ('INFORMATION_SCHEMA','sys') " +
    "$filterClause " +
    "ORDER BY table_catalog, table_schema, table_name, ordinal_position"

$resultCode = 1
$message = ''
$outputJson = ''
try {
    $connection = New-Object System.Data.Odbc.OdbcConnection($connectionString)
    $connection.Open()
    $command = New-Object System.Data.Odbc.OdbcCommand($query, $connection)
    [void]$command.Parameters.AddWithValue('sourceDatabase', $sourceDatabase)
    foreach ($schemaName in $schemaNames) {
        [void]$command.Parameters.AddWithValue('schemaName', $schemaName)
    }
    $adapter = New-Object System.Data.Odbc.OdbcDataAdapter($command)
    $dataSet = New-Object System.Data.DataSet
    [void]$adapter.Fill($dataSet)
    $connection.Close()
    $catalogRows = $dataSet.Tables[0]
    if ($null -ne $catalogRows -and $catalogRows.Rows.Count -gt 0) {
        $outputJson = Build-OutputJson $catalogRows
    } else {
        $message = "No objects found using query:`r`n$query"
        $resultCode = -2
    }
}
catch {
    $message = $_.Exception.Message
    $resultCode = -2
}

if ($resultCode -eq -2) {
    Write-Output '-2'
    Write-Output $message
} else {
    Write-Output '1'
    Write-Output ($outputJson -replace '\r?\n', '')
    # A copy for debugging, in a fresh file of its own that no other run can share.
    $debugFile = [System.IO.Path]::GetTempFileName()
    Set-Content -LiteralPath $debugFile -Value $outputJson
})PS";

}  // namespace

// Splits the script at its line feeds and appends one entry per line to lines, in script order.
// Entries the caller already holds stay in front, since nothing is cleared here. Each entry is the
// line with its single quotes doubled and one line feed at its end, so joining the entries gives
// the whole script in its doubled form. The first entry is the row of equals signs, because the
// raw literal's text starts right behind its opening parenthesis. PowerShell can read the text
// only after each pair of quotes is made one again: doubled, the here-string opener @' stands as
// @''.
void CVxlMetaCom::GetExampleBrowseScript(std::vector<CString>& lines) {
    // The last line has no line feed of its own; it is handed out with one like the others.
    for (std::string_view rest = kBrowseScript; !rest.empty();) {
        // find gives npos when no line feed is left, as on the script's last line, a lone closing
        // brace; min turns that into the length of the rest, so the line runs to the end of the
        // text. The clamp also keeps end + 1 below from wrapping: npos + 1 is 0, which would
        // remove nothing and repeat the same line forever. An empty line gives end 0 and so an
        // entry of just a line feed. Traced on "ab\n\ncd", end is 2, then 0, then 2 again, the
        // length of "cd".
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        // substr stops just before position end, so the cut line lacks its line feed and the one
        // added here restores it. Doubling line by line gives the same text as doubling the whole
        // script, because each quote is treated by itself. For example, description = '' goes out
        // as description = '''', and '@).Substring(1) as ''@).Substring(1). Nothing may be put in
        // front of a line here, not even a blank: once the quotes are single again, PowerShell
        // ends a here-string only at a line that begins with '@.
        lines.push_back(SqlQuotesDoubled(CString(rest.substr(0, end))) + "\n");
        // Drops the line just handed out together with its line feed, so the next pass starts at
        // the following line. On the last line end equals rest.size(), and remove_prefix has
        // undefined behaviour when asked for more than the view holds, hence the min. Each pass
        // takes off at least one character, a line feed if nothing else, so the loop must finish.
        // With "ab\ncd" the passes remove 3 and then min(3, 2) = 2 characters. A script that ended
        // in a line feed would give no extra empty entry.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}
