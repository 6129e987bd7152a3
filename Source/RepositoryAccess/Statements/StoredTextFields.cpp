// The declarations of the stored text fields.
#include "RepositoryAccess/StoredTextFields.h"

#include <array>
#include <vector>

#include "_COMMON/ColumnWidths.h"

namespace StoredText {

namespace {

using enum StoredEncoding;
using enum StoredFraming;

// The column of a generation spec or where clause and the two of its continuation
// hold 3 * 4000 characters, less the marker that announces the continuation.
constexpr int kContinuedWidth = 3 * ColumnWidth::LongText - 9;
// A view's text is followed in the same columns by its end marker, "~ENDGEN~;" or
// "~ENDWHERE~;".
constexpr int kViewGenerationSpecWidth = kContinuedWidth - 9;
// With a long text of 4000 characters a continued text takes 12000 - 9 = 11991, so a view's where
// clause may take 11991 - 11 = 11980 and its generation spec 11991 - 9 = 11982. The two differ
// because the end markers do, and a marker that changes its length has to change its width here.
constexpr int kViewWhereClauseWidth = kContinuedWidth - 11;
// Each column of an attribute request holds one piece of its text.
constexpr int kPiece = ColumnWidth::LongText;

// The columns of the attribute requests, in text order.
constexpr const char* kText1[] = {"ta_text_1"};
// The order in these arrays is the order in which the pieces make up the text, and the first entry
// also becomes the field's column. The arrays live as long as the process, which the fields need,
// because a field keeps a span on its array and no copy of it.
constexpr const char* kText3To4[] = {"ta_text_3", "ta_text_4"};
// An array of one column makes RequestText declare the text as Whole, so it is read from that
// column alone.
constexpr const char* kText5[] = {"ta_text_5"};
constexpr const char* kText6[] = {"ta_text_6"};
constexpr const char* kText7[] = {"ta_text_7"};
constexpr const char* kText8[] = {"ta_text_8"};
// In the 'P' row these two columns are one text of two pieces (request 9). In the 'S' row the same
// two columns are separate texts, requests 6 and 7, which is why kText6 and kText7 exist beside
// this array.
constexpr const char* kText6To7[] = {"ta_text_6", "ta_text_7"};
// Request 10 reads this column from the 'S' row. Columns 9 to 11 of that row have no request
// number; they are declared by name further down, as the index analyze and statistics commands.
constexpr const char* kText12[] = {"ta_text_12"};
// Five pieces of 4000 characters give a text of up to 20000. The 'A', 'D' and 'T' rows share this
// layout, so a change here changes requests 11, 12 and 16 together.
constexpr const char* kText1To5[] = {"ta_text_1", "ta_text_2", "ta_text_3", "ta_text_4", "ta_text_5"};
// Used for the 'A' row (request 13) and the 'M' row (request 17). The 'S' row has a column of this
// name too, declared by name as IndexQuickAnalyzeCommand.
constexpr const char* kText10[] = {"ta_text_10"};
// In the 'M' row this column is a whole text (request 18), while in the 'P' row it is the first of
// two pieces (request 3).
constexpr const char* kText3[] = {"ta_text_3"};
// In the 'C' row these columns follow ta_text_1, where the custom generation spec begins, and come
// before ta_text_4, where the custom where clause begins.
constexpr const char* kText2To3[] = {"ta_text_2", "ta_text_3"};
// The two columns after ta_text_4 of the 'C' row, so the six text columns of that row divide into
// two runs of three.
constexpr const char* kText5To6[] = {"ta_text_5", "ta_text_6"};
// This column is not one long piece wide, so request 23 spells its field out instead of going
// through RequestText, which would give it the width of a long text.
constexpr const char* kIndicator1[] = {"ta_ind_1"};
constexpr const char* kBuildParameter[] = {"sma_build_parameter"};
// Two pieces, as request 3 has in the attributes table, so that either form of the request takes a
// text of up to 8000 characters.
constexpr const char* kWhereExtend[] = {"sma_where_extend_1", "sma_where_extend_2"};
constexpr const char* kGenSpecExtend[] = {"sma_gen_spec_extend_1", "sma_gen_spec_extend_2"};
// Five pieces like kText1To5, so request 11 has room for the same 20000 characters in both of its
// forms.
constexpr const char* kAutoAdd[] = {"sma_autoadd_1", "sma_autoadd_2", "sma_autoadd_3", "sma_autoadd_4",
                                    "sma_autoadd_5"};
constexpr const char* kAutoAddProcedure[] = {"sma_autoadd_proc"};
// The custom extensions are columns of vx_source_mapping_xat, where the other source-mapping
// arrays name columns of vx_source_mapping_att. Each array has to be paired with its own table in
// kSourceMappingRequestTexts.
constexpr const char* kCustomGenSpecExtend[] = {"smx_custom_gen_spec_extend_1", "smx_custom_gen_spec_extend_2"};
constexpr const char* kCustomWhereExtend[] = {"smx_custom_where_extend_1", "smx_custom_where_extend_2"};

// A request's text in the columns of rows, a piece of the longest text a column holds each.
constexpr StoredTextField RequestText(const char* table, const char* rows, std::span<const char* const> columns) {
    // The span must hold at least one column, since columns[0] is read next. The count is made an
    // int because it is multiplied into the field's width, which is an int.
    const int count = static_cast<int>(columns.size());
    // The width is that of the whole text: two columns give 8000 and Pieces, one column gives 4000
    // and Whole. ColumnWidthOf relies on this product when it divides the width by the number of
    // pieces. The columns are handed over even when there is just one, and ColumnsOf then returns
    // that same one.
    return {table, columns[0], count * kPiece, Bytes, count == 1 ? Whole : Pieces, rows, columns};
}

// Ties a request number to its field. The field is held by value inside the table, and the lookups
// give out its address, so the tables must stay objects of static storage.
struct NumberedText {
    int request;
    StoredTextField field;
};

// The requests whose row of vx_table_attributes holds a text. Request 23 keeps
// its text in an indicator column of one character; 19 and 20 hold the
// continuation of the custom generation spec and where clause of the 'C' row.
const NumberedText kAttributeRequestTexts[] = {
    {2, RequestText("vx_table_attributes", "ta_type = 'P'", kText1)},
    {3, RequestText("vx_table_attributes", "ta_type = 'P'", kText3To4)},
    {4, RequestText("vx_table_attributes", "ta_type = 'S'", kText1)},
    {5, RequestText("vx_table_attributes", "ta_type = 'S'", kText5)},
    {6, RequestText("vx_table_attributes", "ta_type = 'S'", kText6)},
    {7, RequestText("vx_table_attributes", "ta_type = 'S'", kText7)},
    {8, RequestText("vx_table_attributes", "ta_type = 'S'", kText8)},
    {9, RequestText("vx_table_attributes", "ta_type = 'P'", kText6To7)},
    {10, RequestText("vx_table_attributes", "ta_type = 'S'", kText12)},
    {11, RequestText("vx_table_attributes", "ta_type = 'A'", kText1To5)},
    {12, RequestText("vx_table_attributes", "ta_type = 'D'", kText1To5)},
    {13, RequestText("vx_table_attributes", "ta_type = 'A'", kText10)},
    {14, RequestText("vx_table_attributes", "ta_type = 'O'", kText1)},
    {15, RequestText("vx_table_attributes", "ta_type = 'B'", kText1)},
    {16, RequestText("vx_table_attributes", "ta_type = 'T'", kText1To5)},
    {17, RequestText("vx_table_attributes", "ta_type = 'M'", kText10)},
    {18, RequestText("vx_table_attributes", "ta_type = 'M'", kText3)},
    {19, RequestText("vx_table_attributes", "ta_type = 'C'", kText2To3)},
    {20, RequestText("vx_table_attributes", "ta_type = 'C'", kText5To6)},
    {21, RequestText("vx_table_attributes", "ta_type = 'E'", kText1)},
    {23, {"vx_table_attributes", "ta_ind_1", ColumnWidth::Indicator, Bytes, Whole, "ta_type = 'U'", kIndicator1}},
};

// The requests that have a source-mapping form, in the one row of their table per source mapping.
const NumberedText kSourceMappingRequestTexts[] = {
    {2, RequestText("vx_source_mapping_att", "", kBuildParameter)},
    {3, RequestText("vx_source_mapping_att", "", kWhereExtend)},
    {9, RequestText("vx_source_mapping_att", "", kGenSpecExtend)},
    {11, RequestText("vx_source_mapping_att", "", kAutoAdd)},
    {13, RequestText("vx_source_mapping_att", "", kAutoAddProcedure)},
    {19, RequestText("vx_source_mapping_xat", "", kCustomGenSpecExtend)},
    {20, RequestText("vx_source_mapping_xat", "", kCustomWhereExtend)},
};

// Searches by the stored number and not by position, because the request numbers have gaps: the
// attributes table goes from 21 to 23 and the source-mapping table from 3 to 9. Entries may
// therefore stand in any order, but a number entered twice would always give its first entry.
template <size_t N>
const StoredTextField* NumberedField(const NumberedText (&texts)[N], int request) {
    // The loop variable has to be a reference. With a copy, the address returned below would point
    // at a local that is gone once the function returns.
    for (const NumberedText& text : texts) {
        if (text.request == request) {
            return &text.field;
        }
    }
    // A number without a text is an ordinary answer, such as 22 for the attributes table or 4 for
    // the source mappings, so callers must test the pointer before using it.
    return nullptr;
}

// Field number of numbered fields, counted from 1; nullptr for another number.
template <size_t N>
const StoredTextField* NumberedColumn(const std::array<StoredTextField, N>& fields, int number) {
    // The range is checked before the subtraction, so 0 or a negative number never turns into a
    // huge unsigned index. With 16 fields, number 1 gives index 0, number 16 gives index 15, and
    // 17 gives nullptr. N is cast to int so that the comparison stays signed.
    return number >= 1 && number <= static_cast<int>(N) ? &fields[static_cast<size_t>(number - 1)] : nullptr;
}

// Fields of one table and width whose columns are numbered, in number order.
template <size_t N>
constexpr std::array<StoredTextField, N> NumberedColumns(const char* table, const char* const (&columns)[N], int width,
                                                         const char* rows = "") {
    // The result takes its length from the array of column names, so the two cannot get out of
    // step, and the loop below fills each element.
    std::array<StoredTextField, N> fields{};
    for (size_t i = 0; i < N; ++i) {
        // The pieces are left out here, so ColumnsOf falls back on the field's single column. Each
        // numbered column is a text of its own and is never joined with its neighbours.
        fields[i] = {table, columns[i], width, Bytes, Whole, rows};
    }
    return fields;
}

// The position in the array is the number that MetaAdminIndicator takes: ma_ind_3 is number 3
// because it stands third. A name inserted or moved here renumbers those after it without any
// error.
constexpr const char* kMetaAdminIndicatorColumns[] = {"ma_ind_1", "ma_ind_2", "ma_ind_3", "ma_ind_4",
                                                      "ma_ind_5", "ma_ind_6", "ma_ind_7", "ma_ind_8"};
// Several kinds of row in vx_table_attributes use ta_ind_1: here the 'L' row, in request 23 the
// 'U' row, and in two fields declared by name the 'P' and 'F' rows. Only the row condition of a
// field tells them apart.
constexpr const char* kTemplateLinkCodeColumns[] = {"ta_ind_1", "ta_ind_2", "ta_ind_3",  "ta_ind_4",
                                                    "ta_ind_5", "ta_ind_6", "ta_ind_7",  "ta_ind_8",
                                                    "ta_ind_9", "ta_ind_10", "ta_ind_11", "ta_ind_12"};
// kColumnDocumentation has columns of these same names, but in vx_ZAAA_col. The table name in the
// field decides which documentation is meant.
constexpr const char* kDocumentationColumns[] = {
    "vx_ZA_doc_1", "vx_ZA_doc_2",  "vx_ZA_doc_3",  "vx_ZA_doc_4",  "vx_ZA_doc_5",  "vx_ZA_doc_6",
    "vx_ZA_doc_7", "vx_ZA_doc_8",  "vx_ZA_doc_9",  "vx_ZA_doc_10", "vx_ZA_doc_11", "vx_ZA_doc_12",
    "vx_ZA_doc_13", "vx_ZA_doc_14", "vx_ZA_doc_15", "vx_ZA_doc_16"};

constexpr const char* kExportTriggerParameterColumns[] = {"et_trig_param_1", "et_trig_param_2", "et_trig_param_3"};

// Being constexpr, the array is built at compile time and is ready before any code can ask for a
// field, and the pointers that MetaAdminIndicator returns stay valid for the whole process.
constexpr auto kMetaAdminIndicators =
    NumberedColumns("vx_meta_admin", kMetaAdminIndicatorColumns, ColumnWidth::AdminSetting, "ma_type = 'C'");
// The row condition goes into each of the twelve fields, and each takes a text of indicator width,
// not one text spread over twelve columns.
constexpr auto kTemplateLinkCodes =
    NumberedColumns("vx_table_attributes", kTemplateLinkCodeColumns, ColumnWidth::Indicator, "ta_type = 'L'");
// Sixteen separate texts, each with the full width of a long text. This is unlike a request of
// several pieces, whose declared width is the sum over its columns.
constexpr auto kObjectDocumentation = NumberedColumns("vx_ZAAA_tab", kDocumentationColumns, ColumnWidth::LongText);
// A file name and a folder of a load table or export, and its delimiters.
constexpr int kFileNameWidth = 256;
// Also the width of an export's trigger parameters and compression parameters, so a change for the
// sake of folders changes those as well.
constexpr int kFilePathWidth = 1024;
// Shared by the trigger delimiter and the file delimiter. The text an export encloses its values
// in has a width of its own, which is two characters more.
constexpr int kDelimiterWidth = 10;
// What an export encloses its values in.
constexpr int kEnclosedByWidth = 12;
// The parameters are as wide as a folder path, so each can hold a full path of 1024 characters.
constexpr auto kExportTriggerParameters =
    NumberedColumns("vx_export_tab", kExportTriggerParameterColumns, kFilePathWidth);
// The file extension of a script language.
constexpr int kFileExtensionWidth = 16;

// The JSON settings texts are read into buffers of 32000 characters.
constexpr int kAttributeJsonWidth = 31999;

// Configuration names are read into buffers of 200 bytes.
constexpr int kUiConfigNameWidth = 199;
// The option text of an object type holds two long texts' worth.
constexpr int kObjectTypeOptionsWidth = 2 * ColumnWidth::LongText;
// A load table's name, which names the table it loads into.
constexpr int kLoadTableNameWidth = 256;
// A Teradata locking clause, such as "LOCKING ROW FOR ACCESS".
constexpr int kLockModeWidth = 24;
// A load table's action program.
constexpr int kActionProgramWidth = 8192;
// A configuration document is read into a buffer of 32000 characters.
constexpr int kUiConfigDocumentWidth = 31999;
// The names of repository parameters are declared VARCHAR(256) in the schema.
constexpr int kParameterNameWidth = 256;
// A scheduler's stop message.
constexpr int kSchedulerStopMessageWidth = 256;
// A time as a driver renders it: six fractional digits (DB2, Teradata, PostgreSQL)
// take 26 characters, a time zone six more.
constexpr int kRenderedTimeWidth = 32;
// The purpose of a script.
constexpr int kScriptPurposeWidth = 256;
// The prefix and postfix that an object type puts around its objects' names.
constexpr int kObjectTypeAffixWidth = 12;
// The type of a UI configuration.
constexpr int kUiConfigTypeWidth = 66;

}  // namespace

// Each declaration gives the table, column, width, encoding and framing, and where the column is
// shared by kinds of row, the condition that picks them. The encoding matters when the value is
// read: StoredTextColumn::Read checks a Utf8 field with UnusableTextRefusal and any other with
// CutTextRefusal. A field added here must also be entered in kNamedFields, or AllFields will not
// include it.
const StoredTextField TargetName{"vx_dbc_target", "dt_name", ColumnWidth::Name, Utf8, Whole};
const StoredTextField TargetDatabase{"vx_dbc_target", "dt_database", ColumnWidth::DatabaseName, Utf8, Whole};
const StoredTextField TargetSchema{"vx_dbc_target", "dt_schema", ColumnWidth::DatabaseName, Utf8, Whole};
// The URL and the directory of a target share one width, so either can hold what the other can.
const StoredTextField TargetWorkUrl{"vx_dbc_target", "dt_work_url", ColumnWidth::TargetLocation, Utf8, Whole};
const StoredTextField TargetWorkDirectory{"vx_dbc_target", "dt_work_dir", ColumnWidth::TargetLocation, Utf8, Whole};
const StoredTextField TargetAttributes{"vx_dbc_target", "dt_tgt_attributes", ColumnWidth::LongText, Utf8, Whole};
// The width is one less than the reader's buffer of 200 bytes, which leaves 199 for the name
// itself. The name is read as Utf8, while the document of the same row is read as Bytes.
const StoredTextField UiConfigName{"vx_ui_config", "uc_name", kUiConfigNameWidth, Utf8, Whole};
const StoredTextField UiConfigDocument{"vx_ui_config", "uc_config_json", kUiConfigDocumentWidth, Bytes, Whole};
// The one field with the framing OptionValue. Its 8000 characters lie in a single column, so
// ColumnWidthOf returns the full width for it and does not halve it.
const StoredTextField ObjectTypeOptions{"vx_obj_type", "ot_options", kObjectTypeOptionsWidth, Bytes, OptionValue};
const StoredTextField LoadActionProgram{"vx_load_act", "la_program", kActionProgramWidth, Bytes, Whole};
// The column named here is where the text starts, and the width covers the continuation columns as
// well. The field doesn't list those, so ColumnsOf gives vx_ZA_gen_spec alone and ColumnWidthOf
// gives 11991, which is the length of the joined text and not of this column.
const StoredTextField GenerationSpec{"vx_ZAAA_tab", "vx_ZA_gen_spec", kContinuedWidth, Bytes, Continued};
const StoredTextField WhereClause{"vx_ZAAA_tab", "vx_ZA_where", kContinuedWidth, Bytes, Continued};
// The text starts in ta_text_1 of the 'C' row, and its continuation is the text of request 19.
// Together they are 4000 + 8000 characters, less the 9 of the marker, which is the declared 11991.
const StoredTextField CustomGenerationSpec{"vx_table_attributes", "ta_text_1", kContinuedWidth, Bytes, Continued,
                                           "ta_type = 'C'"};
// Starts at ta_text_4 because the three columns before it belong to the custom generation spec.
// Its continuation is the text of request 20.
const StoredTextField CustomWhereClause{"vx_table_attributes", "ta_text_4", kContinuedWidth, Bytes, Continued,
                                        "ta_type = 'C'"};
// ViewFramed sets the two view texts apart from Continued ones: an end marker follows the text,
// and the declared width already leaves room for it. The widths of the two fields must not be
// swapped, since their markers differ in length.
const StoredTextField ViewGenerationSpec{"vx_view_tab", "vt_gen_spec", kViewGenerationSpecWidth, Bytes, ViewFramed};
const StoredTextField ViewWhereClause{"vx_view_tab", "vt_where", kViewWhereClauseWidth, Bytes, ViewFramed};
// Column ta_text_1 holds a different text in each kind of row, such as request 2 in the 'P' row
// and SharedSecret in the 'Z' row. The condition on ta_type is therefore part of the field's
// identity and has to agree with the query that reads it.
const StoredTextField ScriptAssignmentText{"vx_table_attributes", "ta_text_1", ColumnWidth::LongText, Bytes, Whole,
                                           "ta_type = 'K'"};
const StoredTextField TemplateName{"vx_tem_header", "th_name", ColumnWidth::Name, Bytes, Whole};
// A template's author has the width of a long text, whereas the authors of procedures, scripts and
// exports have that of a name. A buffer sized for one of those does not fit here.
const StoredTextField TemplateAuthor{"vx_tem_header", "th_author", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TemplatePurpose{"vx_tem_header", "th_purpose", ColumnWidth::LongText, Bytes, Whole};
// The status of a template has the width of a name, that of a procedure has the width Status, and
// that of a script is an indicator. The three are not interchangeable.
const StoredTextField TemplateStatus{"vx_tem_header", "th_status", ColumnWidth::Name, Bytes, Whole};
const StoredTextField HierarchyName{"vx_hie_header", "hh_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField HierarchyDescription{"vx_hie_header", "hh_description", ColumnWidth::Description, Bytes, Whole};
const StoredTextField ScriptType{"vx_scr_header", "sh_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnName{"vx_ZAAA_col", "vx_ZA_col_name", ColumnWidth::Name, Bytes, Whole};
// The parent and child sides have the same width for table and column, so one reader can treat
// both ends of a relationship alike.
const StoredTextField RelationshipParentTable{"vx_table_joins", "tj_parent_table", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipParentColumn{"vx_table_joins", "tj_parent_column", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipChildTable{"vx_table_joins", "tj_child_table", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipChildColumn{"vx_table_joins", "tj_child_column", ColumnWidth::Name, Bytes, Whole};
const StoredTextField IndexColumnName{"vx_index_col", "ic_column", ColumnWidth::Name, Bytes, Whole};
// Its column holds longer names than its readers take, which refuse them.
const StoredTextField ExportSourceTable{"vx_export_col", "ec_src_table", ColumnWidth::SourceName, Bytes, Whole};
const StoredTextField JobRunName{"vx_wrk_job_run", "wjr_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ObjectDescription{"vx_ZAAA_tab", "vx_ZA_description", ColumnWidth::Description, Bytes, Whole};
// Has the same width as the database home of a connection, DirectoryPath, and not the width
// TargetLocation that a target's work directory uses.
const StoredTextField ConnectionWorkDirectory{"vx_dbc_connect", "dc_work_dir", ColumnWidth::DirectoryPath, Bytes,
                                              Whole};
const StoredTextField ObjectTypeTablespace{"vx_obj_type", "ot_tablespace", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ObjectTypeIndexTablespace{"vx_obj_type", "ot_index_tablespace", ColumnWidth::Name, Bytes, Whole};
// Here mn_object is the column with the width of a name, and the default name itself, in mn_name,
// has the width of a description. The field names make it easy to take one for the other.
const StoredTextField DefaultNameColumn{"vx_meta_names", "mn_object", ColumnWidth::Name, Bytes, Whole};
const StoredTextField DefaultName{"vx_meta_names", "mn_name", ColumnWidth::Description, Bytes, Whole};
const StoredTextField ColumnSourceStrategy{"vx_ZAAA_col", "vx_ZA_src_strategy", ColumnWidth::LongText, Bytes,
                                           Whole};
// Unlike ObjectDescription and HierarchyDescription, this description has just the width of a
// name.
const StoredTextField ObjectTypeDescription{"vx_obj_type", "ot_description", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ColumnDataType{"vx_ZAAA_col", "vx_ZA_data_type", ColumnWidth::DataType, Bytes, Whole};
const StoredTextField ColumnNullsFlag{"vx_ZAAA_col", "vx_ZA_nulls_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnFormat{"vx_ZAAA_col", "vx_ZA_format", ColumnWidth::ColumnFormat, Bytes, Whole};
// A column's display name has a width of its own, while ObjectDisplayName uses that of a name.
const StoredTextField ColumnDisplayName{"vx_ZAAA_col", "vx_ZA_display_name", ColumnWidth::ColumnDisplayName, Bytes,
                                        Whole};
const StoredTextField ColumnCaseFlag{"vx_ZAAA_col", "vx_ZA_case_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnCompressFlag{"vx_ZAAA_col", "vx_ZA_compress_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnCompressValue{"vx_ZAAA_col", "vx_ZA_compress_value", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ColumnDefaultValue{"vx_ZAAA_col", "vx_ZA_default_value", ColumnWidth::DefaultValue, Bytes, Whole};
const StoredTextField ColumnNumericFlag{"vx_ZAAA_col", "vx_ZA_numeric_flag", ColumnWidth::Indicator, Bytes, Whole};
// Source tables and columns take the width SourceName, the same as ExportSourceTable, and not the
// width Name that repository tables and columns have. ColumnPreJoinSource, in the same row, does
// have the width Name.
const StoredTextField ColumnSourceTable{"vx_ZAAA_col", "vx_ZA_src_table", ColumnWidth::SourceName, Bytes, Whole};
const StoredTextField ColumnSourceColumn{"vx_ZAAA_col", "vx_ZA_src_column", ColumnWidth::SourceName, Bytes, Whole};
// The transformation takes two fields of very different width: an indicator for its type and a
// long text for its code.
const StoredTextField ColumnTransformType{"vx_ZAAA_col", "vx_ZA_transform_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnTransformCode{"vx_ZAAA_col", "vx_ZA_transform_code", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ColumnAttributes{"vx_ZAAA_col", "vx_ZA_attributes", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ColumnJoinFlag{"vx_ZAAA_col", "vx_ZA_join_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnKeyType{"vx_ZAAA_col", "vx_ZA_key_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnPreJoinSource{"vx_ZAAA_col", "vx_ZA_pre_join_source", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ColumnAdditiveFlag{"vx_ZAAA_col", "vx_ZA_additive_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnZeroKeyValue{"vx_ZAAA_col", "vx_ZA_zero_key_value", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ColumnEulFlag{"vx_ZAAA_col", "vx_ZA_eul_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnArtificialKeyFlag{"vx_ZAAA_col", "vx_ZA_artificial_key_ind", ColumnWidth::Indicator, Bytes,
                                              Whole};

namespace {

// The position gives the number, as in the arrays of numbered columns. The size comes from
// ColumnDocumentationCount: more entries than that do not compile, but fewer would leave empty
// fields at the end, which CollectFields would still hand out. The count and the list have to
// change together.
const StoredTextField kColumnDocumentation[ColumnDocumentationCount] = {
    {"vx_ZAAA_col", "vx_ZA_doc_1", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_2", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_3", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_4", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_5", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_6", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_7", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_8", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_9", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_10", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_11", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_12", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_13", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_14", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_15", ColumnWidth::LongText, Bytes, Whole},
    {"vx_ZAAA_col", "vx_ZA_doc_16", ColumnWidth::LongText, Bytes, Whole},
};

}  // namespace

// The number runs from 1 to ColumnDocumentationCount, so 1 gives the first entry and 16 the
// sixteenth. The caller must keep to that range, because a reference has no way to say that there
// is no such field; ObjectDocumentation answers nullptr in that case.
const StoredTextField& ColumnDocumentation(int number) { return kColumnDocumentation[number - 1]; }

// These fields describe how a table is stored and are read from its own row, each whole from one
// column. Those that name something have the width of a name, and those that carry free text, such
// as the partition function, have that of a long text.
const StoredTextField TablePostFix{"vx_ZAAA_tab", "vx_ZA_post_fix", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TableStorageAttributes{"vx_ZAAA_tab", "vx_ZA_attributes", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TableIndexSpace{"vx_ZAAA_tab", "vx_ZA_indexspace", ColumnWidth::Name, Bytes, Whole};
const StoredTextField TableDataBlockSize{"vx_ZAAA_tab", "vx_ZA_data_block_size", ColumnWidth::DataBlockSize, Bytes,
                                         Whole};
const StoredTextField TablePartitionFunction{"vx_ZAAA_tab", "vx_ZA_part_function", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TablePartitionScheme{"vx_ZAAA_tab", "vx_ZA_part_scheme", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TableMultisetIndicator{"vx_ZAAA_tab", "vx_ZA_multiset_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField TableFallbackIndicator{"vx_ZAAA_tab", "vx_ZA_fallback_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField TableTypeIndicator{"vx_ZAAA_tab", "vx_ZA_type_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField TableBufferPoolIndicator{"vx_ZAAA_tab", "vx_ZA_buffer_pool_ind", ColumnWidth::Indicator, Bytes,
                                               Whole};
const StoredTextField TablePrimaryIndexCode{"vx_ZAAA_tab", "vx_ZA_primary_index_unique", ColumnWidth::Indicator, Bytes,
                                            Whole};
// Not the same as ViewWhereClause: this one is a plain text of one column in vx_ZAAA_tab, while
// the other is a framed text of up to 11980 characters in vx_view_tab.
const StoredTextField ViewWhere{"vx_ZAAA_tab", "vx_ZA_view_where", ColumnWidth::LongText, Bytes, Whole};
// The clause "LOCKING ROW FOR ACCESS" has 22 characters, so it fits the 24 of this width with two
// to spare. The lock mode of a view replica uses the same width.
const StoredTextField ViewLockMode{"vx_view_tab", "vt_lock_mode", kLockModeWidth, Bytes, Whole};
const StoredTextField IndexName{"vx_index_header", "ih_index_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField IndexOptions{"vx_index_header", "ih_index_options", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField IndexRebuildFrequency{"vx_index_header", "ih_rebuild_freq", ColumnWidth::Name, Bytes, Whole};
const StoredTextField IndexType{"vx_index_header", "ih_index_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexUnique{"vx_index_header", "ih_unique", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexActive{"vx_index_header", "ih_active", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexClustered{"vx_index_header", "ih_clustered_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexPreDrop{"vx_index_header", "ih_pre_drop_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexKeyType{"vx_index_header", "ih_key_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexForeignFlag{"vx_index_header", "ih_foreign_flag", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexTablespace{"vx_index_header", "ih_tablespace", ColumnWidth::Name, Bytes, Whole};
// Holds the partition type from ih_partition_type. The similarly named column ih_index_partition
// belongs to IndexHashDistribution below and is a long text, not an indicator.
const StoredTextField IndexPartitionType{"vx_index_header", "ih_partition_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexBufferPool{"vx_index_header", "ih_buffer_pool_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField IndexHashDistribution{"vx_index_header", "ih_index_partition", ColumnWidth::LongText, Bytes,
                                            Whole};
const StoredTextField IndexHashOrderBy{"vx_index_header", "ih_index_order_by", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField IndexWhere{"vx_index_header", "ih_where", ColumnWidth::LongText, Bytes, Whole};
// The foreign table and column belong to a column of the index and so come from vx_index_col,
// while the flag that marks a foreign index is in the header row.
const StoredTextField IndexForeignTable{"vx_index_col", "ic_foreign_table", ColumnWidth::Name, Bytes, Whole};
const StoredTextField IndexForeignColumn{"vx_index_col", "ic_foreign_column", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ViewReplicaName{"vx_view_repl", "vr_view_name", ColumnWidth::Name, Bytes, Whole};
// A replica's database has the width Name, whereas the databases of targets and connections have
// the width DatabaseName.
const StoredTextField ViewReplicaDatabase{"vx_view_repl", "vr_database", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ViewReplicaSchema{"vx_view_repl", "vr_schema", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ViewReplicaDescription{"vx_view_repl", "vr_description", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ViewReplicaActive{"vx_view_repl", "vr_active", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ViewReplicaWhere{"vx_view_repl", "vr_view_where", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ViewReplicaTypeIndicator{"vx_view_repl", "vr_type_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ViewReplicaAttributes{"vx_view_repl", "vr_attributes", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ViewReplicaLockMode{"vx_view_repl", "vr_lock_mode", kLockModeWidth, Bytes, Whole};
const StoredTextField ConnectionName{"vx_dbc_connect", "dc_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ConnectionType{"vx_dbc_connect", "dc_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ConnectionMethod{"vx_dbc_connect", "dc_method", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ConnectionHost{"vx_dbc_connect", "dc_host_id", ColumnWidth::Name, Bytes, Whole};
// The database link shares the width of a database name, so it may be as long as the database
// field that follows it.
const StoredTextField ConnectionDatabaseLink{"vx_dbc_connect", "dc_dblink_id", ColumnWidth::DatabaseName, Bytes, Whole};
const StoredTextField ConnectionDatabase{"vx_dbc_connect", "dc_database_id", ColumnWidth::DatabaseName, Bytes, Whole};
const StoredTextField ConnectionOdbcSource{"vx_dbc_connect", "dc_odbc_source", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ConnectionDatabaseHome{"vx_dbc_connect", "dc_database_home", ColumnWidth::DirectoryPath, Bytes,
                                             Whole};
// The login prompts and actions, together with the command prompt, share the width LoginDialogue,
// so each step of the dialogue may be as long as any other.
const StoredTextField ConnectionPreLoginAction{"vx_dbc_connect", "dc_pre_login_act", ColumnWidth::LoginDialogue, Bytes,
                                               Whole};
const StoredTextField ConnectionLoginPrompt{"vx_dbc_connect", "dc_login_prompt", ColumnWidth::LoginDialogue, Bytes,
                                            Whole};
const StoredTextField ConnectionPasswordPrompt{"vx_dbc_connect", "dc_password_prompt", ColumnWidth::LoginDialogue, Bytes,
                                               Whole};
const StoredTextField ConnectionPostLoginAction{"vx_dbc_connect", "dc_post_login_act", ColumnWidth::LoginDialogue, Bytes,
                                                Whole};
const StoredTextField ConnectionCommandPrompt{"vx_dbc_connect", "dc_command_prompt", ColumnWidth::LoginDialogue, Bytes,
                                              Whole};
const StoredTextField ConnectionTelnetAttributes{"vx_dbc_connect", "dc_telnet_attributes", ColumnWidth::LongText, Bytes,
                                                 Whole};
const StoredTextField ConnectionAttributes{"vx_dbc_connect", "dc_attributes", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ConnectionConnectString{"vx_dbc_connect", "dc_connect_string", ColumnWidth::LongText, Bytes,
                                              Whole};
const StoredTextField ConnectionServer{"vx_dbc_connect", "dc_server", ColumnWidth::LongText, Bytes, Whole};
// The users and passwords of a connection share one width and are declared like any other Bytes
// text. StoredFieldName names the table and column of such a field and never includes its value.
const StoredTextField ConnectionExtractUser{"vx_dbc_connect", "dc_extract_userid", ColumnWidth::Credential, Bytes, Whole};
const StoredTextField ConnectionExtractPassword{"vx_dbc_connect", "dc_extract_pwd", ColumnWidth::Credential, Bytes,
                                                Whole};
const StoredTextField ConnectionAdminUser{"vx_dbc_connect", "dc_admin_userid", ColumnWidth::Credential, Bytes, Whole};
const StoredTextField ConnectionAdminPassword{"vx_dbc_connect", "dc_admin_pwd", ColumnWidth::Credential, Bytes, Whole};
const StoredTextField ConnectionAuthentication{"vx_dbc_connect", "dc_authentication", ColumnWidth::LongText, Bytes,
                                               Whole};
// A load table's column holds longer names than its readers take, which refuse them.
const StoredTextField ObjectTableName{"vx_ZAAA_tab", "vx_ZA_table_name", ColumnWidth::Name, Bytes, Whole};
// Wider than ObjectTableName, which keeps to the width Name. Code that copies a load table's name
// into a buffer made for an object's table name has to deal with names of up to 256 characters.
const StoredTextField LoadTableName{"vx_load_tab", "lt_table_name", kLoadTableNameWidth, Bytes, Whole};
const StoredTextField ObjectName{"vx_obj_object", "oo_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ParameterName{"dss_parameter", "dss_parameter_name", kParameterNameWidth, Bytes, Whole};
// The value is read as Utf8 but the parameter's name as Bytes, so the two fields of one row go
// through different checks in StoredTextColumn::Read.
const StoredTextField ParameterValue{"dss_parameter", "dss_parameter_value", ColumnWidth::LongText, Utf8, Whole};
const StoredTextField ExtendedPropertyValue{"vx_ext_prop_value", "epv_value", ColumnWidth::LongText, Utf8, Whole};
const StoredTextField SchedulerType{"vx_wrk_scheduler", "vx_type_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField SchedulerName{"vx_wrk_scheduler", "vx_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField SchedulerHost{"vx_wrk_scheduler", "vx_host", ColumnWidth::Name, Bytes, Whole};
const StoredTextField SchedulerUser{"vx_wrk_scheduler", "vx_username", ColumnWidth::Name, Bytes, Whole};
const StoredTextField SchedulerStopMessage{"vx_wrk_scheduler", "vx_stop_msg", kSchedulerStopMessageWidth, Bytes,
                                           Whole};
// Times are read as rendered text. The date takes 10 characters, the separator 1, the time 8, the
// point 1 and the fraction 6, which makes 26; a zone of 6 more fills the 32 exactly.
const StoredTextField SchedulerStartDate{"vx_wrk_scheduler", "vx_start_date", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField SchedulerActiveDate{"vx_wrk_scheduler", "vx_active_date", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField SchedulerStopDate{"vx_wrk_scheduler", "vx_stop_date", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ProcedureLockIndicator{"vx_pro_header", "ph_lock_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ProcedureType{"vx_pro_header", "ph_type", ColumnWidth::Indicator, Bytes, Whole};
// The width Purpose is used here and not for scripts, whose purpose has its own constant of 256
// characters.
const StoredTextField ProcedurePurpose{"vx_pro_header", "ph_purpose", ColumnWidth::Purpose, Bytes, Whole};
const StoredTextField ProcedureAuthor{"vx_pro_header", "ph_author", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ProcedureStatus{"vx_pro_header", "ph_status", ColumnWidth::Status, Bytes, Whole};
const StoredTextField ProcedureCreateTime{"vx_pro_header", "ph_created", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ProcedureUpdateTime{"vx_pro_header", "ph_updated", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ProcedureCompileTime{"vx_pro_header", "ph_compiled", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ProcedureDocumentation{"vx_pro_header", "ph_doc_3", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ScriptLockIndicator{"vx_scr_header", "sh_lock_ind", ColumnWidth::Indicator, Bytes, Whole};
// Its column holds a quarter of what a procedure's does.
const StoredTextField ScriptPurpose{"vx_scr_header", "sh_purpose", kScriptPurposeWidth, Bytes, Whole};
const StoredTextField ScriptAuthor{"vx_scr_header", "sh_author", ColumnWidth::Name, Bytes, Whole};
// A script's status is one letter where a procedure's is a text.
const StoredTextField ScriptStatus{"vx_scr_header", "sh_status", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ScriptCreateTime{"vx_scr_header", "sh_created", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ScriptUpdateTime{"vx_scr_header", "sh_updated", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ScriptCompileTime{"vx_scr_header", "sh_compiled", kRenderedTimeWidth, Bytes, Whole};
const StoredTextField ScriptDocumentation{"vx_scr_header", "sh_doc_3", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField UserName{"vx_user_adm", "ua_name", ColumnWidth::Name, Bytes, Whole};
// Read from the 'P' row, the same kind of row that holds the texts of requests 2, 3 and 9. Without
// the condition it could not be told from TemplateAccess, which reads ta_ind_1 of the 'F' row.
const StoredTextField ProcedureOwnConnectionFlag{"vx_table_attributes", "ta_ind_1", ColumnWidth::Indicator, Bytes,
                                                 Whole, "ta_type = 'P'"};
const StoredTextField ObjectTypeShortCode{"vx_obj_type", "ot_short_code", ColumnWidth::Indicator, Bytes, Whole};
// Prefix and postfix share one width of 12 characters, far below that of a name, because they are
// put around a name and are not names themselves.
const StoredTextField ObjectTypePrefix{"vx_obj_type", "ot_pre_fix", kObjectTypeAffixWidth, Bytes, Whole};
const StoredTextField ObjectTypePostfix{"vx_obj_type", "ot_post_fix", kObjectTypeAffixWidth, Bytes, Whole};
const StoredTextField ObjectTypeVisible{"vx_obj_type", "ot_end_user_visible", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ObjectTypeClass{"vx_obj_type", "ot_class", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ObjectTypeIndexOptions{"vx_obj_type", "ot_index_options", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField SourceMappingDescription{"vx_source_mapping_tab", "smt_description", ColumnWidth::Description,
                                               Bytes, Whole};
const StoredTextField HierarchyTableSchema{"vx_hie_header", "hh_table_schema", ColumnWidth::Name, Bytes, Whole};
const StoredTextField HierarchyTableName{"vx_hie_header", "hh_table_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField UiConfigType{"vx_ui_config", "uc_type", kUiConfigTypeWidth, Bytes, Whole};
const StoredTextField TemplateType{"vx_tem_header", "th_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField TemplateAccess{"vx_table_attributes", "ta_ind_1", ColumnWidth::Indicator, Bytes, Whole,
                                     "ta_type = 'F'"};
// Shares ta_text_1 with several numbered requests and is told apart by its 'Z' row. It is a field
// by name and has no request number, so AttributeRequestText never returns it.
const StoredTextField SharedSecret{"vx_table_attributes", "ta_text_1", ColumnWidth::LongText, Bytes, Whole,
                                   "ta_type = 'Z'"};
// This command and the two after it fill columns 9 to 11 of the 'S' row, between request 8 in
// ta_text_8 and request 10 in ta_text_12. Despite the column's number, the text in ta_text_10 is
// not that of request 10.
const StoredTextField IndexAnalyzeCommand{"vx_table_attributes", "ta_text_9", ColumnWidth::LongText, Bytes, Whole,
                                          "ta_type = 'S'"};
const StoredTextField IndexQuickAnalyzeCommand{"vx_table_attributes", "ta_text_10", ColumnWidth::LongText, Bytes,
                                               Whole, "ta_type = 'S'"};
const StoredTextField IndexStatisticsCommand{"vx_table_attributes", "ta_text_11", ColumnWidth::LongText, Bytes, Whole,
                                             "ta_type = 'S'"};
// Its column holds one letter, though its reader took more.
const StoredTextField MetaAdminType{"vx_meta_admin", "ma_type", ColumnWidth::Indicator, Bytes, Whole};
// The width of 31999 is one less than the 32000 characters of the buffer. The attributes of
// columns use the same constant, so both kinds of settings have one limit.
const StoredTextField ObjectAttributeJson{"vx_object_attributes", "oat_att_values_json", kAttributeJsonWidth, Bytes,
                                         Whole};
const StoredTextField ColumnAttributeJson{"vx_column_attributes", "ca_att_values_json", kAttributeJsonWidth, Bytes,
                                          Whole};
// The short name is read as Utf8 and the display name as Bytes, although both are names in the
// same row. The encoding has to be looked up for each field and cannot be inferred from its table.
const StoredTextField ObjectShortName{"vx_ZAAA_tab", "vx_ZA_short_name", ColumnWidth::Name, Utf8, Whole};
const StoredTextField ObjectDisplayName{"vx_ZAAA_tab", "vx_ZA_display_name", ColumnWidth::Name, Bytes, Whole};
// An object's own tablespaces are Utf8, while the tablespaces of an object type are declared as
// Bytes with the same width.
const StoredTextField ObjectTablespace{"vx_ZAAA_tab", "vx_ZA_tablespace", ColumnWidth::Name, Utf8, Whole};
const StoredTextField ObjectSecondTablespace{"vx_ZAAA_tab", "vx_ZA_tablespace2", ColumnWidth::Name, Utf8, Whole};
const StoredTextField ArtificialKeySequence{"vx_ZAAA_tab", "vx_ZA_artificial_seq", ColumnWidth::LongText, Bytes,
                                            Whole};
// Names in the OLAP tables have the width of a long text, and so do their alternate names and
// descriptions. The source table of a dimension is the exception and takes the width SourceName.
const StoredTextField OlapDimensionName{"vx_olap_dim", "od_dim_name", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField OlapSourceTable{"vx_olap_dim", "od_source_table", ColumnWidth::SourceName, Bytes, Whole};
const StoredTextField OlapAttributeName{"vx_olap_dim_att", "oda_att_name", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField OlapAttributeAlternateName{"vx_olap_dim_att", "oda_as_att_name", ColumnWidth::LongText, Bytes,
                                                 Whole};
const StoredTextField OlapAttributeDescription{"vx_olap_dim_att", "oda_description", ColumnWidth::LongText, Bytes,
                                               Whole};
const StoredTextField OlapHierarchyName{"vx_olap_dim_hie", "odh_hie_name", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField OlapHierarchyAlternateName{"vx_olap_dim_hie", "odh_as_hie_name", ColumnWidth::LongText, Bytes,
                                                 Whole};
const StoredTextField OlapHierarchyDescription{"vx_olap_dim_hie", "odh_description", ColumnWidth::LongText, Bytes,
                                               Whole};
const StoredTextField OlapLevelName{"vx_olap_dim_hie_level", "odhl_level_name", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField OlapLevelAlternateName{"vx_olap_dim_hie_level", "odhl_as_level_name", ColumnWidth::LongText,
                                             Bytes, Whole};
const StoredTextField OlapLevelDescription{"vx_olap_dim_hie_level", "odhl_description", ColumnWidth::LongText, Bytes,
                                           Whole};
// Each row of the line tables holds one line of up to the width of a long text. Procedure lines
// are Utf8, while script and template lines are Bytes, so readers of the three cannot share one
// field.
const StoredTextField ProcedureLine{"vx_pro_line", "pl_line", ColumnWidth::LongText, Utf8, Whole};
const StoredTextField ScriptLine{"vx_scr_line", "sl_line", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TemplateLine{"vx_tem_line", "tl_line", ColumnWidth::LongText, Bytes, Whole};

// Texts that a load table's and an export's row keep under one column name.
const StoredTextField ObjectSchema{"vx_ZAAA_tab", "vx_ZA_schema", ColumnWidth::Name, Utf8, Whole};
// Read as Bytes, although ObjectSchema just above has the same width and is Utf8.
const StoredTextField SourceSchema{"vx_ZAAA_tab", "vx_ZA_source_schema", ColumnWidth::Name, Bytes, Whole};
const StoredTextField SourceColumns{"vx_ZAAA_tab", "vx_ZA_source_columns", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField SourceWhereClause{"vx_ZAAA_tab", "vx_ZA_where_clause", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField SourceViewName{"vx_ZAAA_tab", "vx_ZA_view_name", ColumnWidth::Name, Bytes, Whole};
// Source table lists and view columns have the width of a long text, since they may name more than
// one item. The name of the view itself has just the width of a name.
const StoredTextField SourceFromTable{"vx_ZAAA_tab", "vx_ZA_from_table", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField SourceViewTable{"vx_ZAAA_tab", "vx_ZA_view_table", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField SourceViewColumns{"vx_ZAAA_tab", "vx_ZA_view_columns", ColumnWidth::LongText, Bytes, Whole};
// The indicator and the SQL text belong together but are separate fields, so a reader has to bind
// both to learn the action and what it runs.
const StoredTextField PreActionIndicator{"vx_ZAAA_tab", "vx_ZA_pre_action", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField PreActionSql{"vx_ZAAA_tab", "vx_ZA_pre_sql", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TransformIndicator{"vx_ZAAA_tab", "vx_ZA_transform_ind", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField NonMandatoryIndicator{"vx_ZAAA_tab", "vx_ZA_non_mandatory_ind", ColumnWidth::Indicator, Bytes,
                                            Whole};
const StoredTextField MissingColumnAction{"vx_ZAAA_tab", "vx_ZA_missing_col_act", ColumnWidth::Indicator, Bytes,
                                          Whole};
// File and trigger follow one pattern: 256 characters for a name, 1024 for a folder and 10 for a
// delimiter. The load table's rename fields below use the same widths for names and folders.
const StoredTextField FileName{"vx_ZAAA_tab", "vx_ZA_file_name", kFileNameWidth, Bytes, Whole};
const StoredTextField FilePath{"vx_ZAAA_tab", "vx_ZA_file_path", kFilePathWidth, Bytes, Whole};
const StoredTextField TriggerName{"vx_ZAAA_tab", "vx_ZA_trig_name", kFileNameWidth, Bytes, Whole};
const StoredTextField TriggerPath{"vx_ZAAA_tab", "vx_ZA_trig_path", kFilePathWidth, Bytes, Whole};
const StoredTextField TriggerDelimiter{"vx_ZAAA_tab", "vx_ZA_trig_delimiter", kDelimiterWidth, Bytes, Whole};
const StoredTextField FileDelimiter{"vx_ZAAA_tab", "vx_ZA_file_delimiter", kDelimiterWidth, Bytes, Whole};
// A long text, unlike ColumnSourceTable, which has the width of a single source name. The same
// holds for the source tables of an export.
const StoredTextField LoadSourceTables{"vx_load_tab", "lt_source_table", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField LoadTableType{"vx_load_tab", "lt_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField LoadStatement{"vx_load_tab", "lt_load_statement", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField LoadOptions{"vx_load_tab", "lt_load_options", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField LoadWaitAction{"vx_load_tab", "lt_wait_action", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField LoadFileNameRename{"vx_load_tab", "lt_file_name_rename", kFileNameWidth, Bytes, Whole};
const StoredTextField LoadFilePathRename{"vx_load_tab", "lt_file_path_rename", kFilePathWidth, Bytes, Whole};
const StoredTextField LoadTriggerNameRename{"vx_load_tab", "lt_trig_name_rename", kFileNameWidth, Bytes, Whole};
const StoredTextField LoadTriggerPathRename{"vx_load_tab", "lt_trig_path_rename", kFilePathWidth, Bytes, Whole};
const StoredTextField LoadTriggerPrefix{"vx_load_tab", "lt_trig_prefix", ColumnWidth::Name, Bytes, Whole};
const StoredTextField LoadFileHeaderLine{"vx_load_tab", "lt_file_header_line", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField LoadFileParsed{"vx_load_tab", "lt_file_parsed", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ExportSourceTables{"vx_export_tab", "et_source_table", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ExportType{"vx_export_tab", "et_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ExportActive{"vx_export_tab", "et_active", ColumnWidth::Indicator, Bytes, Whole};
// Takes the width of a name, not the 32 characters of kRenderedTimeWidth that the creation times
// of procedures and scripts use.
const StoredTextField ExportCreated{"vx_export_tab", "et_created", ColumnWidth::Name, Bytes, Whole};
// A time as its driver renders it; its reader took as many characters as a name.
const StoredTextField ExportUpdated{"vx_export_tab", "et_updated", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ExportStatement{"vx_export_tab", "et_export_statement", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ExportAuthor{"vx_export_tab", "et_author", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ExportDbCreated{"vx_export_tab", "et_dbcreated_dt", ColumnWidth::Name, Bytes, Whole};
// A time as its driver renders it; its reader took as many characters as a name.
const StoredTextField ExportDbModified{"vx_export_tab", "et_dbmodified_dt", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ExportCompressIndicator{"vx_export_tab", "et_compress_ind", ColumnWidth::Indicator, Bytes,
                                             Whole};
const StoredTextField ExportCompressName{"vx_export_tab", "et_compress_name", kFileNameWidth, Bytes, Whole};
const StoredTextField ExportCompressPath{"vx_export_tab", "et_compress_path", kFilePathWidth, Bytes, Whole};
// The parameters of the compression have the width of a folder path, the same as the path field
// before them.
const StoredTextField ExportCompressParameters{"vx_export_tab", "et_compress_param", kFilePathWidth, Bytes, Whole};
const StoredTextField ExportOptions{"vx_export_tab", "et_export_options", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ExportFromClause{"vx_export_tab", "et_from_clause", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField ExportFormat{"vx_export_tab", "et_export_format", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ExportRoutine{"vx_export_tab", "et_export_routine", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ExportComments{"vx_export_tab", "et_comments", ColumnWidth::Description, Bytes, Whole};
const StoredTextField ExportHeaderRowIndicator{"vx_export_tab", "et_header_row_ind", ColumnWidth::Indicator, Bytes,
                                               Whole};
// Has its own constant of 12 characters, so a change of the delimiter width leaves it alone.
const StoredTextField ExportEnclosedBy{"vx_export_tab", "et_enclosed_by", kEnclosedByWidth, Bytes, Whole};
const StoredTextField ScriptName{"vx_scr_header", "sh_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ProcedureName{"vx_pro_header", "ph_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ScriptLanguageName{"vx_script_language", "sl_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ScriptLanguageFileExtension{"vx_script_language", "sl_file_ext", kFileExtensionWidth, Bytes,
                                                  Whole};

// Numbers 1 to 8 give a field and any other number gives nullptr. The field belongs to a static
// array, so callers may keep the pointer but must not free it.
const StoredTextField* MetaAdminIndicator(int number) { return NumberedColumn(kMetaAdminIndicators, number); }
// Takes 1 to 12, counted as the ta_ind columns are, so 10 gives ta_ind_10.
const StoredTextField* TemplateLinkCode(int pair) { return NumberedColumn(kTemplateLinkCodes, pair); }
// Takes 1 to 16 and returns nullptr outside that range, so it can serve as the end test of a loop
// over the numbers.
const StoredTextField* ObjectDocumentation(int number) { return NumberedColumn(kObjectDocumentation, number); }
const StoredTextField* ExportTriggerParameter(int number) { return NumberedColumn(kExportTriggerParameters, number); }

// Returns nullptr for a request that has no text in this table, such as 1 or 22. The field carries
// its row condition, and the query that reads it must choose that same kind of row.
const StoredTextField* AttributeRequestText(int request) { return NumberedField(kAttributeRequestTexts, request); }
// The request numbers are those of AttributeRequestText, but the place differs: request 2 is
// ta_text_1 of the 'P' row there and sma_build_parameter here. A request may have a field there
// and none here, as request 4 does.
const StoredTextField* SourceMappingRequestText(int request) {
    return NumberedField(kSourceMappingRequestTexts, request);
}

namespace {

// Every field declared by name above, in declaration order.
constexpr const StoredTextField* kNamedFields[] = {
    &TargetName, &TargetDatabase, &TargetSchema, &TargetWorkUrl, &TargetWorkDirectory, &TargetAttributes,
    &UiConfigName, &UiConfigDocument, &ObjectTypeOptions, &LoadActionProgram, &GenerationSpec, &WhereClause,
    &CustomGenerationSpec, &CustomWhereClause, &ViewGenerationSpec, &ViewWhereClause, &TemplateName,
    &TemplateAuthor, &TemplatePurpose, &TemplateStatus, &HierarchyName, &HierarchyDescription,
    &ScriptAssignmentText, &ScriptType, &ColumnName, &RelationshipParentTable, &RelationshipParentColumn,
    &RelationshipChildTable, &RelationshipChildColumn, &IndexColumnName, &ExportSourceTable, &JobRunName,
    &ObjectDescription, &ConnectionWorkDirectory, &ObjectTypeTablespace, &ObjectTypeIndexTablespace,
    &DefaultNameColumn, &DefaultName, &ColumnSourceStrategy, &ObjectTypeDescription, &ColumnDataType,
    &ColumnNullsFlag, &ColumnFormat, &ColumnDisplayName, &ColumnCaseFlag, &ColumnCompressFlag,
    &ColumnCompressValue, &ColumnDefaultValue, &ColumnNumericFlag, &ColumnSourceTable, &ColumnSourceColumn,
    &ColumnTransformType, &ColumnTransformCode, &ColumnAttributes, &ColumnJoinFlag, &ColumnKeyType,
    &ColumnPreJoinSource, &ColumnAdditiveFlag, &ColumnZeroKeyValue, &ColumnEulFlag, &ColumnArtificialKeyFlag,
    &TablePostFix, &TableStorageAttributes, &TableIndexSpace, &TableDataBlockSize, &TablePartitionFunction,
    &TablePartitionScheme, &TableMultisetIndicator, &TableFallbackIndicator, &TableTypeIndicator,
    &TableBufferPoolIndicator, &TablePrimaryIndexCode, &ViewWhere, &ViewLockMode, &IndexName, &IndexOptions,
    &IndexRebuildFrequency, &IndexType, &IndexUnique, &IndexActive, &IndexClustered, &IndexPreDrop, &IndexKeyType,
    &IndexForeignFlag, &IndexTablespace, &IndexPartitionType, &IndexBufferPool, &IndexHashDistribution,
    &IndexHashOrderBy, &IndexWhere, &IndexForeignTable, &IndexForeignColumn, &ViewReplicaName,
    &ViewReplicaDatabase, &ViewReplicaSchema, &ViewReplicaDescription, &ViewReplicaActive, &ViewReplicaWhere,
    &ViewReplicaTypeIndicator, &ViewReplicaAttributes, &ViewReplicaLockMode, &ConnectionName, &ConnectionType,
    &ConnectionMethod, &ConnectionHost, &ConnectionDatabaseLink, &ConnectionDatabase, &ConnectionOdbcSource,
    &ConnectionDatabaseHome, &ConnectionPreLoginAction, &ConnectionLoginPrompt, &ConnectionPasswordPrompt,
    &ConnectionPostLoginAction, &ConnectionCommandPrompt, &ConnectionTelnetAttributes, &ConnectionAttributes,
    &ConnectionConnectString, &ConnectionServer, &ConnectionExtractUser, &ConnectionExtractPassword,
    &ConnectionAdminUser, &ConnectionAdminPassword, &ConnectionAuthentication, &ObjectTableName, &LoadTableName, &ObjectName,
    &ParameterName, &ParameterValue, &ExtendedPropertyValue, &SchedulerType, &SchedulerName, &SchedulerHost,
    &SchedulerUser, &SchedulerStopMessage, &SchedulerStartDate, &SchedulerActiveDate, &SchedulerStopDate,
    &SharedSecret, &IndexAnalyzeCommand, &IndexQuickAnalyzeCommand, &IndexStatisticsCommand, &OlapDimensionName,
    &OlapSourceTable, &OlapAttributeName, &OlapAttributeAlternateName, &OlapAttributeDescription,
    &OlapHierarchyName, &OlapHierarchyAlternateName, &OlapHierarchyDescription, &OlapLevelName,
    &OlapLevelAlternateName, &OlapLevelDescription, &ProcedureLine, &ScriptLine, &TemplateLine, &MetaAdminType,
    &ObjectAttributeJson, &ColumnAttributeJson, &ObjectShortName, &ObjectDisplayName, &ObjectTablespace,
    &ObjectSecondTablespace, &ArtificialKeySequence, &ObjectSchema, &SourceSchema, &SourceColumns,
    &SourceWhereClause, &SourceViewName, &SourceFromTable, &SourceViewTable, &SourceViewColumns,
    &PreActionIndicator, &PreActionSql, &TransformIndicator, &NonMandatoryIndicator, &MissingColumnAction,
    &FileName, &FilePath, &TriggerName, &TriggerPath, &TriggerDelimiter, &FileDelimiter, &LoadSourceTables,
    &LoadTableType, &LoadStatement, &LoadOptions, &LoadWaitAction, &LoadFileNameRename, &LoadFilePathRename,
    &LoadTriggerNameRename, &LoadTriggerPathRename, &LoadTriggerPrefix, &LoadFileHeaderLine, &LoadFileParsed,
    &ExportSourceTables, &ExportType, &ExportActive, &ExportCreated, &ExportUpdated, &ExportStatement,
    &ExportAuthor, &ExportDbCreated, &ExportDbModified, &ExportCompressIndicator, &ExportCompressName,
    &ExportCompressPath, &ExportCompressParameters, &ExportOptions, &ExportFromClause, &ExportFormat,
    &ExportRoutine, &ExportComments, &ExportHeaderRowIndicator, &ExportEnclosedBy, &ScriptName, &ProcedureName,
    &ScriptLanguageName, &ScriptLanguageFileExtension, &ProcedureLockIndicator, &ProcedureType, &ProcedurePurpose,
    &ProcedureAuthor, &ProcedureStatus, &ProcedureCreateTime, &ProcedureUpdateTime, &ProcedureCompileTime,
    &ProcedureDocumentation, &ScriptLockIndicator, &ScriptPurpose, &ScriptAuthor, &ScriptStatus, &ScriptCreateTime,
    &ScriptUpdateTime, &ScriptCompileTime, &ScriptDocumentation, &UserName, &ProcedureOwnConnectionFlag,
    &ObjectTypeShortCode, &ObjectTypePrefix, &ObjectTypePostfix, &ObjectTypeVisible, &ObjectTypeClass,
    &ObjectTypeIndexOptions, &SourceMappingDescription, &HierarchyTableSchema, &HierarchyTableName, &UiConfigType,
    &TemplateType, &TemplateAccess,
};

// Gathers pointers to the fields from the three places where they are declared: those listed by
// name, the arrays of numbered columns, and the request tables. A new array or table has to be
// added to one of the loops below, since nothing registers itself.
std::vector<const StoredTextField*> CollectFields() {
    std::vector<const StoredTextField*> all(std::begin(kNamedFields), std::end(kNamedFields));
    using Fields = std::span<const StoredTextField>;
    // The arrays differ in length and type, so each is wrapped in a span to give the list one
    // element type. The spans own nothing, and the fields they refer to are static.
    for (const Fields numbered : {Fields(kColumnDocumentation), Fields(kMetaAdminIndicators),
                                  Fields(kTemplateLinkCodes), Fields(kExportTriggerParameters),
                                  Fields(kObjectDocumentation)}) {
        // By reference, so that the address pushed is that of the static field and not of a loop
        // copy.
        for (const StoredTextField& field : numbered) {
            all.push_back(&field);
        }
    }
    using Requests = std::span<const NumberedText>;
    // The request tables hold a number beside each field, so they cannot join the loop above,
    // which walks over plain fields.
    for (const Requests requests : {Requests(kAttributeRequestTexts), Requests(kSourceMappingRequestTexts)}) {
        for (const NumberedText& text : requests) {
            // Points into the table's entry, so it is the same address that AttributeRequestText
            // or SourceMappingRequestText returns for that number.
            all.push_back(&text.field);
        }
    }
    // The result lists fields and not distinct columns. A column such as ta_text_1 appears once
    // for each kind of row that declares it, so a caller that needs unique columns has to take the
    // row condition into account.
    return all;
}

}  // namespace

// Returns a view of a list that lasts as long as the process, so callers may keep both the span
// and the pointers in it.
std::span<const StoredTextField* const> AllFields() {
    // Built on the first call and then kept. The language makes this initialisation run once even
    // when threads call at the same time, and since the vector never grows afterwards, spans given
    // out earlier stay valid.
    static const std::vector<const StoredTextField*> fields = CollectFields();
    return fields;
}

}  // namespace StoredText

// For a field without pieces the span points at the column member of the field passed in, so it
// must not outlive that field. A temporary field would leave it dangling; the declared fields are
// static and fit.
std::span<const char* const> ColumnsOf(const StoredTextField& field) {
    // Request 3 gives ta_text_3 and ta_text_4 in text order, and ColumnName gives its single
    // column. Continuation columns of a Continued or ViewFramed text are not part of the answer.
    return field.pieces.empty() ? std::span<const char* const>(&field.column, 1) : field.pieces;
}

// Tells how wide one column of the field is, where field.width is the width of the whole text.
int ColumnWidthOf(const StoredTextField& field) {
    // For request 11 this is 20000 / 5 = 4000. The division leaves no remainder because
    // RequestText made the width by multiplying, and it needs at least one piece, so a field must
    // not be declared as Pieces with an empty list. The other framings return the declared width
    // unchanged.
    return field.framing == StoredFraming::Pieces ? field.width / static_cast<int>(field.pieces.size()) : field.width;
}

// Makes a name for messages and lists that tells fields of the same column apart by their rows,
// such as "vx_table_attributes.ta_text_1 where ta_type = 'P'".
CString StoredFieldName(const StoredTextField& field) {
    // The table is wrapped in a CString first, because two plain character pointers cannot be
    // added. Only the first column is named, so request 3 appears as ta_text_3 even though its
    // text goes on in ta_text_4.
    const CString name = CString(field.table) + "." + field.column;
    // The first character is read without a null test, so rows has to point at a string, which may
    // be empty. An empty one leaves the name at table and column.
    return *field.rows == '\0' ? name : name + " where " + field.rows;
}
