// Exports: the whole definition of one export, found by key or by name.
#include <vector>

#include "RecordColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "WrittenTexts.h"
#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlExport.h"

namespace {

using ExportColumns = RecordColumns<structVxlExport>;

const char kBlanks[] = " \t\r\n";

// Pairs each column of vx_export_tab with the place its value goes. GetVxlExportInfo takes its
// select list, text check, bindings and copying from this one list, so they cannot drift apart.
// The caller's attributes string is held by reference and must live as long as columns.
void AddColumns(ExportColumns& columns, CString& attributes) {
    using E = structVxlExport;
    namespace F = StoredText;
    // Shorthand for the common case, a text column that goes straight into a CString member.
    const auto text = [&columns](const char* name, const StoredTextField& field, CString E::*member) {
        columns.AddText(name, field, member);
    };
    columns.AddNumber("et_obj_key", &E::objectKey, -1);
    text("et_table_name", F::ObjectTableName, &E::name);
    text("et_short_name", F::ObjectShortName, &E::shortName);
    text("et_schema", F::ObjectSchema, &E::schema);
    text("et_description", F::ObjectDescription, &E::description);
    columns.AddLetter("et_active", F::ExportActive, &E::active);
    text("et_created", F::ExportCreated, &E::created);
    text("et_updated", F::ExportUpdated, &E::updated);
    text("et_tablespace", F::ObjectTablespace, &E::tablespace);
    columns.AddNumber("et_initial_kb", &E::initialKb);
    columns.AddNumber("et_next_kb", &E::nextKb);
    columns.AddNumber("et_min_extents", &E::minExtents);
    columns.AddNumber("et_max_extents", &E::maxExtents);
    columns.AddNumber("et_pct_increase", &E::pctIncrease);
    columns.AddLetter("et_type", F::ExportType, &E::exportType);
    columns.AddNumber("et_connect_key", &E::connectKey, -1);
    columns.AddNumber("et_script_key", &E::scriptKey, -1);
    text("et_source_schema", F::SourceSchema, &E::sourceSchema);
    text("et_source_table", F::ExportSourceTables, &E::sourceTable);
    text("et_source_columns", F::SourceColumns, &E::sourceColumns);
    text("et_from_table", F::SourceFromTable, &E::fromTable);
    text("et_view_table", F::SourceViewTable, &E::viewTable);
    text("et_view_columns", F::SourceViewColumns, &E::viewColumns);
    text("et_where_clause", F::SourceWhereClause, &E::whereClause);
    text("et_view_name", F::SourceViewName, &E::viewName);
    text("et_view_where", F::ViewWhere, &E::viewWhere);
    text("et_export_statement", F::ExportStatement, &E::exportStatement);
    text("et_author", F::ExportAuthor, &E::author);
    columns.AddLetter("et_pre_action", F::PreActionIndicator, &E::preAction);
    text("et_pre_sql", F::PreActionSql, &E::preSql);
    text("et_dbcreated_dt", F::ExportDbCreated, &E::dbCreated);
    text("et_dbmodified_dt", F::ExportDbModified, &E::dbModified);
    text("et_post_fix", F::TablePostFix, &E::postFix);
    text("et_file_name", F::FileName, &E::fileName);
    text("et_file_path", F::FilePath, &E::filePath);
    columns.AddLetter("et_compress_ind", F::ExportCompressIndicator, &E::compressInd);
    text("et_compress_name", F::ExportCompressName, &E::compressName);
    text("et_compress_path", F::ExportCompressPath, &E::compressPath);
    text("et_compress_param", F::ExportCompressParameters, &E::compressParameters);
    text("et_trig_name", F::TriggerName, &E::triggerName);
    text("et_trig_path", F::TriggerPath, &E::triggerPath);
    text("et_trig_delimiter", F::TriggerDelimiter, &E::triggerDelimiter);
    // The fields are numbered from 1 and the array from 0, so parameter 1 goes to
    // triggerParameters[0]. The index is captured by value because the accessor is called after
    // the loop has ended.
    for (int index = 0; index < 3; ++index) {
        const StoredTextField& field = *F::ExportTriggerParameter(index + 1);
        columns.AddText(field.column, field, [index](E& e) -> CString& { return e.triggerParameters[index]; });
    }
    columns.AddNumber("et_procedure_key", &E::procedureKey);
    columns.AddLetter("et_transform_ind", F::TransformIndicator, &E::transformInd);
    columns.AddLetter("et_non_mandatory_ind", F::NonMandatoryIndicator, &E::nonMandatoryInd);
    columns.AddLetter("et_missing_col_act", F::MissingColumnAction, &E::missingColumnAction);
    // The record has no member for this text: it goes to the caller's string, from which the temp
    // table flag and the SSIS options are taken.
    columns.AddText("et_attributes", F::TableStorageAttributes, [&attributes](E&) -> CString& { return attributes; });
    columns.AddNumber("et_pct_free", &E::pctFree);
    columns.AddLetter("et_buffer_pool_ind", F::TableBufferPoolIndicator, &E::bufferPoolInd);
    text("et_export_options", F::ExportOptions, &E::exportOptions);
    text("et_from_clause", F::ExportFromClause, &E::fromClause);
    text("et_export_format", F::ExportFormat, &E::exportFormat);
    text("et_export_routine", F::ExportRoutine, &E::exportRoutine);
    // Columns et_doc_1 to et_doc_16 fill doc[0] to doc[15].
    for (int index = 0; index < 16; ++index) {
        CString name;
        name.Format("et_doc_%d", index + 1);
        columns.AddText(name, *F::ObjectDocumentation(index + 1), [index](E& e) -> CString& { return e.doc[index]; });
    }
    text("et_file_delimiter", F::FileDelimiter, &E::fileDelimiter);
    text("et_comments", F::ExportComments, &E::comments);
    columns.AddLetter("et_header_row_ind", F::ExportHeaderRowIndicator, &E::headerRowInd);
    text("et_enclosed_by", F::ExportEnclosedBy, &E::enclosedBy);
    text("et_indexspace", F::TableIndexSpace, &E::indexSpace);
}

// The where clause becomes one line without ";", and the file texts lose their
// surrounding white space; a delimiter made only of white space (a TAB) is kept.
void Clean(structVxlExport& record) {
    // A reference, so the edits below change the record itself. Dropping "\r" and turning "\n"
    // into a blank makes a Windows line end a single blank: "a = 1;\r\nAND b = 2" becomes "a = 1
    // AND b = 2".
    CString& where = record.whereClause;
    where.Remove(';');
    where.Remove('\r');
    where.Replace('\t', ' ');
    where.Replace('\n', ' ');
    for (CString* text : {&where, &record.fileName, &record.filePath, &record.triggerName, &record.triggerPath}) {
        text->Trim(kBlanks);
    }
    // Trim changes the string it is called on, so it works on a copy. " | " is stored as "|",
    // while a lone TAB trims to nothing and the record keeps its original.
    CString delimiter = record.fileDelimiter;
    if (!delimiter.Trim(kBlanks).IsEmpty()) {
        record.fileDelimiter = delimiter;
    }
}

}  // namespace

// The record is both the search key and the result. The columns are listed, the stored texts are
// checked, and only then is the row read and cleaned up. After false the record may already be
// changed, for instance its name put in upper case.
bool CVxlMetaCom::GetVxlExportInfo(structVxlExport& record) {
    // A name takes precedence over a key, so a caller searching by key must leave the name empty.
    // This is decided once, up front, because reading the row overwrites record.name.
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
    // Kept apart from the select list because the check of the stored texts and the real select
    // must cover the same rows.
    CString source = "FROM " + MetaSchema + "vx_export_tab ";
    std::vector<CString> values;
    if (byName) {
        // The name travels as a parameter, so no quote in it can end the literal.
        record.name.MakeUpper();
        // The column is upper-cased to match the upper-cased name, so letter case does not affect
        // the search.
        source += "WHERE UPPER(et_table_name) = ?";
        values.push_back(record.name);
    } else {
        source.AppendFormat("WHERE et_obj_key = %d", record.objectKey);
    }
    source += MetaTerminator;
    const CString sql = "SELECT " + columns.SelectList() + " " + source;
    StoredValueCheck storedTexts = columns.TextCheck(source, values);
    if (!RefuseStoredValueFaults(statement, storedTexts, "Attempt to fetch export info has failed")) {
        return false;
    }
    // The text check received the name through values; the select has a marker of its own that
    // needs it bound here.
    if (byName) {
        statement.BindText(1, record.name);
    }
    columns.Bind(statement);

    const MetaCheck check{.appendDriverText = true, .ignoreNative100 = true};
    const CString failure = "Attempt to fetch export info has failed";
    int rows = 0;
    CString owner, refusal;
    // Names the export in a refusal. It is built before the read, while record.name still holds
    // the name searched for.
    if (byName) {
        owner = "export " + record.name;
    } else {
        owner.Format("export %d", record.objectKey);
    }
    const bool read = ReadRows(
        statement, sql, failure, failure,
        [&] {
            // Counted ahead of the refusal test, so the total covers each fetched row.
            ++rows;
            if (!refusal.IsEmpty()) {
                return;
            }
            // A second row would overwrite the first in the record; the row count at the end turns
            // that case into false.
            refusal = columns.CopyTo(record, owner);
            if (refusal.IsEmpty()) {
                // The options are taken from the attributes only once the row's texts were copied
                // without a refusal.
                record.useTempTable = HasOptionFlag(attributes, "UseTempTable=true");
                ParseSsisOptions(attributes, record.ssis);
            }
        },
        check);
    if (!read || ReportRefusal(*this, refusal)) {
        return false;
    }
    Clean(record);
    // No row gives false, and so do several, such as two exports whose names differ only in letter
    // case.
    return rows == 1;
}
