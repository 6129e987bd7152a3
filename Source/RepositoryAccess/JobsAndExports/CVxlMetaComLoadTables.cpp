// Load tables: the definition with its source connection, script, procedure and script language.
#include <algorithm>
#include <cstdlib>

#include "RecordColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "WrittenTexts.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/VxlConnection.h"

namespace {

using LoadTableColumns = RecordColumns<structVxlLoadTable>;

// What the row gives for the script type; turned into a ScriptType after the copy.
struct ScriptTypeColumns {
    CString code;
    int languageKey = 0;  // 0 when NULL
    CString languageName;
};

// The source connection's stored password is not selected: the record's password
// comes only from the connection reader, which unscrambles it.
void AddColumns(LoadTableColumns& columns, ScriptTypeColumns& script) {
    using T = structVxlLoadTable;
    namespace F = StoredText;
    const auto text = [&columns](const char* name, const StoredTextField& field, CString T::*member) {
        columns.AddText(name, field, member);
    };
    // Makes an accessor that ignores the record and returns a variable outside it. The accessor
    // holds a reference, so the ScriptTypeColumns passed in must live as long as the columns are
    // used.
    const auto local = [](CString& target) { return [&target](T&) -> CString& { return target; }; };
    text("lt_type", F::LoadTableType, &T::loadCode);
    text("lt_source_schema", F::SourceSchema, &T::sourceSchema);
    text("lt_source_table", F::LoadSourceTables, &T::sourceTable);
    text("lt_source_columns", F::SourceColumns, &T::sourceColumns);
    text("lt_where_clause", F::SourceWhereClause, &T::whereClause);
    text("lt_view_name", F::SourceViewName, &T::viewName);
    text("lt_view_where", F::ViewWhere, &T::viewWhere);
    text("lt_load_statement", F::LoadStatement, &T::loadStatement);
    // The srcCon prefix is the alias that GetLoadTableInfo gives the connection table in its FROM
    // clause; the two must change together.
    text("srcCon.dc_name", F::ConnectionName, &T::sourceConnectionName);
    text("srcCon.dc_dblink_id", F::ConnectionDatabaseLink, &T::databaseLink);
    text("sh_name", F::ScriptName, &T::scriptName);
    text("lt_pre_action", F::PreActionIndicator, &T::preAction);
    text("lt_pre_sql", F::PreActionSql, &T::preSql);
    // This user is only the starting value: GetLoadTableInfo replaces it with the connection
    // reader's user when that read succeeds.
    text("srcCon.dc_extract_userid", F::ConnectionExtractUser, &T::sourceUser);
    text("lt_from_table", F::SourceFromTable, &T::fromTable);
    text("lt_view_table", F::SourceViewTable, &T::viewTable);
    text("lt_view_columns", F::SourceViewColumns, &T::viewColumns);
    columns.AddNumber("lt_connect_key", &T::connectKey);
    columns.AddNumber("lt_script_key", &T::scriptKey);
    columns.AddText("sh_type", F::ScriptType, local(script.code));
    text("dc_type", F::ConnectionType, &T::connectionTypeCode);
    columns.AddNumber("lt_procedure_key", &T::procedureKey);
    text("lt_transform_ind", F::TransformIndicator, &T::transformInd);
    text("lt_non_mandatory_ind", F::NonMandatoryIndicator, &T::nonMandatoryInd);
    text("lt_missing_col_act", F::MissingColumnAction, &T::missingColumnAction);
    text("srcCon.dc_database_id", F::ConnectionDatabase, &T::sourceDatabase);
    text("srcCon.dc_host_id", F::ConnectionHost, &T::sourceHost);
    text("lt_load_options", F::LoadOptions, &T::optionText);
    text("srcCon.dc_attributes", F::ConnectionAttributes, &T::sourceAttributes);
    columns.AddNumber("lt_file_wait", &T::fileWait);
    text("lt_wait_action", F::LoadWaitAction, &T::waitAction);
    text("lt_file_name", F::FileName, &T::fileName);
    text("lt_file_path", F::FilePath, &T::filePath);
    text("lt_file_name_rename", F::LoadFileNameRename, &T::renameFileName);
    text("lt_file_path_rename", F::LoadFilePathRename, &T::renameFilePath);
    text("lt_trig_name", F::TriggerName, &T::triggerName);
    text("lt_trig_path", F::TriggerPath, &T::triggerPath);
    text("lt_trig_name_rename", F::LoadTriggerNameRename, &T::renameTriggerName);
    text("lt_trig_path_rename", F::LoadTriggerPathRename, &T::renameTriggerPath);
    text("lt_trig_delimiter", F::TriggerDelimiter, &T::triggerDelimiter);
    text("lt_trig_prefix", F::LoadTriggerPrefix, &T::triggerPrefix);
    text("lt_file_delimiter", F::FileDelimiter, &T::fieldDelimiter);
    text("lt_file_header_line", F::LoadFileHeaderLine, &T::headerLineInd);
    text("lt_file_parsed", F::LoadFileParsed, &T::fileParsedInd);
    text("ph_name", F::ProcedureName, &T::procedureName);
    columns.AddNumber("lt_script_connect_key", &T::scriptConnectKey);
    columns.AddNumber("sh_script_language_key", [&script](T&) -> int& { return script.languageKey; });
    columns.AddText("sl_name", F::ScriptLanguageName, local(script.languageName));
}

// Every line ends in CR LF: a bare LF gets its CR, an existing CR LF stays as it is.
CString WithCrLfLineEnds(CString text) {
    // Existing CR LF pairs are first reduced to LF, or the second step would turn them into CR CR
    // LF. "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    text.Replace("\r\n", "\n");
    text.Replace("\n", "\r\n");
    return text;
}

// The derived settings, in the order they build on each other.
void WorkOutSettings(CVxlMetaCom& meta, structVxlLoadTable& table) {
    // An empty type code counts as a database connection. The default has to be in place before
    // the next two derivations, which both read the code.
    if (table.connectionTypeCode.IsEmpty()) {
        table.connectionTypeCode = ConnectionTypeCode(ConnDatabase);
    }
    table.connectionType = ConnectionTypeFromCode(table.connectionTypeCode);
    table.loadType = LoadTypeFromCodes(table.loadCode, table.connectionTypeCode, table.scriptKey > 0);
    // The target's default is set ahead of ParseLoadOptions, so it cannot overwrite anything that
    // call puts into the record. Targets other than these two leave fastLoad as it came in.
    if (table.targetDbType == DbSqlServer) {
        table.ssis.fastLoad = 1;
    } else if (table.targetDbType == DbCustom) {
        table.ssis.fastLoad = 0;
    }
    // The session, commit and batch texts converted further down are not among the selected
    // columns, while the option text is. Keep this call before those conversions.
    ParseLoadOptions(table);
    table.fileWaitEnabled = table.fileWait > 0;
    table.nonMandatory = meta.IsSingleCharacter(table.nonMandatoryInd, 'Y');
    table.headerLine = meta.IsSingleCharacter(table.headerLineInd, 'Y');
    // The sense is turned round here: an indicator that the check does not accept as 'Y' switches
    // transformation off.
    table.noTransform = !meta.IsSingleCharacter(table.transformInd, 'Y');
    // atoi gives 0 for an empty or non-numeric text, and the minimum is then raised to 1: "" gives
    // 1, "-2" gives 1 and "4" gives 4. The maximum is not raised; a value below 1 stays as it is
    // and maxSessionsGiven marks it as not given.
    table.minSessionCount = std::max(1, std::atoi(table.minSessions));
    table.maxSessionCount = std::atoi(table.maxSessions);
    table.maxSessionsGiven = table.maxSessionCount >= 1;
    structVxlSsisOptions& ssis = table.ssis;
    ssis.commitInterval = std::atoi(ssis.commitSize);
    ssis.batchSizeValue = std::atoi(ssis.batchSize);
    ssis.batchSizeGiven = ssis.batchSizeValue >= 1;
    // Only the unchanged setting is resolved by target: DB2 and Oracle get upper case, other
    // targets none. A case chosen explicitly is kept.
    if (ssis.targetCase == SsisCaseUnchanged) {
        const bool upperCaseTarget = table.targetDbType == DbDb2 || table.targetDbType == DbOracle;
        ssis.targetCase = upperCaseTarget ? SsisCaseUpper : SsisCaseNone;
    }
    if (!table.loadStatement.IsEmpty()) {
        table.loadStatement = WithCrLfLineEnds(table.loadStatement);
    }
    table.loadHost = GetOptionText(table.sourceAttributes, "TPTHadoopHost~", table.sourceHost);
    table.splitByEnabled = !table.sqoopSplitBy.IsEmpty();
}

}  // namespace

// The caller sets objectKey, which picks the row, and targetDbType, which is not selected here but
// steers the defaults in WorkOutSettings. When no row matches, the function returns false with
// lastError set, before the password or any derived setting is touched.
bool CVxlMetaCom::GetLoadTableInfo(structVxlLoadTable& table) {
    LoadTableColumns columns;
    ScriptTypeColumns script;
    // The accessors registered here point into script, so both locals stay in this scope until the
    // rows are read.
    AddColumns(columns, script);
    // Outer joins keep the load table's row even when it has no connection, script or procedure;
    // an inner join would make such a table look missing. The same source text feeds the stored
    // text check and the query, so both look at the same rows.
    CString source = "FROM " + MetaSchema + "vx_load_tab " + "LEFT OUTER JOIN " +
                  MetaSchema + "vx_dbc_connect srcCon ON lt_connect_key = srcCon.dc_obj_key " + "LEFT OUTER JOIN " +
                  MetaSchema + "vx_scr_header ON lt_script_key = sh_obj_key " + "LEFT OUTER JOIN " + MetaSchema +
                  "vx_pro_header ON lt_procedure_key = ph_obj_key " + "LEFT OUTER JOIN " + MetaSchema +
                  "vx_script_language ON sh_script_language_key = sl_key ";
    source.AppendFormat("WHERE lt_obj_key = %d ", table.objectKey);
    source += MetaTerminator;
    const CString sql = "SELECT " + columns.SelectList() + " " + source;

    MetaStatement statement(*this);
    // The check runs on this statement before the columns are bound and the real query is
    // executed, so a faulty stored text ends the call with the record still unfilled.
    StoredValueCheck storedTexts = columns.TextCheck(source);
    if (!statement.Acquired() ||
        !RefuseStoredValueFaults(statement, storedTexts, "Attempt to find load table has failed!\n")) {
        return false;
    }
    columns.Bind(statement);
    const MetaCheck check{.appendDriverText = true};
    bool found = false;
    CString owner, refusal;
    owner.Format("load table %d", table.objectKey);
    if (!ReadRows(
            statement, sql, "Attempt to find load table has failed!\n", "Attempt to read load table has failed!\n",
            [&] {
                // Set before anything can be refused, so that a row that was read but refused is
                // not mistaken for a missing one.
                found = true;
                // The first refusal is kept and stops further copying; it is reported once, after
                // the loop.
                if (refusal.IsEmpty()) {
                    refusal = columns.CopyTo(table, owner);
                }
                // Tested again because CopyTo may just have refused the row. The script type needs
                // the copied values: CopyTo is what fills script through its accessors.
                if (refusal.IsEmpty()) {
                    table.scriptType = ScriptType::Create(script.code, script.languageKey, 0, script.languageName);
                }
            },
            check) ||
        ReportRefusal(*this, refusal)) {
        return false;
    }
    // The rows are finished with, so the statement is given back before GetConnection does its own
    // reading.
    statement.Release();
    if (!found) {
        lastError = "The specified Load table could not be found";
        return false;
    }

    // The password is only ever the connection reader's; without the connection
    // there is none, rather than the stored (possibly scrambled) column.
    table.sourcePassword.Empty();
    // Key 0 means no source connection. If GetConnection fails, the load table is still returned:
    // the password stays empty and sourceUser keeps the value selected with the row.
    if (table.connectKey != 0) {
        structVxlConnection connection;
        connection.connectKey = table.connectKey;
        if (GetConnection(connection, true)) {
            table.sourceUser = connection.credentials.plainExtractUser;
            table.sourcePassword = connection.credentials.plainExtractPassword;
        }
    }
    // Comes last because it works on the copied row: type codes, indicators, option text and
    // source attributes must all be in the record by now.
    WorkOutSettings(*this, table);
    return true;
}
