// Every declared stored text field: what its writer stores its readers give back as written, or the write fails
// with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CStringBytes.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlConnectionTargetEntry.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/VxlHierarchy.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "RepositoryAccess/VxlProcedureUsage.h"
#include "RepositoryAccess/VxlTaskContext.h"
#include "RepositoryAccess/VxlUiConfig.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "EscapingLogin.h"
#include "RepeatedText.h"
#include "RepositorySuite.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/SchedulerActions.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/LoadTableOptions.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlExport.h"
#include "_COMMON/VxlIndexList.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlProcedureInfo.h"
#include "_COMMON/VxlRelationship.h"
#include "_COMMON/VxlScriptInfo.h"
#include "_COMMON/VxlStorage.h"

namespace {

using namespace std::string_literals;
using Orlevant::CVxlTemplateCom;
using Orlevant::TemplatePointer;
using VxlTest::Row;

constexpr VxlTest::KeyRange kStoredTextFieldsKeys = VxlTest::RepositoryKeys("StoredTextFieldsTest");

constexpr int kStoredTextFieldsFact = kStoredTextFieldsKeys.Key(1);
constexpr int kLoadTable = kStoredTextFieldsKeys.Key(2);
constexpr int kStoredTextFieldsScript = kStoredTextFieldsKeys.Key(3);
// The object that UI configurations are linked to.
constexpr int kConfigObject = kStoredTextFieldsKeys.Key(4);
// The object that a script is assigned to.
constexpr int kAssigned = kStoredTextFieldsKeys.Key(6);
constexpr int kStoredTextFieldsView = kStoredTextFieldsKeys.Key(7);
constexpr int kStoredTextFieldsConnection = kStoredTextFieldsKeys.Key(5);
constexpr int kStoredTextFieldsTemplate = kStoredTextFieldsKeys.Key(10);
constexpr int kStoredTextFieldsObjectType = kStoredTextFieldsKeys.Key(60);
constexpr int kStoredTextFieldsProcedure = kStoredTextFieldsKeys.Key(41);
// The object whose settings rows hold the attribute requests, and the source mapping of their other form.
constexpr int kAttributeOwner = kStoredTextFieldsKeys.Key(8);
constexpr int kStoredTextFieldsMapping = kStoredTextFieldsKeys.Key(50);
constexpr int kFactType = 5;
const char* const kConfigType = "vx_fields";

CString Bytes(std::string_view bytes) { return VxlTest::CStringBytes(bytes); }

CString StoredTextFieldsRepeated(const std::string& unit, int count) { return CString(VxlTest::Repeated(unit, count)); }

// Two pairs, the first of which ends exactly where a column of 4000 characters
// does: cut there, the text reads as the first pair alone.
std::string ConnectorPairsLongerThanTheirColumn() {
    return "a[VXH]" + std::string(3989, 'x') + "[VXH]b[VXH]2[VXH]";
}

// A target of the connection, of key number, whose database is one character
// longer than its field.
std::string TargetWithDatabaseLongerThanItsField(int number) {
    return "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_database) VALUES (" +
           std::to_string(kStoredTextFieldsKeys.Key(number)) + ", " + std::to_string(kStoredTextFieldsConnection) +
           ", 'long', '" + std::string(static_cast<size_t>(StoredText::TargetDatabase.width) + 1, 'd') + "')";
}

// One value a writer is given, and what it is.
struct Probe {
    std::string name;
    CString value;
    // The value with its backslashes and quotes made hyphens, which no SQL literal
    // treats apart: where the writer keeps it, it must keep the value too, whatever
    // the server makes of a backslash.
    std::optional<CString> control = std::nullopt;
};

// The breaker with each backslash and quote a hyphen.
CString WithoutQuoting(CString text) {
    text.Replace("\\", "-");
    text.Replace("'", "-");
    return text;
}

// Texts that end a literal early, or run a statement of their own, where a server
// reads backslash escapes in literals and the writer only doubled the quotes.
const char* const kLiteralBreakers[] = {
    "\\' OR 1=1 --",
    "\\'; DROP TABLE vxl_fields_victim; --",
    "\\",
    "'\\",
};

// The values every field is tried with, made from its declaration.
std::vector<Probe> ProbesOf(const StoredTextField& field) {
    const std::string fourBytes = "\xF0\x9F\x98\x80";
    std::vector<Probe> probes = {
        {"at the width", StoredTextFieldsRepeated("a", field.width)},
        {"4-byte characters at the width", StoredTextFieldsRepeated(fourBytes, field.width)},
        {"one past the width", StoredTextFieldsRepeated("a", field.width + 1)},
        {"4-byte characters one past the width", StoredTextFieldsRepeated(fourBytes, field.width + 1)},
        {"a NUL", Bytes("ab\0cd"s)},
        {"bytes that are no UTF-8", Bytes("caf\xe9")},
        {"option syntax", "x;AUTOADDKEY=N;OBJTGTKEY=5;OBJCOLOR=7;IconFileName~=3;abc;.ico"},
        {"the continuation marker", "EXTENDED~region = 'EU'"},
        {"end markers", "a~ENDGEN~;b~ENDWHERE~;c"},
    };
    // Each as much of it as the field holds.
    for (const char* breaker : kLiteralBreakers) {
        const CString value = CString(breaker).Left(field.width);
        probes.push_back({"the literal breaker " + std::string(breaker), value, WithoutQuoting(value)});
    }
    return probes;
}

// How one field is written and read back through the public calls, and the rows its writer may change.
struct FieldRoundTrip {
    std::function<bool(const CString&)> write;
    // What the readers give back; none when a reader failed.
    std::function<std::optional<CString>()> read;
    std::string rows;
    // Brings the rows back to where every write starts from; nothing when none is needed.
    std::function<void()> reset = [] {};
};

class StoredTextFieldsTest : public VxlTest::RepositorySuite {
protected:
    StoredTextFieldsTest() : RepositorySuite(kStoredTextFieldsKeys) {}

    void Arrange() override {
        db->Execute("CREATE TABLE vxl_fields_victim (a integer)");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'FIELD_FACT', 5), "
                    "(@3, 'FIELD_SCRIPT', 3), (@10, 'FIELD_TEMPLATE', 4)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@1)");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@7, 'FIELD_VIEW', 18)");
        db->Execute("INSERT INTO vx_view_tab (vt_obj_key) VALUES (@7)");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@8, 'FIELD_SETTINGS', 5)");
        db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                    "VALUES (@50, @8, 'FIELD_MAPPING')");
        db->Execute("INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type) VALUES (@3, 'FIELD_SCRIPT', 'B')");
        db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_position, ot_options) "
                    "VALUES (@60, 'U', @60, '')");
    }
    void Cleanup() override {
        db->Execute("DROP TABLE IF EXISTS vxl_fields_victim");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_view_tab WHERE vt_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dim_tab WHERE dt_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @99");
        // The request texts of the whole repository and those kept under a negated key.
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = -@8 OR (ta_obj_key = 0 AND ta_type = 'M')");
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = @50");
        db->Execute("DELETE FROM vx_olap_dim WHERE od_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_index_header WHERE ih_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_index_col WHERE ic_index_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_export_col WHERE ec_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_export_tab WHERE et_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_connect WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_wrk_job_run WHERE wjr_job_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_wrk_task_run WHERE wtr_job_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_dim_att WHERE oda_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_dim_hie WHERE odh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_source_mapping_att WHERE sma_source_mapping_key = @50");
        db->Execute("DELETE FROM vx_source_mapping_xat WHERE smx_source_mapping_key = @50");
        db->Execute("DELETE FROM vx_scr_header WHERE sh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_pro_header WHERE ph_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_pro_line WHERE pl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_scr_line WHERE sl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_hie_header WHERE hh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_hie_link WHERE hl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_type WHERE ot_type_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_load_act WHERE la_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_load_tab WHERE lt_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_script_language WHERE sl_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_connect_key = @5");
        db->Execute("DELETE FROM vx_dbc_target WHERE dt_target_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_user_adm WHERE ua_user_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_ui_config WHERE uc_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_ui_config WHERE uc_type = 'vx_fields'");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = 0 AND ta_type IN ('Z', 'S')");
        db->Execute("DELETE FROM vx_object_attributes WHERE oat_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_column_attributes WHERE ca_obj_key BETWEEN @0 AND @99");
    }

    std::vector<Row> Rows(const std::string& sql) { return db->Query(sql); }

    // A target of the connection with one text set to value; its key once created.
    FieldRoundTrip TargetText(std::function<CString&(structVxlTarget&)> text) {
        auto key = std::make_shared<int>(0);
        return {[this, text, key](const CString& value) {
                    structVxlTarget target;
                    target.name = "t";
                    target.connection.connectKey = kStoredTextFieldsConnection;
                    target.database = "db";
                    target.schema = "sch";
                    target.workDir = "/w";
                    text(target) = value;
                    return meta.CreateTarget(target, *key);
                },
                [this, text, key]() -> std::optional<CString> {
                    structVxlTarget target;
                    if (!meta.SelectTarget(*key, target)) {
                        return std::nullopt;
                    }
                    return text(target);
                },
                "SELECT dt_target_key, dt_name, dt_database, dt_schema, dt_work_url, dt_work_dir, dt_tgt_attributes "
                "FROM vx_dbc_target WHERE dt_connect_key = @5 ORDER BY dt_target_key"};
    }
    static std::function<CString&(structVxlTarget&)> Member(CString structVxlTarget::*member) {
        return [member](structVxlTarget& target) -> CString& { return target.*member; };
    }
    // The name read by the configuration's key and through the object it is linked to.
    FieldRoundTrip UiConfigName() {
        // The writer's callers double the quotes of its texts.
        return {[this](const CString& value) {
                    return meta.InsertUiConfig(SqlQuotesDoubled(value), kConfigType, "", "{}");
                },
                [this]() -> std::optional<CString> {
                    const std::string key =
                        db->Scalar("SELECT MAX(uc_key) FROM vx_ui_config WHERE uc_type = 'vx_fields'").value_or("0");
                    meta.lastError = "";
                    const CString byKey = meta.GetUiConfigName(std::stoi(key));
                    db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @4");
                    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_3) VALUES (@4, 'N', " +
                                key + ")");
                    CString byObject;
                    if (!meta.lastError.IsEmpty() || !meta.GetObjectUiConfigName(kConfigObject, byObject)) {
                        return std::nullopt;
                    }
                    return byKey == byObject ? byKey : "<the readers differ: " + byObject + ">";
                },
                "SELECT uc_key, uc_name FROM vx_ui_config WHERE uc_type = 'vx_fields' ORDER BY uc_key"};
    }
    // The document of a configuration of its own, read back by its name.
    FieldRoundTrip UiConfigDocument() {
        return {[this](const CString& value) {
                    return meta.InsertUiConfig("FIELD_DOCUMENT", kConfigType, "", SqlQuotesDoubled(value));
                },
                [this]() -> std::optional<CString> {
                    structVxlUiConfig config;
                    config.name = "FIELD_DOCUMENT";
                    if (!meta.GetConfigInfo(config)) {
                        return std::nullopt;
                    }
                    return config.configText;
                },
                "SELECT uc_key, uc_name, uc_config_json FROM vx_ui_config WHERE uc_type = 'vx_fields' ORDER BY uc_key",
                [this] { db->Execute("DELETE FROM vx_ui_config WHERE uc_type = 'vx_fields'"); }};
    }
    // A column of the fact table named by value, stored as another program would
    // where its database takes the name, made the business key and read back.
    FieldRoundTrip BusinessKeyColumn() {
        return {[this](const CString& value) {
                    StoreFactColumn(value);
                    return meta.SetBusinessKey(kFactType, kStoredTextFieldsFact, value);
                },
                [this]() -> std::optional<CString> {
                    CString names;
                    if (!meta.GetBusinessKeyColumns(kFactType, kStoredTextFieldsFact, names, true)) {
                        return std::nullopt;
                    }
                    return names;
                },
                "SELECT fc_col_name, fc_key_type, fc_business_key_ind FROM vx_fact_col WHERE fc_obj_key = @1 "
                "AND (fc_key_type IS NOT NULL OR fc_business_key_ind IS NOT NULL)",
                [this] { db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @1"); }};
    }
    void StoreFactColumn(const CString& name) {
        const std::string text = name.str();
        if (text.find('\0') != std::string::npos) {
            return;
        }
        CString quoted = name;
        quoted.Replace("'", "''");
        try {
            db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name) VALUES (@30, @1, 1, '" +
                        std::string(quoted.str()) + "')");
        } catch (const std::runtime_error&) {
            // This database does not take the name: there is no column to give the role to.
        }
    }
    // The icon file name, read back out of the options of a user-defined type that
    // held none, which must hold its entry alone and nothing it would be read as.
    FieldRoundTrip ObjectTypeIcon() {
        return {[this](const CString& value) {
                    return meta.UpdateObjectTypeIcon({{kStoredTextFieldsObjectType, value}});
                },
                [this]() -> std::optional<CString> {
                    std::vector<structVxlObjectType> types;
                    if (!meta.GetCustomObjectTypes(types)) {
                        return std::nullopt;
                    }
                    for (const structVxlObjectType& type : types) {
                        if (type.typeKey == kStoredTextFieldsObjectType) {
                            return IconOfOwnEntry(type);
                        }
                    }
                    return CString("<no type>");
                },
                "SELECT ot_type_key, ot_options FROM vx_obj_type WHERE ot_type_key = @60",
                [this] { db->Execute("UPDATE vx_obj_type SET ot_options = '' WHERE ot_type_key = @60"); }};
    }
    static CString IconOfOwnEntry(const structVxlObjectType& type) {
        if (type.autoAddKey || type.targetKey || type.objectColor || type.objectTextColor || type.targetSet ||
            type.subType) {
            return "<an option read out of the icon file name>";
        }
        const CString prefix = "IconFileName~=";
        const int lengthEnd = type.options.Find(';');
        if (type.options.Left(prefix.GetLength()) != prefix || lengthEnd < 0) {
            return "<options " + type.options + ">";
        }
        const int length = std::atoi(type.options.Mid(prefix.GetLength()).GetString());
        return type.options.Mid(lengthEnd + 1, length);
    }
    FieldRoundTrip LoadActionProgram() {
        return {[this](const CString& value) { return meta.UpdateLoadActionProgram(kLoadTable, {value}); },
                [this]() -> std::optional<CString> {
                    std::vector<CString> programs;
                    if (!meta.GetLoadActionPrograms(kLoadTable, programs)) {
                        return std::nullopt;
                    }
                    return programs.empty() ? CString() : programs[0];
                },
                "SELECT la_act_number, la_program FROM vx_load_act WHERE la_obj_key = @2 ORDER BY la_act_number"};
    }
    // A generation spec or where clause of the object of type and key, whose rows rows reads.
    FieldRoundTrip SteeringText(int type, int key, bool where, bool custom, const std::string& rows) {
        return {[this, type, key, where, custom](const CString& value) {
                    return where ? meta.UpdateWhereClause(type, key, value, custom)
                                 : meta.UpdateGenerationSpec(type, key, value, custom);
                },
                [this, type, key, where, custom]() -> std::optional<CString> {
                    CString text;
                    const bool read = where ? meta.GetWhereClause(type, key, text, custom)
                                            : meta.GetGenerationSpec(type, key, text, custom);
                    return read ? std::optional<CString>(text) : std::nullopt;
                },
                rows};
    }
    FieldRoundTrip FactText(bool where, bool custom) {
        return SteeringText(kFactType, kStoredTextFieldsFact, where, custom,
                            "SELECT 'fact', ft_gen_spec, ft_where FROM vx_fact_tab WHERE ft_obj_key = @1 UNION ALL "
                            "SELECT ta_type, ta_text_1, ta_text_4 FROM vx_table_attributes WHERE ta_obj_key = @1 "
                            "UNION ALL SELECT ta_type, ta_text_2, ta_text_3 FROM vx_table_attributes "
                            "WHERE ta_obj_key = @1 ORDER BY 1, 2");
    }
    // The standard texts of a view, which keep the definition the user wrote for it.
    FieldRoundTrip ViewText(bool where) {
        return SteeringText(18, kStoredTextFieldsView, where, false,
                            "SELECT 'view', vt_gen_spec, vt_where FROM vx_view_tab WHERE vt_obj_key = @7 UNION ALL "
                            "SELECT ta_type, ta_text_6, ta_text_7 FROM vx_table_attributes WHERE ta_obj_key = @7 "
                            "UNION ALL SELECT ta_type, ta_text_3, ta_text_4 FROM vx_table_attributes "
                            "WHERE ta_obj_key = @7 ORDER BY 1, 2");
    }
    FieldRoundTrip ScriptTypeTrip() {
        return {[this](const CString& value) {
                    return meta.UpdateScriptHeaderType(kStoredTextFieldsScript, ScriptType(value));
                },
                [this]() -> std::optional<CString> {
                    structVxlScriptInfo info;
                    info.scriptKey = kStoredTextFieldsScript;
                    if (!meta.GetScriptInfo(info)) {
                        return std::nullopt;
                    }
                    return info.scriptType.code;
                },
                "SELECT sh_obj_key, sh_type FROM vx_scr_header WHERE sh_obj_key = @3"};
    }

    // A new template of its own key with one text set to value, and that text read back.
    FieldRoundTrip TemplateText(std::function<bool(CVxlTemplateCom&, const CString&)> set,
                                std::function<CString(const Orlevant::IVxlTemplateCom&)> get) {
        return {[this, set](const CString& value) {
                    CVxlTemplateCom item(&meta, kStoredTextFieldsTemplate, "author");
                    return item.SetName("FIELD_TEMPLATE") && item.SetScriptLanguage(OperationType::DDL()) &&
                           item.SetCodeLines("CREATE TABLE x\n") && set(item, value) && item.Save();
                },
                [this, get]() -> std::optional<CString> {
                    const TemplatePointer read = CVxlTemplateCom::CreateFromKey(&meta, kStoredTextFieldsTemplate);
                    return read ? std::optional<CString>(get(*read)) : std::nullopt;
                },
                "SELECT th_obj_key, th_name, th_author, th_purpose, th_status FROM vx_tem_header "
                "WHERE th_obj_key = @10 UNION ALL SELECT oo_obj_key, oo_name, NULL, NULL, NULL FROM vx_obj_object "
                "WHERE oo_obj_key = @10",
                [this] {
                    db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key = @10");
                    db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key = @10");
                    db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @10");
                }};
    }

    // A hierarchy of the fact table with its name or description set to value, and that text read back.
    FieldRoundTrip HierarchyText(bool description) {
        return {[this, description](const CString& value) {
                    return meta.CopyHierarchy(kStoredTextFieldsFact, description ? CString("FIELD_HIERARCHY") : value,
                                              description ? value : CString("d"), {});
                },
                [this, description]() -> std::optional<CString> {
                    auto set = std::make_unique<structVxlHierarchySet>();
                    set->objectKey = kStoredTextFieldsFact;
                    if (!meta.GetHierarchyInfo(*set) || set->count != 1) {
                        return std::nullopt;
                    }
                    return description ? set->entries[1].description : set->entries[1].name;
                },
                "SELECT hh_hie_key, hh_name, hh_description FROM vx_hie_header WHERE hh_obj_key = @1",
                [this] {
                    db->Execute("DELETE FROM vx_hie_header WHERE hh_obj_key = @1");
                    db->Execute("DELETE FROM vx_hie_link WHERE hl_obj_key = @1");
                }};
    }

    // The text of the script assigned to an object of its own.
    FieldRoundTrip ScriptAssignment() {
        return {[this](const CString& value) {
                    return meta.SetObjectScriptAttribute(kAssigned, kStoredTextFieldsScript, value, false);
                },
                [this]() -> std::optional<CString> {
                    CString scriptName, text;
                    if (!meta.GetObjectScriptAttribute(kAssigned, scriptName, text)) {
                        return std::nullopt;
                    }
                    return text;
                },
                "SELECT ta_type, ta_val_1, ta_text_1 FROM vx_table_attributes WHERE ta_obj_key = @6",
                [this] { db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @6"); }};
    }

    // A code of one line saved and read back without the line end its reader adds.
    FieldRoundTrip CodeLine(const char* table, const char* prefix, int key) {
        const std::string lineTable = table;
        std::string rows = "SELECT " + std::string(prefix) + "line_no, " + prefix + "line FROM " + lineTable +
                           " WHERE " + prefix + "obj_key = " + std::to_string(key);
        const auto withoutEnd = [](CString text, const CString& end) -> std::optional<CString> {
            if (text.Right(end.GetLength()) != end) {
                return std::nullopt;
            }
            return text.Left(text.GetLength() - end.GetLength());
        };
        FieldRoundTrip trip{nullptr, nullptr, rows, [this, lineTable, prefix, key] {
                                db->Execute("DELETE FROM " + lineTable + " WHERE " + prefix +
                                            "obj_key = " + std::to_string(key));
                            }};
        if (lineTable == "vx_pro_line") {
            trip.write = [this, key](const CString& value) { return meta.SaveProcedureCode(key, value); };
            trip.read = [this, key, withoutEnd]() -> std::optional<CString> {
                std::vector<CString> lines;
                if (!meta.GetVxlProcedureCode(key, lines) || lines.size() != 1) {
                    return std::nullopt;
                }
                return withoutEnd(lines[0], "\r\n");
            };
        } else if (lineTable == "vx_scr_line") {
            trip.write = [this, key](const CString& value) { return meta.SaveScriptCode(key, value); };
            trip.read = [this, key, withoutEnd]() -> std::optional<CString> {
                meta.lastError = "";
                return withoutEnd(meta.GetVxlScriptCode(key), EndOfLineToken);
            };
        } else {
            trip.write = [this, key](const CString& value) {
                CVxlTemplateCom item(&meta, key, "author");
                return item.SetName("FIELD_TEMPLATE") && item.SetScriptLanguage(OperationType::DDL()) &&
                       item.SetCodeLines(value) && item.Save();
            };
            trip.read = [this, key, withoutEnd]() -> std::optional<CString> {
                CString code;
                if (!CVxlTemplateCom::LoadCode(&meta, key, code)) {
                    return std::nullopt;
                }
                return withoutEnd(code, "\n");
            };
            trip.reset = [this] {
                db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key = @10");
                db->Execute("DELETE FROM vx_tem_line WHERE tl_obj_key = @10");
                db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @10");
            };
        }
        return trip;
    }

    // A relationship of the fact table to the view of one join, with one of its names
    // set to value, and that name read back by the relationships of the fact table
    // and by its key.
    FieldRoundTrip RelationshipName(std::function<CString&(structVxlRelationship&)> name) {
        return {[this, name](const CString& value) {
                    structVxlRelationship relationship;
                    relationship.parentObjectType = kFactType;
                    relationship.parentObjectKey = kStoredTextFieldsFact;
                    relationship.childObjectType = 18;
                    relationship.childObjectKey = kStoredTextFieldsView;
                    relationship.parentTable = "FIELD_FACT";
                    relationship.childTable = "FIELD_VIEW";
                    relationship.joins.push_back({0, 0, 0, "parent_id", "child_id"});
                    name(relationship) = value;
                    return meta.CreateRelationship(relationship);
                },
                [this, name]() -> std::optional<CString> {
                    std::vector<structVxlRelationship> relationships;
                    if (!meta.GetRelationships(kStoredTextFieldsFact, relationships) || relationships.size() != 1) {
                        return std::nullopt;
                    }
                    structVxlRelationship byKey;
                    if (!meta.GetRelationship(relationships[0].relationshipKey, byKey)) {
                        return std::nullopt;
                    }
                    const CString& read = name(relationships[0]);
                    return read == name(byKey) ? read : "<the readers differ: " + name(byKey) + ">";
                },
                "SELECT tj_parent_table, tj_parent_column, tj_child_table, tj_child_column FROM vx_table_joins "
                "WHERE tj_parent_obj_key = @1",
                [this] { db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key = @1"); }};
    }
    static CString& ParentTable(structVxlRelationship& relationship) { return relationship.parentTable; }
    static CString& ChildTable(structVxlRelationship& relationship) { return relationship.childTable; }
    static CString& ParentColumn(structVxlRelationship& relationship) { return relationship.joins.at(0).parentColumn; }
    static CString& ChildColumn(structVxlRelationship& relationship) { return relationship.joins.at(0).childColumn; }

    // The text of an attribute request, written and read by its number; the
    // requests that extend a row find one to extend.
    FieldRoundTrip AttributeRequestTrip(int request, const StoredTextField& field) {
        std::string columns;
        for (const char* column : ColumnsOf(field)) {
            columns += std::string(", ") + column;
        }
        const bool extends = request == 19 || request == 20;
        return {[this, request](const CString& value) {
                    return meta.SetTableAttribute(kAttributeOwner, request, value);
                },
                [this, request]() -> std::optional<CString> {
                    CString text;
                    int found = 0;
                    if (!meta.GetTableAttribute(kAttributeOwner, request, text, found) || found != 1) {
                        return std::nullopt;
                    }
                    return text;
                },
                "SELECT ta_obj_key, ta_type" + columns +
                    " FROM vx_table_attributes WHERE ta_obj_key IN (@8, -@8) OR (ta_obj_key = 0 AND ta_type = 'M') "
                    "ORDER BY ta_obj_key, ta_type",
                [this, extends] {
                    db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key IN (@8, -@8) "
                                "OR (ta_obj_key = 0 AND ta_type = 'M')");
                    if (extends) {
                        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type) VALUES (@8, 'C')");
                    }
                }};
    }
    FieldRoundTrip SourceMappingTrip(int request, const StoredTextField& field) {
        std::string columns;
        for (const char* column : ColumnsOf(field)) {
            columns += std::string(", ") + column;
        }
        const std::string table = field.table;
        const std::string key = table == "vx_source_mapping_xat" ? "smx_source_mapping_key" : "sma_source_mapping_key";
        return {[this, request](const CString& value) {
                    return meta.SetSourceMappingAttribute(kStoredTextFieldsMapping, request, value);
                },
                [this, request]() -> std::optional<CString> {
                    CString text;
                    if (!meta.GetSourceMappingAttribute(kStoredTextFieldsMapping, request, text)) {
                        return std::nullopt;
                    }
                    return text;
                },
                "SELECT " + key + columns + " FROM " + table + " WHERE " + key + " = @50",
                [this, table, key] { db->Execute("DELETE FROM " + table + " WHERE " + key + " = @50"); }};
    }

    // The writer and readers of each declared field, by its name.
    std::map<std::string, FieldRoundTrip> RoundTrips() {
        std::map<std::string, FieldRoundTrip> trips = NamedRoundTrips();
        for (int request = 0; request <= 30; ++request) {
            if (const StoredTextField* field = StoredText::AttributeRequestText(request)) {
                // The statement separator is read only: another program writes it.
                trips.emplace(StoredFieldName(*field).str(), request == 18 ? FieldRoundTrip{}
                                                                           : AttributeRequestTrip(request, *field));
            }
            if (const StoredTextField* field = StoredText::SourceMappingRequestText(request)) {
                trips.emplace(StoredFieldName(*field).str(), SourceMappingTrip(request, *field));
            }
        }
        // Index columns, export sources, job names, object descriptions, connection
        // directories, tablespaces, default names, column comments, object type
        // names, the storage texts of tables, view where clauses, index headers and
        // the texts of columns are stored by the design tools and the scheduler; their readers'
        // refusals are checked where a longer value is stored.
        for (const StoredTextField* field :
             {&StoredText::IndexColumnName, &StoredText::ExportSourceTable, &StoredText::JobRunName,
              &StoredText::ObjectDescription, &StoredText::ConnectionWorkDirectory,
              &StoredText::ObjectTypeTablespace, &StoredText::ObjectTypeIndexTablespace,
              &StoredText::DefaultNameColumn, &StoredText::DefaultName, &StoredText::ColumnSourceStrategy,
              &StoredText::ObjectTypeDescription, &StoredText::TablePostFix, &StoredText::TableStorageAttributes,
              &StoredText::TableIndexSpace, &StoredText::TableDataBlockSize, &StoredText::TablePartitionFunction,
              &StoredText::TablePartitionScheme, &StoredText::TableMultisetIndicator,
              &StoredText::TableFallbackIndicator, &StoredText::TableTypeIndicator,
              &StoredText::TableBufferPoolIndicator, &StoredText::TablePrimaryIndexCode, &StoredText::ViewWhere,
              &StoredText::ViewLockMode,
              &StoredText::IndexName, &StoredText::IndexOptions, &StoredText::IndexRebuildFrequency,
              &StoredText::IndexType, &StoredText::IndexUnique, &StoredText::IndexActive,
              &StoredText::IndexClustered, &StoredText::IndexPreDrop, &StoredText::ColumnDataType,
              &StoredText::ColumnNullsFlag, &StoredText::ColumnFormat, &StoredText::ColumnDisplayName,
              &StoredText::ColumnCaseFlag, &StoredText::ColumnCompressFlag, &StoredText::ColumnCompressValue,
              &StoredText::ColumnDefaultValue, &StoredText::ColumnNumericFlag, &StoredText::ColumnSourceTable,
              &StoredText::ColumnSourceColumn, &StoredText::ColumnTransformType, &StoredText::ColumnTransformCode,
              &StoredText::ColumnAttributes, &StoredText::ColumnJoinFlag, &StoredText::ColumnKeyType,
              &StoredText::ColumnPreJoinSource, &StoredText::ColumnAdditiveFlag, &StoredText::ColumnZeroKeyValue,
              &StoredText::ColumnEulFlag, &StoredText::ColumnArtificialKeyFlag}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        for (int number = 1; number <= StoredText::ColumnDocumentationCount; ++number) {
            trips.emplace(StoredFieldName(StoredText::ColumnDocumentation(number)).str(), FieldRoundTrip{});
        }
        // Connection logins, object and table names, parameters, extended properties,
        // procedure times, schedulers, the shared secret and the index statistics
        // commands are stored by the design tools, the scheduler and the services;
        // their readers' refusals are checked where a longer value is stored.
        for (const StoredTextField* field :
             {&StoredText::ConnectionExtractUser, &StoredText::ConnectionExtractPassword,
              &StoredText::ConnectionAdminUser, &StoredText::ConnectionAdminPassword,
              &StoredText::ConnectionAuthentication, &StoredText::ObjectTableName, &StoredText::LoadTableName, &StoredText::ObjectName,
              &StoredText::ParameterName, &StoredText::ParameterValue, &StoredText::ExtendedPropertyValue,
              &StoredText::ProcedureUpdateTime, &StoredText::SchedulerType, &StoredText::SchedulerName,
              &StoredText::SchedulerHost, &StoredText::SchedulerUser, &StoredText::SchedulerStopMessage,
              &StoredText::SchedulerStartDate, &StoredText::SchedulerActiveDate, &StoredText::SchedulerStopDate,
              &StoredText::SharedSecret, &StoredText::IndexAnalyzeCommand, &StoredText::IndexQuickAnalyzeCommand,
              &StoredText::IndexStatisticsCommand, &StoredText::ConnectionName, &StoredText::ConnectionType,
              &StoredText::ConnectionMethod, &StoredText::ConnectionHost, &StoredText::ConnectionDatabaseLink,
              &StoredText::ConnectionDatabase, &StoredText::ConnectionOdbcSource,
              &StoredText::ConnectionDatabaseHome, &StoredText::ConnectionPreLoginAction,
              &StoredText::ConnectionLoginPrompt, &StoredText::ConnectionPasswordPrompt,
              &StoredText::ConnectionPostLoginAction, &StoredText::ConnectionCommandPrompt,
              &StoredText::ConnectionTelnetAttributes, &StoredText::ConnectionAttributes,
              &StoredText::ConnectionConnectString, &StoredText::ConnectionServer}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        // The texts of procedure and script headers, user names, script languages,
        // object types' rows, source mappings, hierarchies' tables, UI configuration
        // types and templates' type and access letters are stored by the design
        // tools (the UI configuration's writer takes its type from them, and the
        // template's save writes its letters); their readers' refusals are checked
        // where a longer value is stored.
        for (const StoredTextField* field :
             {&StoredText::ProcedureLockIndicator, &StoredText::ProcedureType,
              &StoredText::ProcedurePurpose, &StoredText::ProcedureAuthor, &StoredText::ProcedureStatus,
              &StoredText::ProcedureCreateTime, &StoredText::ProcedureCompileTime,
              &StoredText::ProcedureDocumentation, &StoredText::ScriptLockIndicator,
              &StoredText::ScriptPurpose, &StoredText::ScriptAuthor, &StoredText::ScriptStatus,
              &StoredText::ScriptCreateTime, &StoredText::ScriptUpdateTime, &StoredText::ScriptCompileTime,
              &StoredText::ScriptDocumentation, &StoredText::UserName,
              &StoredText::ProcedureOwnConnectionFlag, &StoredText::ObjectTypeShortCode, &StoredText::ObjectTypePrefix,
              &StoredText::ObjectTypePostfix, &StoredText::ObjectTypeVisible, &StoredText::ObjectTypeClass,
              &StoredText::ObjectTypeIndexOptions, &StoredText::SourceMappingDescription,
              &StoredText::HierarchyTableSchema, &StoredText::HierarchyTableName, &StoredText::UiConfigType,
              &StoredText::TemplateType, &StoredText::TemplateAccess}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        // The administration settings, template links and type rows are written from
        // letters and numbers, not from a caller's text; the JSON settings texts, the
        // type rows' texts and the artificial key's column type and sequence are stored
        // by the design tools. Their readers' refusals are checked where a longer value
        // is stored.
        for (const StoredTextField* field :
             {&StoredText::MetaAdminType, &StoredText::ObjectAttributeJson, &StoredText::ColumnAttributeJson,
              &StoredText::ObjectShortName, &StoredText::ObjectDisplayName, &StoredText::ObjectTablespace,
              &StoredText::ObjectSecondTablespace, &StoredText::ArtificialKeySequence}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        for (int number = 1; number <= 16; ++number) {
            for (const StoredTextField* field : {StoredText::MetaAdminIndicator(number),
                                                 StoredText::TemplateLinkCode(number),
                                                 StoredText::ObjectDocumentation(number)}) {
                if (field != nullptr) {
                    trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
                }
            }
        }
        // The texts of load tables and exports, and the names and file extensions of
        // script languages, are stored by the design tools; their readers' refusals
        // are checked where a longer value is stored.
        for (const StoredTextField* field :
             {&StoredText::ObjectSchema, &StoredText::SourceSchema, &StoredText::SourceColumns,
              &StoredText::SourceWhereClause, &StoredText::SourceViewName, &StoredText::SourceFromTable,
              &StoredText::SourceViewTable, &StoredText::SourceViewColumns, &StoredText::PreActionIndicator,
              &StoredText::PreActionSql, &StoredText::TransformIndicator, &StoredText::NonMandatoryIndicator,
              &StoredText::MissingColumnAction, &StoredText::FileName, &StoredText::FilePath,
              &StoredText::TriggerName, &StoredText::TriggerPath, &StoredText::TriggerDelimiter,
              &StoredText::FileDelimiter, &StoredText::LoadSourceTables, &StoredText::LoadTableType,
              &StoredText::LoadStatement, &StoredText::LoadOptions, &StoredText::LoadWaitAction,
              &StoredText::LoadFileNameRename, &StoredText::LoadFilePathRename, &StoredText::LoadTriggerNameRename,
              &StoredText::LoadTriggerPathRename, &StoredText::LoadTriggerPrefix, &StoredText::LoadFileHeaderLine,
              &StoredText::LoadFileParsed, &StoredText::ExportSourceTables, &StoredText::ExportType,
              &StoredText::ExportActive, &StoredText::ExportCreated, &StoredText::ExportUpdated,
              &StoredText::ExportStatement, &StoredText::ExportAuthor, &StoredText::ExportDbCreated,
              &StoredText::ExportDbModified, &StoredText::ExportCompressIndicator, &StoredText::ExportCompressName,
              &StoredText::ExportCompressPath, &StoredText::ExportCompressParameters, &StoredText::ExportOptions,
              &StoredText::ExportFromClause, &StoredText::ExportFormat, &StoredText::ExportRoutine,
              &StoredText::ExportComments, &StoredText::ExportHeaderRowIndicator, &StoredText::ExportEnclosedBy,
              StoredText::ExportTriggerParameter(1), StoredText::ExportTriggerParameter(2),
              StoredText::ExportTriggerParameter(3), &StoredText::ScriptName, &StoredText::ProcedureName,
              &StoredText::ScriptLanguageName, &StoredText::ScriptLanguageFileExtension}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        // The OLAP texts are kept by the OLAP design tools; the hierarchy copier
        // stores only texts of other fields' widths (a source hierarchy's name
        // and description, a dimension attribute's texts) in them. Their readers'
        // refusals are checked where a longer value is stored by another program.
        for (const StoredTextField* field :
             {&StoredText::OlapDimensionName, &StoredText::OlapSourceTable, &StoredText::OlapAttributeName,
              &StoredText::OlapAttributeAlternateName, &StoredText::OlapAttributeDescription,
              &StoredText::OlapHierarchyName, &StoredText::OlapHierarchyAlternateName,
              &StoredText::OlapHierarchyDescription, &StoredText::OlapLevelName, &StoredText::OlapLevelAlternateName,
              &StoredText::OlapLevelDescription}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        // The rest of an index's header and columns and the texts of a view's replicas
        // are stored by the design tools; the target operations that read them refuse
        // a longer value where one is stored (the index and view tests of the targets).
        for (const StoredTextField* field :
             {&StoredText::IndexKeyType, &StoredText::IndexForeignFlag, &StoredText::IndexTablespace,
              &StoredText::IndexPartitionType, &StoredText::IndexBufferPool, &StoredText::IndexHashDistribution,
              &StoredText::IndexHashOrderBy, &StoredText::IndexWhere, &StoredText::IndexForeignTable,
              &StoredText::IndexForeignColumn, &StoredText::ViewReplicaName, &StoredText::ViewReplicaDatabase,
              &StoredText::ViewReplicaSchema, &StoredText::ViewReplicaDescription, &StoredText::ViewReplicaActive,
              &StoredText::ViewReplicaWhere, &StoredText::ViewReplicaTypeIndicator,
              &StoredText::ViewReplicaAttributes, &StoredText::ViewReplicaLockMode}) {
            trips.emplace(StoredFieldName(*field).str(), FieldRoundTrip{});
        }
        return trips;
    }
    std::map<std::string, FieldRoundTrip> NamedRoundTrips() {
        return {
            {"vx_dbc_target.dt_name", TargetText(Member(&structVxlTarget::name))},
            {"vx_dbc_target.dt_database", TargetText(Member(&structVxlTarget::database))},
            {"vx_dbc_target.dt_schema", TargetText(Member(&structVxlTarget::schema))},
            {"vx_dbc_target.dt_work_url", TargetText(Member(&structVxlTarget::workUrl))},
            {"vx_dbc_target.dt_work_dir", TargetText(Member(&structVxlTarget::workDir))},
            {"vx_dbc_target.dt_tgt_attributes",
             TargetText([](structVxlTarget& target) -> CString& { return target.attributes.text; })},
            {"vx_ui_config.uc_name", UiConfigName()},
            {"vx_ui_config.uc_config_json", UiConfigDocument()},
            {"vx_ZAAA_col.vx_ZA_col_name", BusinessKeyColumn()},
            {"vx_obj_type.ot_options", ObjectTypeIcon()},
            {"vx_load_act.la_program", LoadActionProgram()},
            {"vx_ZAAA_tab.vx_ZA_gen_spec", FactText(false, false)},
            {"vx_ZAAA_tab.vx_ZA_where", FactText(true, false)},
            {"vx_table_attributes.ta_text_1 where ta_type = 'C'", FactText(false, true)},
            {"vx_table_attributes.ta_text_4 where ta_type = 'C'", FactText(true, true)},
            {"vx_table_attributes.ta_text_1 where ta_type = 'K'", ScriptAssignment()},
            {"vx_view_tab.vt_gen_spec", ViewText(false)},
            {"vx_view_tab.vt_where", ViewText(true)},
            {"vx_scr_header.sh_type", ScriptTypeTrip()},
            {"vx_pro_line.pl_line", CodeLine("vx_pro_line", "pl_", kStoredTextFieldsProcedure)},
            {"vx_scr_line.sl_line", CodeLine("vx_scr_line", "sl_", kStoredTextFieldsScript)},
            {"vx_tem_line.tl_line", CodeLine("vx_tem_line", "tl_", kStoredTextFieldsTemplate)},
            {"vx_table_joins.tj_parent_table", RelationshipName(ParentTable)},
            {"vx_table_joins.tj_child_table", RelationshipName(ChildTable)},
            {"vx_table_joins.tj_parent_column", RelationshipName(ParentColumn)},
            {"vx_table_joins.tj_child_column", RelationshipName(ChildColumn)},
            {"vx_hie_header.hh_name", HierarchyText(false)},
            {"vx_hie_header.hh_description", HierarchyText(true)},
            {"vx_tem_header.th_name",
             TemplateText([](CVxlTemplateCom& item, const CString& value) { return item.SetName(value); },
                          [](const Orlevant::IVxlTemplateCom& item) { return item.GetName(); })},
            {"vx_tem_header.th_author",
             TemplateText([](CVxlTemplateCom& item, const CString& value) { return item.SetAuthor(value); },
                          [](const Orlevant::IVxlTemplateCom& item) { return item.GetAuthor(); })},
            {"vx_tem_header.th_purpose",
             TemplateText([](CVxlTemplateCom& item, const CString& value) { return item.SetPurpose(value); },
                          [](const Orlevant::IVxlTemplateCom& item) { return item.GetPurpose(); })},
            {"vx_tem_header.th_status", TemplateText(
                                            [](CVxlTemplateCom& item, const CString& value) {
                                                item.SetStatus(value);
                                                return true;
                                            },
                                            [](const Orlevant::IVxlTemplateCom& item) { return item.GetStatus(); })},
        };
    }

    bool ReadView(Orlevant::ObjectType type, int key) {
        structVxlObject object;
        object.objType = static_cast<int>(type);
        object.objKey = key;
        structVxlViewInfo view;
        return meta.GetViewInfo(object, view, false);
    }

    bool ReadLoadTable(int key) {
        structVxlLoadTable table;
        table.objectKey = key;
        return meta.GetLoadTableInfo(table);
    }
    bool ReadExport(int key) {
        structVxlExport record;
        record.objectKey = key;
        return meta.GetVxlExportInfo(record);
    }

    // Whether the table of key, a fact table, is read whole by the object lookup.
    bool LookedUp(int key) {
        structVxlObject object;
        object.objKey = key;
        return meta.LookupObject(object, true, false) == ObjectLookupResult::Found;
    }

    // Each declared field through its writer and readers, with every probe: the
    // attribute requests' texts, or every other field.
    void CheckEveryField(bool requestTexts);

    CVxlMetaCom meta;
};

// A write that succeeded reads back as written; one that failed says why and changed
// no row, and fails only where the value may be refused.
::testing::AssertionResult KeptOrRefused(const std::string& what, bool written, const std::optional<CString>& read,
                                         const Probe& probe, bool controlKept, const std::vector<Row>& before,
                                         const std::vector<Row>& after, const CString& lastError) {
    const CString& value = probe.value;
    if (!written && controlKept) {
        return ::testing::AssertionFailure() << what << ": the same text without its backslashes and quotes was "
                                             << "kept, yet the write failed: " << lastError.str();
    }
    if (written && !read) {
        return ::testing::AssertionFailure() << what << ": written, then its reader failed: " << lastError.str();
    }
    if (written && *read != value) {
        return ::testing::AssertionFailure() << what << ": written, read back as another value of "
                                             << read->GetLength() << " bytes: " << read->Left(80).str();
    }
    if (!written && after != before) {
        return ::testing::AssertionFailure() << what << ": the write failed and changed rows";
    }
    if (!written && lastError.IsEmpty()) {
        return ::testing::AssertionFailure() << what << ": the write failed without saying why";
    }
    return ::testing::AssertionSuccess();
}

// Whether field is the text of an attribute request or of its source-mapping form.
bool IsRequestText(const StoredTextField& field) {
    for (int request = 0; request <= 30; ++request) {
        if (StoredText::AttributeRequestText(request) == &field ||
            StoredText::SourceMappingRequestText(request) == &field) {
            return true;
        }
    }
    return false;
}

void StoredTextFieldsTest::CheckEveryField(bool requestTexts) {
    std::map<std::string, FieldRoundTrip> trips = RoundTrips();
    for (const StoredTextField* field : StoredText::AllFields()) {
        if (IsRequestText(*field) != requestTexts) {
            continue;
        }
        const std::string name = StoredFieldName(*field).str();
        const auto trip = trips.find(name);
        ASSERT_NE(trip, trips.end()) << name << " is declared but has no writer and reader here";
        if (!trip->second.write) {
            continue;
        }
        for (const Probe& probe : ProbesOf(*field)) {
            bool controlKept = false;
            if (probe.control) {
                trip->second.reset();
                controlKept = trip->second.write(*probe.control);
            }
            trip->second.reset();
            const std::vector<Row> before = Rows(trip->second.rows);
            meta.lastError = "";
            const bool written = trip->second.write(probe.value);
            const CString writeError = meta.lastError;
            const std::vector<Row> after = Rows(trip->second.rows);
            const std::optional<CString> read = written ? trip->second.read() : std::nullopt;
            EXPECT_TRUE(KeptOrRefused(name + ", " + probe.name, written, read, probe, controlKept, before, after,
                                      written ? meta.lastError : writeError));
            ASSERT_EQ(db->Scalar("SELECT COUNT(*) FROM vxl_fields_victim"), "0") << name << ", " << probe.name;
        }
    }
}

TEST_P(StoredTextFieldsTest, EveryFieldReadsBackAsWrittenOrItsWriteFailsWithNothingWritten) { CheckEveryField(false); }

TEST_P(StoredTextFieldsTest, EveryAttributeRequestTextReadsBackAsWrittenOrItsWriteFailsWithNothingWritten) {
    CheckEveryField(true);
}

// The same writers and readers where a backslash in a literal escapes the next
// character: a text the field holds is stored and read back as it is.
class StoredTextFieldsEscapesTest : public StoredTextFieldsTest {
protected:
    void SetUp() override {
        StoredTextFieldsTest::SetUp();
        login.Drop(*db);
        login.Create(*db);
        VxlTest::UseTestRepository(login.Source());
    }
    void TearDown() override {
        StoredTextFieldsTest::TearDown();
        if (db) {
            login.Drop(*db);
        }
    }

    const VxlTest::EscapingLogin login{GetParam(), "vxl_fields91"};
};

TEST_P(StoredTextFieldsEscapesTest, EveryFieldReadsBackAsWrittenOrItsWriteFailsWithNothingWritten) {
    ASSERT_EQ(VxlTest::DirectConnection(login.Source()).Scalar("SHOW standard_conforming_strings"), "off");
    CheckEveryField(false);
    CheckEveryField(true);
}

// Only the first three action programs are kept: a fourth is refused, not dropped.
TEST_P(StoredTextFieldsTest, ActionProgramsBeyondTheThirdAreRefusedWithNothingWritten) {
    ASSERT_TRUE(meta.UpdateLoadActionProgram(kLoadTable, {"one"})) << meta.lastError.str();
    const std::string rows = LoadActionProgram().rows;
    const std::vector<Row> before = Rows(rows);
    EXPECT_FALSE(meta.UpdateLoadActionProgram(kLoadTable, {"1", "2", "3", "4"}));
    EXPECT_EQ(meta.lastError.str(), "Load table " + std::to_string(kLoadTable) +
                                        " takes at most 3 action programs; nothing was written.");
    EXPECT_EQ(Rows(rows), before);
    // Empty entries after the third lose nothing.
    ASSERT_TRUE(meta.UpdateLoadActionProgram(kLoadTable, {"1", "2", "3", ""})) << meta.lastError.str();
    std::vector<CString> programs;
    ASSERT_TRUE(meta.GetLoadActionPrograms(kLoadTable, programs));
    EXPECT_EQ(programs, (std::vector<CString>{"1", "2", "3"}));
}

// A value stored longer than its field by another program: every reader refuses it
// instead of handing it on cut. PostgreSQL's narrower columns refuse some of them
// when they are stored; those have nothing to read.
TEST_P(StoredTextFieldsTest, AValueStoredLongerThanItsFieldIsRefusedByItsReaders) {
    struct OverlongCase {
        const char* name;
        std::vector<std::string> arrange;
        std::function<bool()> read;
        std::string lastError;
    };
    const auto key = [](int number) { return std::to_string(kStoredTextFieldsKeys.Key(number)); };
    const OverlongCase cases[] = {
        {"hierarchy name",
         {"INSERT INTO vx_hie_header (hh_hie_key, hh_obj_key, hh_name) VALUES (@20, @1, '" + std::string(65, 'h') +
          "')"},
         [this] {
             auto set = std::make_unique<structVxlHierarchySet>();
             set->objectKey = kStoredTextFieldsFact;
             return meta.GetHierarchyInfo(*set);
         },
         "Name of hierarchy " + key(20) + " is too long; maximum allowed length is 64."},
        {"UI config name through its object",
         {"INSERT INTO vx_ui_config (uc_key, uc_name, uc_type) VALUES (@40, '" +
              std::string(static_cast<size_t>(StoredText::UiConfigName.width) + 1, 'u') +
              "', 'vx_fields')",
          "INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_3) VALUES (@4, 'N', @40)"},
         [this] {
             CString name;
             return meta.GetObjectUiConfigName(kConfigObject, name);
         },
         "A UI config name is too long; maximum allowed length is " + std::to_string(StoredText::UiConfigName.width) +
             "."},
        {"object type options",
         {"UPDATE vx_obj_type SET ot_options = '" + std::string(8001, 'o') + "' WHERE ot_type_key = @60"},
         [this] {
             std::vector<structVxlObjectType> types;
             return meta.GetCustomObjectTypes(types);
         },
         "The option text of object type " + key(60) + " is too long; maximum allowed length is 8000."},
        {"load action program",
         {"INSERT INTO vx_load_act (la_obj_key, la_act_number, la_program) VALUES (@2, 1, '" +
          std::string(8193, 'p') + "')"},
         [this] {
             std::vector<CString> programs;
             return meta.GetLoadActionPrograms(kLoadTable, programs);
         },
         "Action program 1 of load table " + key(2) + " is too long; maximum allowed length is 8192."},
        {"script assignment text",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (@6, 'K', @3, '" +
          std::string(4001, 's') + "')"},
         [this] {
             CString scriptName, text;
             return meta.GetObjectScriptAttribute(kAssigned, scriptName, text);
         },
         "The script assignment text of object " + key(6) + " is too long; maximum allowed length is 4000."},
        {"business-key column name",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_key_type, fc_business_key_ind) "
          "VALUES (@30, @1, 1, '" + std::string(65, 'b') + "', 'A', '0')"},
         [this] {
             CString names;
             return meta.GetBusinessKeyColumns(kFactType, kStoredTextFieldsFact, names, true);
         },
         "A column name of object " + key(1) + " is too long; maximum allowed length is 64."},
        {"history column name",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_key_type) "
          "VALUES (@31, @1, 2, '" + std::string(65, 'c') + "', '7')"},
         [this] {
             CString current, rangeStart, rangeEnd;
             return meta.GetHistoryColumns(kFactType, kStoredTextFieldsFact, false, current, rangeStart, rangeEnd);
         },
         "A column name of object " + key(1) + " is too long; maximum allowed length is 64."},
        {"target database of a procedure",
         {TargetWithDatabaseLongerThanItsField(21),
          "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (@22, 'P', 1, @21)",
          "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type) VALUES (@22, 'P', 'B')"},
         [this] {
             structVxlProcedureInfo info;
             info.procKey = kStoredTextFieldsKeys.Key(22);
             return meta.GetProcedureInfo(info);
         },
         "Target database of procedure " + key(22) + " is too long; maximum allowed length is " +
             std::to_string(StoredText::TargetDatabase.width) + "."},
        {"target database of a script",
         {TargetWithDatabaseLongerThanItsField(23),
          "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (@24, 'S', 3, @23)",
          "INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type) VALUES (@24, 'S', 'B')"},
         [this] {
             structVxlScriptInfo info;
             info.scriptKey = kStoredTextFieldsKeys.Key(24);
             return meta.GetScriptInfo(info);
         },
         "Target database of script " + key(24) + " is too long; maximum allowed length is " +
             std::to_string(StoredText::TargetDatabase.width) + "."},
        {"name of a procedure",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@51, 'P', 1)",
          "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type) VALUES (@51, '" + std::string(65, 'p') +
              "', 'B')"},
         [this] {
             structVxlProcedureInfo info;
             info.procKey = kStoredTextFieldsKeys.Key(51);
             return meta.GetProcedureInfo(info);
         },
         "The name of procedure " + key(51) + " is too long; maximum allowed length is 64."},
        {"user name of a procedure",
         {"INSERT INTO vx_user_adm (ua_user_key, ua_name) VALUES (@52, '" + std::string(65, 'u') + "')",
          "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@53, 'P', 1)",
          "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_user_key) VALUES (@53, 'P', 'B', @52)"},
         [this] {
             structVxlProcedureInfo info;
             info.procKey = kStoredTextFieldsKeys.Key(53);
             return meta.GetProcedureInfo(info);
         },
         "The user name of procedure " + key(53) + " is too long; maximum allowed length is 64."},
        {"connection database of a procedure",
         {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_database_id) VALUES (@54, 'FIELDS_DB', '" +
              std::string(1025, 'd') + "')",
          "INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name) VALUES (@55, @54, 't')",
          "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (@56, 'P', 1, @55)",
          "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type) VALUES (@56, 'P', 'B')"},
         [this] {
             structVxlProcedureInfo info;
             info.procKey = kStoredTextFieldsKeys.Key(56);
             return meta.GetProcedureInfo(info);
         },
         "The connection database of procedure " + key(56) + " is too long; maximum allowed length is 1024."},
        {"own connection flag of a procedure",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@85, 'P', 1)",
          "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type) VALUES (@85, 'P', 'B')",
          "INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1) VALUES (@85, 'P', 'YN')"},
         [this] {
             structVxlProcedureInfo info;
             info.procKey = kStoredTextFieldsKeys.Key(85);
             return meta.GetProcedureInfo(info) || info.useProcConnection;
         },
         "The own connection flag of procedure " + key(85) + " is too long; maximum allowed length is 1."},
        {"purpose of a script",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@59, 'S', 3)",
          "INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type, sh_purpose) VALUES (@59, 'S', 'B', '" +
              std::string(257, 'p') + "')"},
         [this] {
             structVxlScriptInfo info;
             info.scriptKey = kStoredTextFieldsKeys.Key(59);
             return meta.GetScriptInfo(info);
         },
         "The purpose of script " + key(59) + " is too long; maximum allowed length is 256."},
        {"status of a script",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@84, 'S', 3)",
          "INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type, sh_status) VALUES (@84, 'S', 'B', 'OK')"},
         [this] {
             structVxlScriptInfo info;
             info.scriptKey = kStoredTextFieldsKeys.Key(84);
             return meta.GetScriptInfo(info);
         },
         "The status of script " + key(84) + " is too long; maximum allowed length is 1."},
        {"name of a connection in the list of connections and targets",
         {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_type) VALUES (@87, '" + std::string(65, 'c') +
          "', 'O')"},
         [this] {
             std::vector<structVxlConnectionTargetEntry> list;
             return meta.GetConnectionTargetList(list) || !list.empty();
         },
         "Name of connection " + key(87) + " is too long; maximum allowed length is 64."},
        {"prefix of a user-defined object type",
         {"INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_position, ot_pre_fix) VALUES (@88, 'U', 0, '" +
          std::string(13, 'p') + "')"},
         [this] {
             std::vector<structVxlObjectType> types;
             return meta.GetCustomObjectTypes(types);
         },
         "The prefix of object type " + key(88) + " is too long; maximum allowed length is 12."},
        {"description of a source mapping",
         {"INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name, "
          "smt_description) VALUES (@89, @8, 'FIELD_MAPPED', '" + std::string(257, 'd') + "')"},
         [this] {
             structVxlObject object;
             object.objKey = kStoredTextFieldsKeys.Key(89);
             object.objType = static_cast<int>(Orlevant::ObjectType::SourceMapping);
             return meta.LookupObject(object, true, false) != ObjectLookupResult::Error;
         },
         "Description of source mapping " + key(89) + " is too long; maximum allowed length is 256."},
        {"table name of a hierarchy",
         {"INSERT INTO vx_hie_header (hh_hie_key, hh_obj_key, hh_name, hh_table_name) VALUES (@96, @2, 'h', '" +
          std::string(65, 't') + "')"},
         [this] {
             auto set = std::make_unique<structVxlHierarchySet>();
             set->objectKey = kLoadTable;
             return meta.GetHierarchyInfo(*set);
         },
         "Table name of hierarchy " + key(96) + " is too long; maximum allowed length is 64."},
        {"name of the script assigned to an object",
         {"INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type) VALUES (@97, '" + std::string(65, 's') +
              "', 'B')",
          "INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (@2, 'K', @97, 'x')"},
         [this] {
             CString scriptName, text;
             return meta.GetObjectScriptAttribute(kLoadTable, scriptName, text) || !scriptName.IsEmpty();
         },
         "The name of the script assigned to object " + key(2) + " is too long; maximum allowed length is 64."},
        {"type of a UI configuration of an object",
         {"INSERT INTO vx_ui_config (uc_key, uc_name, uc_type) VALUES (@46, 'FIELD_CONFIG', '" +
              std::string(67, 't') + "')",
          "INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_val_2) VALUES (@47, 'N', @46, @46)"},
         [this] {
             CString connectionName, loadTableName;
             return meta.GetObjectUiConfigNames(kStoredTextFieldsKeys.Key(47), connectionName, loadTableName);
         },
         "A UI config type is too long; maximum allowed length is 66."},
        // Read as its first letter, the type would be another kind of template.
        {"type of a template",
         {"INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@98, 'T', 'DX')"},
         [this] { return CVxlTemplateCom::CreateFromKey(&meta, kStoredTextFieldsKeys.Key(98)) != nullptr; },
         "Type of template " + key(98) + " is too long; maximum allowed length is 1."},
        // Read as its first letter, "RW" would make the template read-only.
        {"access flag of a template",
         {"INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@19, 'T', 'D')",
          "INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (@19, 'F', 'RW', 0)"},
         [this] { return CVxlTemplateCom::CreateFromKey(&meta, kStoredTextFieldsKeys.Key(19)) != nullptr; },
         "Access flag of template " + key(19) + " is too long; maximum allowed length is 1."},
        {"Hadoop connection attributes, cut after a whole pair",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (@5, 'B', '" +
          ConnectorPairsLongerThanTheirColumn() + "')"},
         [this] {
             std::map<CString, CString> attributes;
             return meta.ReadHadoopAttributes(kStoredTextFieldsConnection, attributes);
         },
         "The text of Attribute request Type(15) of object " + key(5) +
             " is too long; maximum allowed length is 4000."},
        {"relationship column name",
         {"INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_type, tj_parent_obj_key, tj_child_obj_type, "
          "tj_child_obj_key, tj_parent_col_key, tj_child_col_key, tj_join_type, tj_part, tj_max_part, tj_priority, "
          "tj_parent_table, tj_parent_column, tj_child_table, tj_child_column) VALUES (@25, 5, @1, 18, @7, 0, 0, 1, 1, "
          "1, 0, 'FIELD_FACT', '" + std::string(65, 'j') + "', 'FIELD_VIEW', 'child_id')"},
         [this] {
             std::vector<structVxlRelationship> relationships;
             return meta.GetRelationships(kStoredTextFieldsFact, relationships);
         },
         "The parent column of relationship join " + key(25) + " is too long; maximum allowed length is 64."},
        {"relationship table name, read by its key",
         {"INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_type, tj_parent_obj_key, tj_child_obj_type, "
          "tj_child_obj_key, tj_parent_col_key, tj_child_col_key, tj_join_type, tj_part, tj_max_part, tj_priority, "
          "tj_parent_table, tj_parent_column, tj_child_table, tj_child_column) VALUES (@26, 5, @2, 18, @7, 0, 0, 1, 1, "
          "1, 0, 'FIELD_LOAD', 'parent_id', '" + std::string(65, 't') + "', 'child_id')"},
         [this] {
             structVxlRelationship relationship;
             return meta.GetRelationship(kStoredTextFieldsKeys.Key(26), relationship);
         },
         "The child table of relationship join " + key(26) + " is too long; maximum allowed length is 64."},
        {"indicator of an attribute request",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1) VALUES (@8, 'U', 'YN')"},
         [this] {
             CString text;
             int found = 0;
             return meta.GetTableAttribute(kAttributeOwner, 23, text, found);
         },
         "The text of Attribute request Type(23) of object " + key(8) + " is too long; maximum allowed length is 1."},
        {"OLAP hierarchy name",
         {"INSERT INTO vx_olap_dim_hie (odh_hie_key, odh_obj_key, odh_hie_name, odh_as_hie_name, odh_description) "
          "VALUES (@27, @9, '" + std::string(4001, 'o') + "', 'alt', 'd')"},
         [this] {
             std::vector<structVxlOlapHierarchy> hierarchies;
             return meta.GetOlapDimensionHierarchies(kStoredTextFieldsKeys.Key(9), hierarchies);
         },
         "The name of OLAP hierarchy " + key(27) + " is too long; maximum allowed length is 4000."},
        {"OLAP source table",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@28, 'FIELD_OLAP', " +
              std::to_string(static_cast<int>(Orlevant::ObjectType::OlapDimension)) + ")",
          "INSERT INTO vx_olap_dim (od_obj_key, od_dim_name, od_source_table) VALUES (@28, 'Geo', '" +
              std::string(1025, 's') + "')"},
         [this] {
             return CVxlHierarchyCopier::CreateForOlapDimension(&meta, kStoredTextFieldsKeys.Key(28))
                 ->LoadOlapSourceTable();
         },
         "vx_olap_dim.od_source_table of OLAP dimension " + key(28) + " is too long; maximum allowed length is 1024."},
        {"index column name",
         {"INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_active) "
          "VALUES (@32, @1, 'pi', 'P', 'Y')",
          "INSERT INTO vx_index_col (ic_index_key, ic_column, ic_column_no) VALUES (@32, 'id', 1), (@32, '" +
              std::string(65, 'i') + "', 2)"},
         [this] {
             int indexKey = 0, hasIndex = 0, unique = 0;
             CString name, columns;
             return meta.GetPrimaryIndex(kFactType, kStoredTextFieldsFact, indexKey, name, hasIndex, unique, columns, 0);
         },
         "A column name of index " + key(32) + " is too long; maximum allowed length is 64."},
        {"export source table",
         {"INSERT INTO vx_export_col (ec_col_key, ec_obj_key, ec_order, ec_src_table) VALUES (@35, @35, 1, '" +
          std::string(1025, 'e') + "')"},
         [this] {
             std::set<CString> tables;
             return meta.GetExportSourceTables(kStoredTextFieldsKeys.Key(35), tables, true);
         },
         "A source table name of export " + key(35) + " is too long; maximum allowed length is 1024."},
        {"job name",
         {"INSERT INTO vx_wrk_job_run (wjr_sequence, wjr_job_key, wjr_name) VALUES (@36, @36, '" +
          std::string(65, 'j') + "')"},
         [this] { return !meta.GetJobName(kStoredTextFieldsKeys.Key(36)).IsEmpty(); },
         "Name of job " + key(36) + " is too long; maximum allowed length is 64."},
        {"job name of a task run",
         {"INSERT INTO vx_wrk_job_run (wjr_sequence, wjr_job_key, wjr_name) VALUES (@37, @37, '" +
              std::string(65, 'j') + "')",
          "INSERT INTO vx_wrk_task_run (wtr_sequence, wtr_task_key, wtr_job_key, wtr_obj_key, wtr_action_type) "
          "VALUES (@37, 1, @37, @1, 1)"},
         [this] {
             structVxlTaskContext context;
             context.sequence = kStoredTextFieldsKeys.Key(37);
             context.taskKey = 1;
             return meta.GetTaskRunInfo(context);
         },
         "Name of job " + key(37) + " is too long; maximum allowed length is 64."},
        {"object description",
         {"UPDATE vx_fact_tab SET ft_description = '" + std::string(257, 'd') + "' WHERE ft_obj_key = @1"},
         [this] {
             structVxlObject object;
             object.objType = kFactType;
             object.objKey = kStoredTextFieldsFact;
             CString description;
             return meta.GetObjectDescription(object, description);
         },
         "The description of object " + key(1) + " is too long; maximum allowed length is 256."},
        {"column comment",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_src_strategy) VALUES (@44, @45, 1, "
          "'commented', '" +
          std::string(4001, 'c') + "')"},
         [this] {
             structVxlObject object;
             object.objType = kFactType;
             object.objKey = kStoredTextFieldsKeys.Key(45);
             std::vector<std::pair<CString, CString>> comments;
             return meta.GetColumnComments(object, comments);
         },
         "The source strategy of column commented of object " + key(45) +
             " is too long; maximum allowed length is 4000."},
        {"object type description",
         {"INSERT INTO vx_obj_type (ot_type_key, ot_class, ot_position, ot_options, ot_description) "
          "VALUES (@61, 'U', @61, '', '" +
          std::string(65, 'n') + "')"},
         [this] { return meta.GetObjectTypeList(); },
         "The description of object type " + key(61) + " is too long; maximum allowed length is 64."},
        {"connection work directory of an export",
         {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_work_dir) VALUES (@38, 'exp', '" +
              std::string(257, 'w') + "')",
          "INSERT INTO vx_export_tab (et_obj_key, et_connect_key) VALUES (@39, @38)"},
         [this] {
             CString directory;
             return meta.GetExportWorkDirectory(kStoredTextFieldsKeys.Key(39), directory);
         },
         "The work directory of the connection of export " + key(39) + " is too long; maximum allowed length is 256."},
        {"target attributes of an object",
         {"INSERT INTO vx_dbc_target (dt_target_key, dt_connect_key, dt_name, dt_tgt_attributes) VALUES (@42, @5, "
          "'colored', 'TGTCOLOR=000000255;" +
              std::string(3990, 'a') + "')",
          "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES (@43, 'FIELD_COLORED', 5, "
          "@42)"},
         [this] { return meta.GetObjectTargetColor(kStoredTextFieldsKeys.Key(43), "") != 0; },
         "The target attribute text of object " + key(43) + " is too long; maximum allowed length is 4000."},
        {"script type",
         {"UPDATE vx_scr_header SET sh_type = 'BB' WHERE sh_obj_key = @3"},
         [this] {
             CString extension;
             return meta.GetScriptFileExtension(kStoredTextFieldsScript, extension);
         },
         "The type of script " + key(3) + " is too long; maximum allowed length is 1."},
        {"index name of a primary index",
         {"INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_unique, ih_active) "
          "VALUES (@62, @63, '" +
          std::string(65, 'n') + "', 'P', 'Y', 'Y')"},
         [this] {
             int indexKey = 0, hasIndex = 0, unique = 0;
             CString name, columns;
             return meta.GetPrimaryIndex(kFactType, kStoredTextFieldsKeys.Key(63), indexKey, name, hasIndex, unique,
                                         columns, 0);
         },
         "The name of index " + key(62) + " is too long; maximum allowed length is 64."},
        {"option text of a clustered index",
         {"INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_active, "
          "ih_clustered_ind, ih_index_options) VALUES (@64, @65, 'ci', 'I', 'Y', 'Y', '" +
          std::string(4001, 'o') + "')"},
         [this] {
             int indexKey = 0, hasIndex = 0;
             CString name, description, columns;
             return meta.GetClusteredIndex(DbPdw, kFactType, kStoredTextFieldsKeys.Key(65), indexKey, hasIndex, name,
                                           description, columns);
         },
         "The option text of index " + key(64) + " is too long; maximum allowed length is 4000."},
        {"rebuild frequency of an index to process",
         {"INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_active, "
          "ih_rebuild_freq) VALUES (@66, @67, 'ix', 'I', 'Y', 'Daily" +
          std::string(60, ' ') + "x')"},
         [this] {
             structVxlObject object;
             structVxlIndexList indexes;
             indexes.objKey = kStoredTextFieldsKeys.Key(67);
             return meta.GetIndexesToProcess(object, false, indexes, false, true, false) || indexes.count != 0;
         },
         "The rebuild frequency of index " + key(66) + " is too long; maximum allowed length is 64."},
        {"primary index code of a table",
         {"INSERT INTO vx_fact_tab (ft_obj_key, ft_primary_index_unique) VALUES (@68, 'YN')"},
         [this] {
             CString kind, columns;
             return meta.GetDistribution(DbNetezza, kFactType, kStoredTextFieldsKeys.Key(68), kind, columns);
         },
         "The primary index code of object " + key(68) + " is too long; maximum allowed length is 1."},
        {"post-fix clause of a table",
         {"INSERT INTO vx_fact_tab (ft_obj_key, ft_post_fix) VALUES (@69, '" + std::string(4001, 'p') + "')"},
         [this] {
             structVxlStorage storage;
             storage.dbType = DbOracle;
             storage.objType = kFactType;
             storage.objKey = kStoredTextFieldsKeys.Key(69);
             return meta.GetTableStorageProperties(storage, false);
         },
         "The post-fix clause of object " + key(69) + " is too long; maximum allowed length is 4000."},
        {"buffer pool of a dimension",
         {"INSERT INTO vx_dim_tab (dt_obj_key, dt_buffer_pool_ind) VALUES (@70, 'KR')"},
         [this] {
             structVxlStorage storage;
             storage.dbType = DbOracle;
             storage.objType = static_cast<int>(Orlevant::ObjectType::Dimension);
             storage.objKey = kStoredTextFieldsKeys.Key(70);
             return meta.GetTableStorageProperties(storage, false);
         },
         "The buffer pool indicator of object " + key(70) + " is too long; maximum allowed length is 1."},
        {"partition scheme of a table",
         {"INSERT INTO vx_fact_tab (ft_obj_key, ft_type_ind, ft_part_function, ft_part_scheme) VALUES (@71, 'P', 'f', "
          "'" +
          std::string(4001, 's') + "')"},
         [this] {
             structVxlStorage storage;
             storage.dbType = DbSqlServer;
             storage.objType = kFactType;
             storage.objKey = kStoredTextFieldsKeys.Key(71);
             return meta.GetTableStorageProperties(storage, false);
         },
         "The partition scheme of object " + key(71) + " is too long; maximum allowed length is 4000."},
        {"view where clause",
         {"INSERT INTO vx_view_tab (vt_obj_key, vt_view_where) VALUES (@72, '" + std::string(4001, 'w') + "')"},
         [this] { return ReadView(Orlevant::ObjectType::View, kStoredTextFieldsKeys.Key(72)); },
         "The view where clause of object " + key(72) + " is too long; maximum allowed length is 4000."},
        {"data type of a column",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type) VALUES (@73, @74, 1, "
          "'typed', 'varchar(" +
          std::string(250, '9') + ")')"},
         [this] {
             structVxlObject object;
             auto list = MakeColumnList();
             list->objKey = kStoredTextFieldsKeys.Key(74);
             list->objType = kFactType;
             return meta.GetColumnInfo(object, *list) || list->count != 0;
         },
         "The data type of column typed of object " + key(74) + " is too long; maximum allowed length is 256."},
        {"documentation text of a column",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_doc_16) VALUES (@75, @76, 1, "
          "'documented', '" +
          std::string(4001, 'd') + "')"},
         [this] {
             structVxlObject object;
             auto list = MakeColumnList();
             list->objKey = kStoredTextFieldsKeys.Key(76);
             list->objType = kFactType;
             return meta.GetColumnInfo(object, *list) || list->count != 0;
         },
         "Documentation text 16 of column documented of object " + key(76) +
             " is too long; maximum allowed length is 4000."},
        {"flagged column name",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_ind_1) VALUES (@77, @78, 1, '" +
          std::string(65, 'f') + "', '1')"},
         [this] {
             // A repository of the default type trims with TRIM(BOTH FROM ...), which SQLite does not know.
             const int savedType = MetaDatabaseType;
             MetaDatabaseType = DbSqlServer;
             CString names;
             const bool read = meta.GetFlaggedColumnNames(kFactType, kStoredTextFieldsKeys.Key(78), names);
             MetaDatabaseType = savedType;
             return read || !names.IsEmpty();
         },
         "A column name of object " + key(78) + " is too long; maximum allowed length is 64."},
        {"selected column value, with the rows before it",
         {"INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_src_table) VALUES (@79, @79, 1, "
          "'selected', 'short'), (@80, @79, 2, 'selected', '" +
          std::string(ColumnWidth::SelectedValue + 1, 's') + "')"},
         [this] {
             std::vector<int> numbers;
             std::vector<CString> texts;
             meta.SelectColumnValues("vx_fact_col", "fc_col_key", "fc_src_table", "fc_col_name", numbers, texts,
                                     "selected");
             return !numbers.empty() || !texts.empty();
         },
         "A value of vx_fact_col.fc_src_table is too long; maximum allowed length is 63."},
        {"generation spec of a view, read for its definition",
         {"INSERT INTO vx_view_tab (vt_obj_key, vt_type_ind, vt_gen_spec) VALUES (@81, 'U', '" +
          std::string(4001, 'g') + "')"},
         [this] { return ReadView(Orlevant::ObjectType::View, kStoredTextFieldsKeys.Key(81)); },
         "The generation spec of object " + key(81) + " is too long; maximum allowed length is 4000."},
        {"lock mode of a view",
         {"INSERT INTO vx_view_tab (vt_obj_key, vt_lock_mode) VALUES (@82, 'LOCKING ROW FOR ACCESS " +
          std::string(3, 'x') + "')"},
         [this] { return ReadView(Orlevant::ObjectType::View, kStoredTextFieldsKeys.Key(82)); },
         "The lock mode of object " + key(82) + " is too long; maximum allowed length is 24."},
        {"attribute text of a dimension view",
         {"INSERT INTO vx_dim_tab (dt_obj_key, dt_attributes) VALUES (@83, 'Distinct~;" + std::string(3991, 'a') +
          "')"},
         [this] { return ReadView(Orlevant::ObjectType::DimensionView, kStoredTextFieldsKeys.Key(83)); },
         "The attribute text of object " + key(83) + " is too long; maximum allowed length is 4000."},
        {"shared secret",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES (0, 'Z', 1, 'K" +
          std::string(4000, 'q') + "')"},
         [this] {
             std::int32_t id = 0;
             CString secret;
             return meta.GetLatestSharedSecret(id, secret) || !secret.IsEmpty();
         },
         "The shared secret is too long; maximum allowed length is 4000."},
        {"update time of an update procedure",
         {"UPDATE vx_fact_tab SET ft_update_key = @90 WHERE ft_obj_key = @1",
          "INSERT INTO vx_pro_header (ph_obj_key, ph_name, ph_type, ph_updated) VALUES (@90, 'U', 'B', '" +
              std::string(65, 'u') + "')"},
         [this] { return meta.IsUpdateProcedureModified(kFactType, kStoredTextFieldsFact); },
         "The update time of the update procedure of object " + key(1) +
             " is too long; maximum allowed length is 32."},
        {"name of an object that uses a procedure",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@91, '" + std::string(65, 'o') +
              "', 5)",
          "INSERT INTO vx_fact_tab (ft_obj_key, ft_build_key) VALUES (@91, @92)"},
         [this] {
             std::vector<structVxlProcedureUsage> rows;
             return meta.GetProcedureUsage(kStoredTextFieldsKeys.Key(92), rows);
         },
         "The name of object " + key(91) + " is too long; maximum allowed length is 64."},
        {"usage code of a template link",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_3, ta_val_3) VALUES (@11, 'L', '12', @10)"},
         [this] {
             Orlevant::TemplateObjectLinks links;
             return CVxlTemplateCom::ReadTemplateLinks(&meta, kStoredTextFieldsKeys.Key(11), kFactType, links);
         },
         "The usage code of template link 3 of object " + key(11) + " is too long; maximum allowed length is 1."},
        {"JSON settings of an object",
         {"INSERT INTO vx_object_attributes (oat_obj_key, oat_att_type, oat_att_values_json) VALUES (@12, "
          "'ConnectionProperties', '" +
          std::string(32000, 'j') + "')"},
         [this] {
             CString json;
             return meta.GetConnectionProperties(kStoredTextFieldsKeys.Key(12), json);
         },
         "The ConnectionProperties text of object " + key(12) + " is too long; maximum allowed length is 31999."},
        {"JSON settings of a column",
         {"INSERT INTO vx_column_attributes (ca_obj_key, ca_col_key, ca_att_type, ca_att_values_json) VALUES (@12, "
          "@13, 'ColumnProperties', '" +
          std::string(32000, 'j') + "')"},
         [this] {
             CString json;
             return meta.GetColumnProperties(kStoredTextFieldsKeys.Key(12), kStoredTextFieldsKeys.Key(13), json);
         },
         "The ColumnProperties text of column " + key(13) + " of object " + key(12) +
             " is too long; maximum allowed length is 31999."},
        {"type indicator of a table",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@14, 'FIELD_TYPE_IND', 5)",
          "INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_tablespace, ft_type_ind) VALUES (@14, 'fti', "
          "'ts', 'HR')"},
         [this] { return LookedUp(kStoredTextFieldsKeys.Key(14)); },
         "Type indicator of object " + key(14) + " is too long; maximum allowed length is 1."},
        {"documentation of a table",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@15, 'FIELD_DOC', 5)",
          "INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_tablespace, ft_doc_16) VALUES (@15, 'fdoc', 'ts', '" +
              std::string(4001, 'd') + "')"},
         [this] { return LookedUp(kStoredTextFieldsKeys.Key(15)); },
         "Documentation 16 of object " + key(15) + " is too long; maximum allowed length is 4000."},
        {"display name of a table",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@16, 'FIELD_DISPLAY', 5)",
          "INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_tablespace, ft_display_name) VALUES (@16, 'fdis', "
          "'ts', '" +
              std::string(65, 'n') + "')"},
         [this] { return LookedUp(kStoredTextFieldsKeys.Key(16)); },
         "Display name of object " + key(16) + " is too long; maximum allowed length is 64."},
        {"data type of an artificial key",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@17, 'FIELD_KEY_TYPE', 5)",
          "INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_tablespace) VALUES (@17, 'fkt', 'ts')",
          "INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
          "fc_artificial_key_ind) VALUES (@17, @17, 1, 'fkt_key', '" +
              std::string(257, 't') + "', 'Y')"},
         [this] { return LookedUp(kStoredTextFieldsKeys.Key(17)); },
         "The data type of the artificial key column of object " + key(17) +
             " is too long; maximum allowed length is 256."},
        {"sequence of an artificial key",
         {"INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@18, 'FIELD_KEY_SEQ', 5)",
          "INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name, ft_tablespace, ft_artificial_seq) VALUES (@18, 'fks', "
          "'ts', '" +
              std::string(4001, 's') + "')",
          "INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
          "fc_artificial_key_ind) VALUES (@18, @18, 1, 'fks_key', 'integer', 'Y')"},
         [this] { return LookedUp(kStoredTextFieldsKeys.Key(18)); },
         "The artificial key sequence of object " + key(18) + " is too long; maximum allowed length is 4000."},
        {"stored statistics command of a table",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_5) VALUES (@93, 'S', '" +
          std::string(4001, 'c') + "')"},
         [this] {
             structVxlObject object;
             object.objType = kFactType;
             object.objKey = kStoredTextFieldsKeys.Key(93);
             CString command;
             return meta.GetStatisticsCommand(object, ActionAnalyze, command);
         },
         "The statistics command in ta_text_5 of object " + key(93) + " is too long; maximum allowed length is 4000."},
        {"default statistics command of the indexes",
         {"INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_10) VALUES (0, 'S', '" +
          std::string(4001, 'c') + "')"},
         [this] {
             structVxlObject object;
             object.objType = static_cast<int>(Orlevant::ObjectType::Index);
             CString command;
             return meta.GetStatisticsCommand(object, ActionQuickAnalyze, command);
         },
         "The default statistics command in ta_text_10 is too long; maximum allowed length is 4000."},
        {"extract password of a connection",
         {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_extract_pwd) VALUES (@94, 'FIELDS_LOGIN', '" +
          std::string(1025, 'p') + "')"},
         [this] {
             structVxlConnection connection;
             connection.connectKey = kStoredTextFieldsKeys.Key(94);
             return meta.GetConnection(connection, true) || !connection.credentials.extractPassword.IsEmpty();
         },
         "Extract password of connection " + key(94) + " is too long; maximum allowed length is 1024."},
        {"authentication of a connection",
         {"INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_authentication) VALUES (@95, 'FIELDS_WALLET', '" +
          std::string(4001, 'a') + "')"},
         [this] {
             structVxlConnection connection;
             connection.connectKey = kStoredTextFieldsKeys.Key(95);
             return meta.GetConnection(connection, true);
         },
         "Authentication of connection " + key(95) + " is too long; maximum allowed length is 4000."},
        {"source tables of a load table",
         {"INSERT INTO vx_load_tab (lt_obj_key, lt_source_table) VALUES (@51, '" + std::string(4001, 's') + "')"},
         [this] { return ReadLoadTable(kStoredTextFieldsKeys.Key(51)); },
         "Column lt_source_table of load table " + key(51) + " is too long; maximum allowed length is 4000."},
        {"type of a load table",
         {"INSERT INTO vx_load_tab (lt_obj_key, lt_type) VALUES (@52, 'FB')"},
         [this] { return ReadLoadTable(kStoredTextFieldsKeys.Key(52)); },
         "Column lt_type of load table " + key(52) + " is too long; maximum allowed length is 1."},
        {"short name of an export",
         {"INSERT INTO vx_export_tab (et_obj_key, et_short_name) VALUES (@53, '" + std::string(65, 's') + "')"},
         [this] { return ReadExport(kStoredTextFieldsKeys.Key(53)); },
         "Column et_short_name of export " + key(53) + " is too long; maximum allowed length is 64."},
        {"active flag of an export",
         {"INSERT INTO vx_export_tab (et_obj_key, et_active) VALUES (@54, 'YN')"},
         [this] { return ReadExport(kStoredTextFieldsKeys.Key(54)); },
         "Column et_active of export " + key(54) + " is too long; maximum allowed length is 1."},
        {"file extension of a script language",
         {"INSERT INTO vx_script_language (sl_key, sl_name, sl_file_ext) VALUES (@55, 'L55', '" +
          std::string(17, 'e') + "')"},
         [this] {
             CString extension;
             return meta.GetScriptLanguage(kStoredTextFieldsKeys.Key(55), extension);
         },
         "The file extension of script language " + key(55) + " is too long; maximum allowed length is 16."},
        {"script language name of a script",
         {"INSERT INTO vx_script_language (sl_key, sl_name) VALUES (@56, '" + std::string(65, 'l') + "')",
          "INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@57, 'S57', 3)",
          "INSERT INTO vx_scr_header (sh_obj_key, sh_name, sh_type, sh_script_language_key) VALUES (@57, 'S57', 'B', "
          "@56)"},
         [this] {
             structVxlScriptInfo info;
             info.scriptKey = kStoredTextFieldsKeys.Key(57);
             return meta.GetScriptInfo(info);
         },
         "The script language name of script " + key(57) + " is too long; maximum allowed length is 64."},
        {"generation spec",
         {"UPDATE vx_fact_tab SET ft_gen_spec = '" + std::string(4001, 'g') + "' WHERE ft_obj_key = @1"},
         [this] {
             CString spec;
             return meta.GetGenerationSpec(kFactType, kStoredTextFieldsFact, spec, false);
         },
         "The generation spec of object " + key(1) + " is too long; maximum allowed length is 4000."},
    };
    for (const OverlongCase& c : cases) {
        try {
            for (const std::string& sql : c.arrange) {
                db->Execute(sql);
            }
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(IsPostgreSql()) << c.name << ": SQLite refused to store it";
            continue;
        }
        meta.lastError = "";
        EXPECT_FALSE(c.read()) << c.name;
        EXPECT_EQ(meta.lastError.str(), c.lastError) << c.name;
    }
}

// A value as long as its column holds is read whole, not cut at a narrower buffer
// of its reader: the texts of a load table and an export, and a file extension.
TEST_P(StoredTextFieldsTest, AValueAsLongAsItsColumnIsReadWhole) {
    const auto repeated = [](const std::string& unit, int count) { return VxlTest::Repeated(unit, count); };
    db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_source_table, lt_where_clause, lt_view_where, lt_pre_sql, "
                "lt_from_table, lt_view_table) VALUES (@87, '" + repeated("\xC3\xA9", 4000) + "', '" +
                std::string(4000, 'b') + "', '" + std::string(4000, 'c') + "', '" + std::string(4000, 'd') + "', '" +
                std::string(4000, 'e') + "', '" + std::string(4000, 'f') + "')");
    structVxlLoadTable table;
    table.objectKey = kStoredTextFieldsKeys.Key(87);
    ASSERT_TRUE(meta.GetLoadTableInfo(table)) << meta.lastError.str();
    EXPECT_EQ(table.sourceTable.str(), repeated("\xC3\xA9", 4000));
    EXPECT_EQ(table.whereClause.str(), std::string(4000, 'b'));
    EXPECT_EQ(table.viewWhere.str(), std::string(4000, 'c'));
    EXPECT_EQ(table.preSql.str(), std::string(4000, 'd'));
    EXPECT_EQ(table.fromTable.str(), std::string(4000, 'e'));
    EXPECT_EQ(table.viewTable.str(), std::string(4000, 'f'));

    db->Execute("INSERT INTO vx_export_tab (et_obj_key, et_table_name, et_short_name, et_schema, et_file_name, "
                "et_file_path, et_trig_delimiter, et_enclosed_by, et_comments, et_trig_param_3) VALUES (@88, '" +
                std::string(64, 'n') + "', '" + std::string(64, 's') + "', '" + std::string(64, 'c') + "', '" +
                std::string(256, 'f') + "', '" + std::string(1024, 'p') + "', '" + std::string(10, '|') + "', '" +
                std::string(12, 'q') + "', '" + std::string(256, 'm') + "', '" + std::string(1024, 't') + "')");
    structVxlExport record;
    record.objectKey = kStoredTextFieldsKeys.Key(88);
    ASSERT_TRUE(meta.GetVxlExportInfo(record)) << meta.lastError.str();
    EXPECT_EQ(record.name.str(), std::string(64, 'n'));
    EXPECT_EQ(record.shortName.str(), std::string(64, 's'));
    EXPECT_EQ(record.schema.str(), std::string(64, 'c'));
    EXPECT_EQ(record.fileName.str(), std::string(256, 'f'));
    EXPECT_EQ(record.filePath.str(), std::string(1024, 'p'));
    EXPECT_EQ(record.triggerDelimiter.str(), std::string(10, '|'));
    EXPECT_EQ(record.enclosedBy.str(), std::string(12, 'q'));
    EXPECT_EQ(record.comments.str(), std::string(256, 'm'));
    EXPECT_EQ(record.triggerParameters[2].str(), std::string(1024, 't'));

    db->Execute("INSERT INTO vx_script_language (sl_key, sl_name, sl_file_ext) VALUES (@89, 'L89', '" +
                std::string(16, 'x') + "')");
    CString extension;
    ASSERT_TRUE(meta.GetScriptLanguage(kStoredTextFieldsKeys.Key(89), extension)) << meta.lastError.str();
    EXPECT_EQ(extension.str(), std::string(16, 'x'));
}

// A value holding a NUL, at which the SQLite driver hands it on cut, is refused by
// the readers of load tables, exports and their programs, folders and source
// tables, and of a script language's file extension, instead of taken cut. Only
// SQLite stores one.
TEST_P(StoredTextFieldsTest, AValueHoldingANulIsRefusedBeforeItsDriverCutsIt) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    db->Execute("INSERT INTO vx_load_act (la_obj_key, la_act_number, la_program) VALUES (@58, 1, "
                "'run' || char(0) || ' --all')");
    db->Execute("INSERT INTO vx_dbc_connect (dc_obj_key, dc_name, dc_work_dir) VALUES (@84, 'nul', "
                "'/work' || char(0) || '/other')");
    db->Execute("INSERT INTO vx_export_tab (et_obj_key, et_connect_key, et_pre_sql) VALUES (@85, @84, "
                "'delete from t' || char(0) || ' where a = 1')");
    db->Execute("INSERT INTO vx_export_col (ec_col_key, ec_obj_key, ec_order, ec_src_table) VALUES (@86, @86, 1, "
                "'T' || char(0) || 'X')");
    db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_pre_sql) VALUES (@59, "
                "'delete from t' || char(0) || ' where a = 1')");
    db->Execute("INSERT INTO vx_script_language (sl_key, sl_name, sl_file_ext) VALUES (@96, 'L96', "
                "'py' || char(0) || 'c')");
    // Readers with no check of their own: every repository statement asks for the
    // text columns it reads.
    db->Execute("INSERT INTO vx_wrk_job_run (wjr_sequence, wjr_job_key, wjr_name) VALUES (@38, @38, "
                "'nightly' || char(0) || '_purge')");
    db->Execute("UPDATE vx_obj_type SET ot_pre_fix = 'p' || char(0) || 'x' WHERE ot_type_key = @60");
    const auto nulIn = [](const char* column) {
        return "The value of " + std::string(column) + " in row 1 holds a NUL character; it is never used cut.";
    };
    struct NulCase {
        const char* name;
        std::function<bool()> read;
        std::string lastError;
    };
    const NulCase cases[] = {
        {"load action program",
         [this] {
             std::vector<CString> programs;
             return meta.GetLoadActionPrograms(kStoredTextFieldsKeys.Key(58), programs);
         },
         nulIn("la_program")},
        {"work directory of an export",
         [this] {
             CString directory;
             return meta.GetExportWorkDirectory(kStoredTextFieldsKeys.Key(85), directory);
         },
         nulIn("dc_work_dir")},
        {"source table of an export",
         [this] {
             std::set<CString> tables;
             return meta.GetExportSourceTables(kStoredTextFieldsKeys.Key(86), tables, true);
         },
         nulIn("ec_src_table")},
        {"pre-action statement of an export", [this] { return ReadExport(kStoredTextFieldsKeys.Key(85)); },
         nulIn("et_pre_sql")},
        {"pre-action statement of a load table", [this] { return ReadLoadTable(kStoredTextFieldsKeys.Key(59)); },
         nulIn("lt_pre_sql")},
        {"file extension of a script language",
         [this] {
             CString extension;
             return meta.GetScriptLanguage(kStoredTextFieldsKeys.Key(96), extension);
         },
         nulIn("sl_file_ext")},
        {"name of a job", [this] { return !meta.GetJobName(kStoredTextFieldsKeys.Key(38)).IsEmpty(); },
         nulIn("wjr_name")},
        {"prefix of a user-defined object type",
         [this] {
             std::vector<structVxlObjectType> types;
             return meta.GetCustomObjectTypes(types);
         },
         nulIn("ot_pre_fix")},
    };
    for (const NulCase& c : cases) {
        meta.lastError = "";
        EXPECT_FALSE(c.read()) << c.name;
        EXPECT_EQ(meta.lastError.str(), c.lastError) << c.name;
    }
}

// One table of the rows a field's writer stores, as its round trip lists them:
// "SELECT <columns> FROM <table> WHERE <condition> [ORDER BY ...]".
struct ListedRows {
    std::string table;
    std::vector<std::string> columns;
    std::string condition;
};

// The tables of a round trip's rows query, one per part of a UNION ALL; a part of
// another form is left out.
std::vector<ListedRows> ListedTables(const std::string& rows) {
    std::vector<ListedRows> tables;
    for (size_t start = 0; start < rows.size();) {
        const size_t union_ = rows.find(" UNION ALL ", start);
        const std::string part = rows.substr(start, union_ == std::string::npos ? std::string::npos : union_ - start);
        start = union_ == std::string::npos ? rows.size() : union_ + 11;
        const size_t from = part.find(" FROM ");
        const size_t where = part.find(" WHERE ");
        if (part.rfind("SELECT ", 0) != 0 || from == std::string::npos || where == std::string::npos || where < from) {
            continue;
        }
        ListedRows listed;
        listed.table = part.substr(from + 6, where - from - 6);
        if (listed.table.find(' ') != std::string::npos) {
            continue;
        }
        listed.condition = part.substr(where + 7, part.find(" ORDER BY ") - where - 7);
        std::string columns = part.substr(7, from - 7) + ",";
        for (size_t at = 0, comma; (comma = columns.find(',', at)) != std::string::npos; at = comma + 1) {
            std::string column = columns.substr(at, comma - at);
            column.erase(0, column.find_first_not_of(' '));
            column.erase(column.find_last_not_of(' ') + 1);
            // A literal or an expression of the list is no stored column.
            const bool named = !column.empty() && std::isalpha(static_cast<unsigned char>(column[0])) &&
                               column != "NULL" &&
                               std::all_of(column.begin(), column.end(), [](char c) {
                                   return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                               });
            if (named) {
                listed.columns.push_back(column);
            }
        }
        tables.push_back(listed);
    }
    return tables;
}

// Every declared field's readers, given the rows its writer stored with a NUL
// planted in one of their texts (the value itself or any other text of the rows,
// after a first character that, read up to the NUL, makes it another value):
// no reader gives the part before the NUL, and where the value itself was planted
// its readers refuse it, naming the NUL. Only SQLite stores a NUL in a text.
TEST_P(StoredTextFieldsTest, EveryReaderRefusesANulPlantedInAnyTextOfItsRows) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    std::map<std::string, FieldRoundTrip> trips = RoundTrips();
    int fieldNumber = 0;
    for (const StoredTextField* field : StoredText::AllFields()) {
        const std::string name = StoredFieldName(*field).str();
        FieldRoundTrip& trip = trips.at(name);
        if (!trip.write) {
            continue;
        }
        trip.reset();
        // A value of its own, so that a column holding it holds this field's value;
        // no "X", which is what a text planted here reads as when cut at its NUL.
        CString value = "Y";
        for (int rest = ++fieldNumber; static_cast<int>(value.GetLength()) < std::min(field->width, 8); rest /= 20) {
            value += static_cast<char>('a' + rest % 20);
        }
        if (!trip.write(value) || trip.read() != std::optional<CString>(value)) {
            // The writer takes no such value (a flag, a type code); its refusals are
            // checked above.
            continue;
        }
        bool valuePlanted = false;
        bool valueRefused = false;
        for (const ListedRows& listed : ListedTables(trip.rows)) {
            for (const std::string& column : listed.columns) {
                const std::string rows = "typeof(" + column + ") = 'text' AND (" + listed.condition + ")";
                const bool holdsTheValue =
                    db->Scalar("SELECT COUNT(*) FROM " + listed.table + " WHERE " + column + " = '" + value.str() +
                               "' AND " + rows) != std::optional<std::string>("0");
                db->Execute("UPDATE " + listed.table + " SET " + column + " = 'X' || char(0) || " + column +
                            " WHERE " + rows);
                meta.lastError = "";
                const std::optional<CString> read = trip.read();
                const std::string what = name + ", a NUL in " + listed.table + "." + column;
                // A reader that no longer finds its row by a text it looks up fails or
                // reads another row; none reads the part before the NUL.
                EXPECT_TRUE(!read || read->Find('X') < 0) << what << ": read as " << read->str();
                valuePlanted = valuePlanted || holdsTheValue;
                valueRefused = valueRefused || (holdsTheValue && !read &&
                                                meta.lastError.Find("holds a NUL character") >= 0);
                // The planted rows alone begin so, whatever the condition makes of them
                // now; SQLite's substr of a text stops at a NUL, its substr of bytes does not.
                db->Execute("UPDATE " + listed.table + " SET " + column + " = CAST(substr(CAST(" + column +
                            " AS BLOB), 3) AS TEXT) WHERE typeof(" + column + ") = 'text' AND instr(" + column +
                            ", 'X' || char(0)) = 1");
            }
        }
        // Where the value itself was planted, its readers refused it for its NUL.
        EXPECT_EQ(valueRefused, valuePlanted) << name;
        trip.reset();
    }
}

// A reader's own check of some columns, rows or values leaves every text column its
// query binds to be judged as its row is fetched: the columns it did not ask about,
// other rows, other parameter values, another value under a name it asked about.
TEST_P(StoredTextFieldsTest, AReadersOwnCheckSparesNoTextItsQueryReads) {
    if (IsPostgreSql()) {
        GTEST_SKIP() << "PostgreSQL stores no NUL in a text";
    }
    db->Execute("INSERT INTO vx_script_language (sl_key, sl_name, sl_file_ext) VALUES (@97, 'L97', "
                "'py' || char(0) || 'c')");
    db->Execute("INSERT INTO vx_script_language (sl_key, sl_name, sl_file_ext) VALUES (@98, 'L98', 'py')");
    const CString nulRow = "FROM " + MetaSchema + "vx_script_language WHERE sl_key = " +
                           CString(std::to_string(kStoredTextFieldsKeys.Key(97)).c_str());
    const CString wholeRow = "FROM " + MetaSchema + "vx_script_language WHERE sl_key = " +
                             CString(std::to_string(kStoredTextFieldsKeys.Key(98)).c_str());
    const CString byValue = "FROM " + MetaSchema + "vx_script_language WHERE sl_key = CAST(? AS INTEGER)";
    const CString nulKey = std::to_string(kStoredTextFieldsKeys.Key(97)).c_str();
    const CString wholeKey = std::to_string(kStoredTextFieldsKeys.Key(98)).c_str();
    struct Case {
        const char* name;
        std::vector<StoredColumn> checked;  // asked about by the reader, over checkedSource
        CString checkedSource;
        CString checkedValue;  // the check's one parameter, if any
        CString sql;            // read with its two columns bound as texts
        CString value;          // the query's one parameter, if any
        std::string refused;    // the column the refusal names, as the query names it
    };
    const std::vector<Case> cases = {
        {"a column the check did not ask about", {{"sl_name", StoredForm::Text}}, nulRow, "",
         "SELECT sl_name, sl_file_ext " + nulRow, "", "sl_file_ext"},
        {"other rows", {{"sl_name", StoredForm::Text}, {"sl_file_ext", StoredForm::Text}}, wholeRow, "",
         "SELECT sl_name, sl_file_ext " + nulRow, "", "sl_file_ext"},
        {"other parameter values", {{"sl_name", StoredForm::Text}, {"sl_file_ext", StoredForm::Text}}, byValue,
         wholeKey, "SELECT sl_name, sl_file_ext " + byValue, nulKey, "sl_file_ext"},
        {"another value under a name the check asked about", {{"sl_name", StoredForm::Text}}, nulRow, "",
         "SELECT sl_name, sl_file_ext AS sl_name " + nulRow, "", "sl_name"},
    };
    for (const Case& c : cases) {
        MetaStatement statement(meta);
        ASSERT_TRUE(statement.Acquired()) << c.name;
        StoredValueCheck check(c.checked, c.checkedSource,
                               c.checkedValue.IsEmpty() ? std::vector<CString>{} : std::vector<CString>{c.checkedValue});
        ASSERT_TRUE(RunStoredValueCheck(statement, check, CString("check failed"))) << c.name;
        ASSERT_EQ(check.FaultRow(), 0) << c.name;
        if (!c.value.IsEmpty()) {
            statement.BindText(1, c.value);
        }
        TextColumn first(65), second(65);
        statement.Bind(1, first);
        statement.Bind(2, second);
        meta.lastError = "";
        ASSERT_TRUE(statement.Execute(c.sql, "read failed")) << c.name << ": " << meta.lastError.str();
        EXPECT_EQ(statement.Fetch("read failed"), FetchResult::Failed) << c.name;
        EXPECT_EQ(meta.lastError.str(),
                  "The value of " + c.refused + " in row 1 holds a NUL character; it is never used cut.")
            << c.name;
    }
}

// A pair list stored longer than its column by another program is not the writer's
// business: it replaces it whole, as it replaces any text.
TEST_P(StoredTextFieldsTest, AnAttributeTextStoredLongerThanItsColumnIsReplacedByItsWriter) {
    try {
        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) VALUES (@5, 'B', '" +
                    ConnectorPairsLongerThanTheirColumn() + "')");
    } catch (const std::runtime_error&) {
        ASSERT_TRUE(IsPostgreSql()) << "SQLite refused to store it";
        GTEST_SKIP() << "PostgreSQL keeps no text longer than its column";
    }
    ASSERT_TRUE(meta.WriteHadoopAttributes(kStoredTextFieldsConnection, {{"a", "1"}})) << meta.lastError.str();
    std::map<CString, CString> attributes;
    ASSERT_TRUE(meta.ReadHadoopAttributes(kStoredTextFieldsConnection, attributes)) << meta.lastError.str();
    EXPECT_EQ(attributes, (std::map<CString, CString>{{"a", "1"}}));
    EXPECT_EQ(Rows("SELECT ta_type FROM vx_table_attributes WHERE ta_obj_key = @5"), std::vector<Row>{Row{std::string("B")}});
}

// The columns a field's declaration names, for every object type whose per-type
// table the schema has, each with its width as the database declares it (none for
// a text without a limit).
struct DeclaredColumn {
    std::string table;
    std::string column;
    std::optional<int> width;
};

// Every declared field is as wide as the column that holds it in the schema of
// both databases: a value its writer takes, the column stores whole, and a value
// another program stored within the column, its readers take.
TEST_P(StoredTextFieldsTest, EveryDeclaredWidthIsItsColumnsInTheSchema) {
    const auto columnOf = [this](const std::string& table, const std::string& column) -> std::optional<DeclaredColumn> {
        const std::vector<Row> rows =
            IsPostgreSql() ? Rows("SELECT COALESCE(CAST(character_maximum_length AS VARCHAR(12)), '-') FROM "
                                  "information_schema.columns WHERE table_schema = current_schema() AND table_name = '" +
                                  table + "' AND column_name = '" + column + "'")
                           : Rows("SELECT type FROM pragma_table_info('" + table + "') WHERE name = '" + column + "'");
        if (rows.empty() || !rows[0][0]) {
            return std::nullopt;
        }
        const std::string& type = *rows[0][0];
        // PostgreSQL gives the length, SQLite the declared type, as "VARCHAR(256)".
        const size_t open = type.find('(');
        const std::string digits = IsPostgreSql() ? type : open == std::string::npos ? "-" : type.substr(open + 1);
        return DeclaredColumn{table, column,
                              std::isdigit(static_cast<unsigned char>(digits[0])) ? std::optional<int>(std::stoi(digits))
                                                                                  : std::nullopt};
    };
    // A column a declaration names outright is that declaration's, also where a
    // per-type declaration would resolve to it.
    std::set<std::string> namedOutright;
    for (const StoredTextField* field : StoredText::AllFields()) {
        for (const char* piece : ColumnsOf(*field)) {
            namedOutright.insert(std::string(field->table) + " " + piece);
        }
    }
    for (const StoredTextField* field : StoredText::AllFields()) {
        const std::string name = StoredFieldName(*field).str();
        std::vector<DeclaredColumn> columns;
        const std::string placed = std::string(field->table) + " " + field->column;
        if (placed.find("vx_Z") == std::string::npos) {
            for (const char* piece : ColumnsOf(*field)) {
                if (auto column = columnOf(field->table, piece)) {
                    columns.push_back(*column);
                } else {
                    ADD_FAILURE() << name << ": no column " << piece << " in the schema";
                }
            }
        } else {
            const CString kind = std::string(field->table).ends_with("_col") ? "COLUMN" : "TABLE";
            for (int type = 1; type <= 69; ++type) {
                const std::string resolved = ReplaceMetaTablePlaceholderSet(1, "", placed.c_str(), type, kind).str();
                if (resolved.find("vx_Z") != std::string::npos || namedOutright.contains(resolved)) {
                    continue;
                }
                const size_t blank = resolved.find(' ');
                if (auto column = columnOf(resolved.substr(0, blank), resolved.substr(blank + 1))) {
                    columns.push_back(*column);
                }
            }
        }
        EXPECT_FALSE(columns.empty()) << name << ": no such column in the schema";
        // A continued text fills its main column and goes on in its continuation.
        const bool continued =
            field->framing == StoredFraming::Continued || field->framing == StoredFraming::ViewFramed;
        const int needed = continued ? ColumnWidth::LongText : ColumnWidthOf(*field);
        for (const DeclaredColumn& column : columns) {
            EXPECT_TRUE(!column.width || *column.width == needed)
                << name << ": declared " << needed << " characters, but " << column.table << "." << column.column
                << " holds " << *column.width;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StoredTextFieldsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);
// Only PostgreSQL's family has a setting under which literals read escapes.
INSTANTIATE_TEST_SUITE_P(Databases, StoredTextFieldsEscapesTest, ::testing::ValuesIn(VxlTest::PostgreSqlSources()),
                         VxlTest::DatabaseName);

}  // namespace
