// Exports: the whole definition of one export, found by key or by name.
#include "RecordColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlExport.h"

namespace {

using ExportColumns = RecordColumns<structVxlExport>;

const char kBlanks[] = " \t\r\n";

void AddColumns(ExportColumns& columns, CString& attributes) {
    using E = structVxlExport;
    const auto text = [&columns](const char* name, int width, CString E::*member) {
        columns.AddText(name, width, member);
    };
    columns.AddNumber("et_obj_key", &E::objectKey, -1);
    text("et_table_name", 63, &E::name);
    text("et_short_name", 21, &E::shortName);
    text("et_schema", 63, &E::schema);
    text("et_description", 256, &E::description);
    columns.AddLetter("et_active", &E::active);
    text("et_created", 63, &E::created);
    text("et_updated", 63, &E::updated);
    text("et_tablespace", 63, &E::tablespace);
    columns.AddNumber("et_initial_kb", &E::initialKb);
    columns.AddNumber("et_next_kb", &E::nextKb);
    columns.AddNumber("et_min_extents", &E::minExtents);
    columns.AddNumber("et_max_extents", &E::maxExtents);
    columns.AddNumber("et_pct_increase", &E::pctIncrease);
    columns.AddLetter("et_type", &E::exportType);
    columns.AddNumber("et_connect_key", &E::connectKey, -1);
    columns.AddNumber("et_script_key", &E::scriptKey, -1);
    text("et_source_schema", 63, &E::sourceSchema);
    text("et_source_table", 4000, &E::sourceTable);
    text("et_source_columns", 4000, &E::sourceColumns);
    text("et_from_table", 4000, &E::fromTable);
    text("et_view_table", 4000, &E::viewTable);
    text("et_view_columns", 4000, &E::viewColumns);
    text("et_where_clause", 4000, &E::whereClause);
    text("et_view_name", 63, &E::viewName);
    text("et_view_where", 4000, &E::viewWhere);
    text("et_export_statement", 4000, &E::exportStatement);
    text("et_author", 63, &E::author);
    columns.AddLetter("et_pre_action", &E::preAction);
    text("et_pre_sql", 4000, &E::preSql);
    text("et_dbcreated_dt", 63, &E::dbCreated);
    text("et_dbmodified_dt", 63, &E::dbModified);
    text("et_post_fix", 4000, &E::postFix);
    text("et_file_name", 255, &E::fileName);
    text("et_file_path", 1023, &E::filePath);
    columns.AddLetter("et_compress_ind", &E::compressInd);
    text("et_compress_name", 255, &E::compressName);
    text("et_compress_path", 1023, &E::compressPath);
    text("et_compress_param", 1023, &E::compressParameters);
    text("et_trig_name", 255, &E::triggerName);
    text("et_trig_path", 1023, &E::triggerPath);
    text("et_trig_delimiter", 9, &E::triggerDelimiter);
    for (int index = 0; index < 3; ++index) {
        CString name;
        name.Format("et_trig_param_%d", index + 1);
        columns.AddText(name, 1023, [index](E& e) -> CString& { return e.triggerParameters[index]; });
    }
    columns.AddNumber("et_procedure_key", &E::procedureKey);
    columns.AddLetter("et_transform_ind", &E::transformInd);
    columns.AddLetter("et_non_mandatory_ind", &E::nonMandatoryInd);
    columns.AddLetter("et_missing_col_act", &E::missingColumnAction);
    columns.AddText("et_attributes", 4000, [&attributes](E&) -> CString& { return attributes; });
    columns.AddNumber("et_pct_free", &E::pctFree);
    columns.AddLetter("et_buffer_pool_ind", &E::bufferPoolInd);
    text("et_export_options", 4000, &E::exportOptions);
    text("et_from_clause", 4000, &E::fromClause);
    text("et_export_format", 63, &E::exportFormat);
    text("et_export_routine", 63, &E::exportRoutine);
    for (int index = 0; index < 16; ++index) {
        CString name;
        name.Format("et_doc_%d", index + 1);
        columns.AddText(name, 4000, [index](E& e) -> CString& { return e.doc[index]; });
    }
    text("et_file_delimiter", 9, &E::fileDelimiter);
    text("et_comments", 255, &E::comments);
    columns.AddLetter("et_header_row_ind", &E::headerRowInd);
    text("et_enclosed_by", 11, &E::enclosedBy);
    text("et_indexspace", 63, &E::indexSpace);
}

// The where clause becomes one line without ";", and the file texts lose their
// surrounding white space; a delimiter made only of white space (a TAB) is kept.
void Clean(structVxlExport& record) {
    CString& where = record.whereClause;
    where.Remove(';');
    where.Remove('\r');
    where.Replace('\t', ' ');
    where.Replace('\n', ' ');
    for (CString* text : {&where, &record.fileName, &record.filePath, &record.triggerName, &record.triggerPath}) {
        text->Trim(kBlanks);
    }
    CString delimiter = record.fileDelimiter;
    if (!delimiter.Trim(kBlanks).IsEmpty()) {
        record.fileDelimiter = delimiter;
    }
}

}  // namespace

bool CVxlMetaCom::GetVxlExportInfo(structVxlExport& record) {
    const bool byName = !record.name.IsEmpty();
    if (record.objectKey < 1 && !byName) {
        lastError = "No object key or name provided for GetVxlExportInfo";
        return false;
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    ExportColumns columns;
    CString attributes;
    AddColumns(columns, attributes);
    CString sql = "SELECT " + columns.SelectList() + " FROM " + MetaSchema + "vx_export_tab ";
    if (byName) {
        // The name travels as a parameter, so no quote in it can end the literal.
        record.name.MakeUpper();
        sql += "WHERE UPPER(et_table_name) = ?";
        statement.BindText(1, record.name);
    } else {
        sql.AppendFormat("WHERE et_obj_key = %d", record.objectKey);
    }
    sql += MetaTerminator;
    columns.Bind(statement);

    const MetaCheck check{.appendDriverText = true, .ignoreNative100 = true};
    const CString failure = "Attempt to fetch export info has failed";
    int rows = 0;
    const bool read = ReadRows(
        statement, sql, failure, failure,
        [&] {
            ++rows;
            columns.CopyTo(record);
            record.useTempTable = HasOptionFlag(attributes, "UseTempTable=true");
            ParseSsisOptions(attributes, record.ssis);
        },
        check);
    Clean(record);
    return read && rows == 1;
}
