// The declarations of the stored text fields.
#include "RepositoryAccess/StoredTextFields.h"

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
constexpr int kViewWhereClauseWidth = kContinuedWidth - 11;
// Configuration names are read into buffers of 200 bytes.
constexpr int kUiConfigNameWidth = 199;
// The text of a script assignment.
constexpr int kScriptAssignmentWidth = 128;
// A load table's action program.
constexpr int kActionProgramWidth = 8192;
// A configuration document is read into a buffer of 32000 characters.
constexpr int kUiConfigDocumentWidth = 31999;

}  // namespace

const StoredTextField TargetName{"vx_dbc_target", "dt_name", ColumnWidth::Name, Utf8, Whole};
const StoredTextField TargetDatabase{"vx_dbc_target", "dt_database", ColumnWidth::DatabaseName, Utf8, Whole};
const StoredTextField TargetSchema{"vx_dbc_target", "dt_schema", ColumnWidth::DatabaseName, Utf8, Whole};
const StoredTextField TargetWorkUrl{"vx_dbc_target", "dt_work_url", ColumnWidth::TargetLocation, Utf8, Whole};
const StoredTextField TargetWorkDirectory{"vx_dbc_target", "dt_work_dir", ColumnWidth::TargetLocation, Utf8, Whole};
const StoredTextField TargetAttributes{"vx_dbc_target", "dt_tgt_attributes", ColumnWidth::LongText, Utf8, Whole};
const StoredTextField UiConfigName{"vx_ui_config", "uc_name", kUiConfigNameWidth, Utf8, Whole};
const StoredTextField UiConfigDocument{"vx_ui_config", "uc_config_json", kUiConfigDocumentWidth, Bytes, Whole};
const StoredTextField ObjectTypeOptions{"vx_obj_type", "ot_options", ColumnWidth::LongText, Bytes, OptionValue};
const StoredTextField LoadActionProgram{"vx_load_act", "la_program", kActionProgramWidth, Bytes, Whole};
const StoredTextField GenerationSpec{"vx_ZAAA_tab", "vx_ZA_gen_spec", kContinuedWidth, Bytes, Continued};
const StoredTextField WhereClause{"vx_ZAAA_tab", "vx_ZA_where", kContinuedWidth, Bytes, Continued};
const StoredTextField CustomGenerationSpec{"vx_table_attributes", "ta_text_1", kContinuedWidth, Bytes, Continued,
                                           "ta_type = 'C'"};
const StoredTextField CustomWhereClause{"vx_table_attributes", "ta_text_4", kContinuedWidth, Bytes, Continued,
                                        "ta_type = 'C'"};
const StoredTextField ViewGenerationSpec{"vx_view_tab", "vt_gen_spec", kViewGenerationSpecWidth, Bytes, ViewFramed};
const StoredTextField ViewWhereClause{"vx_view_tab", "vt_where", kViewWhereClauseWidth, Bytes, ViewFramed};
const StoredTextField ScriptAssignmentText{"vx_table_attributes", "ta_text_1", kScriptAssignmentWidth, Bytes, Whole,
                                           "ta_type = 'K'"};
const StoredTextField TemplateName{"vx_tem_header", "th_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField TemplateAuthor{"vx_tem_header", "th_author", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TemplatePurpose{"vx_tem_header", "th_purpose", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TemplateStatus{"vx_tem_header", "th_status", ColumnWidth::Name, Bytes, Whole};
const StoredTextField HierarchyName{"vx_hie_header", "hh_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField HierarchyDescription{"vx_hie_header", "hh_description", ColumnWidth::Description, Bytes, Whole};
const StoredTextField ScriptType{"vx_scr_header", "sh_type", ColumnWidth::Indicator, Bytes, Whole};
const StoredTextField ColumnName{"vx_ZAAA_col", "vx_ZA_col_name", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipParentTable{"vx_table_joins", "tj_parent_table", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipParentColumn{"vx_table_joins", "tj_parent_column", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipChildTable{"vx_table_joins", "tj_child_table", ColumnWidth::Name, Bytes, Whole};
const StoredTextField RelationshipChildColumn{"vx_table_joins", "tj_child_column", ColumnWidth::Name, Bytes, Whole};
const StoredTextField ProcedureLine{"vx_pro_line", "pl_line", ColumnWidth::LongText, Utf8, Whole};
const StoredTextField ScriptLine{"vx_scr_line", "sl_line", ColumnWidth::LongText, Bytes, Whole};
const StoredTextField TemplateLine{"vx_tem_line", "tl_line", ColumnWidth::LongText, Bytes, Whole};

std::span<const StoredTextField* const> AllFields() {
    static const StoredTextField* const fields[] = {
        &TargetName,
        &TargetDatabase,
        &TargetSchema,
        &TargetWorkUrl,
        &TargetWorkDirectory,
        &TargetAttributes,
        &UiConfigName,
        &UiConfigDocument,
        &ObjectTypeOptions,
        &LoadActionProgram,
        &GenerationSpec,
        &WhereClause,
        &CustomGenerationSpec,
        &CustomWhereClause,
        &ViewGenerationSpec,
        &ViewWhereClause,
        &TemplateName,
        &TemplateAuthor,
        &TemplatePurpose,
        &TemplateStatus,
        &HierarchyName,
        &HierarchyDescription,
        &ScriptAssignmentText,
        &ScriptType,
        &ColumnName,
        &RelationshipParentTable,
        &RelationshipParentColumn,
        &RelationshipChildTable,
        &RelationshipChildColumn,
        &ProcedureLine,
        &ScriptLine,
        &TemplateLine,
    };
    return fields;
}

}  // namespace StoredText

CString StoredFieldName(const StoredTextField& field) {
    const CString name = CString(field.table) + "." + field.column;
    return *field.rows == '\0' ? name : name + " where " + field.rows;
}
