// Object UI configuration: the JSON attribute texts of objects and columns, the configuration names and the 'N' and 'K' rows.
#include <cpprest/json.h>

#include <sqlext.h>

#include <vector>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr const char* kFindJsonMessage = "Attempt to find UI config fields has failed!\n";
constexpr const char* kReadJsonMessage = "Attempt to read UI config fields has failed!\n";
constexpr const char* kFindNamesMessage = "Attempt to find Table Attributes has failed!\n";
constexpr const char* kReadNamesMessage = "Attempt to read Table Attributes for Source Mapping has failed!\n";
constexpr const char* kSetMessage = "Attempt to set Table Attributes has failed!\n";

// How a refused configuration name is named.
constexpr const char* kNameWhat = "A UI config name";

// The JSON readers only report a failure, without the driver's text.
constexpr MetaCheck kJsonCheck{};

// A stored JSON text that does not parse would reach the forms as if it were
// settings; it is refused here with the reason.
bool IsValidJson(const CString& text, CString& reason) {
    try {
        web::json::value::parse(utility::conversions::to_string_t(text.str()));
        return true;
    } catch (const web::json::json_exception& error) {
        reason = error.what();
        return false;
    }
}

// The JSON text of field that sql selects, whole, what naming it ("The
// ConnectionProperties text of object 7"); json is left as it was when there is no row.
bool ReadJsonText(CVxlMetaCom& meta, const CString& sql, const StoredTextField& field, const CString& what,
                  CString& json) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    StoredTextColumn value(field);
    value.BindTo(statement, 1);
    switch (ReadFirstRow(statement, sql, kFindJsonMessage, kReadJsonMessage, kJsonCheck)) {
        case FetchResult::Failed: return false;
        case FetchResult::End: return true;
        case FetchResult::Row: break;
    }
    // A cut text is no longer JSON: the reader refuses it rather than hand on half of it.
    CString text;
    if (ReportRefusal(meta, value.Read(text, what))) {
        return false;
    }
    // An empty text holds no settings, as NULL does: it is handed on, not refused.
    CString reason;
    if (!value.IsNull() && !text.IsEmpty() && !IsValidJson(text, reason)) {
        meta.lastError.Format("The stored UI config fields are not valid JSON: %s", reason.GetString());
        meta.TraceMessage(meta.lastError);
        return false;
    }
    json = text;
    return true;
}

// How the JSON text of type of objectKey is named when it is refused.
CString JsonWhat(const char* type, int objectKey) {
    CString what;
    what.Format("The %s text of object %d", type, objectKey);
    return what;
}

// The inner query of the configuration key in column of the object's 'N' row.
CString ConfigKeyQuery(const char* column, int objectKey) {
    CString query;
    query.Format("SELECT %s FROM %svx_table_attributes WHERE ta_type = 'N' AND ta_obj_key = %d", column,
                 MetaSchema.GetString(), objectKey);
    return query;
}

// Runs one writer statement under the full check.
bool RunAttributeWrite(CVxlMetaCom& meta, const CString& sql, const std::vector<CString>& values = {}) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    statement.BindTexts(values);
    return statement.Execute(sql, kSetMessage, FullMetaCheck);
}

}  // namespace

bool CVxlMetaCom::GetColumnProperties(int objectKey, int columnKey, CString& json) {
    CString sql;
    sql.Format("SELECT ca_att_values_json FROM %svx_column_attributes WHERE ca_att_type = 'ColumnProperties' AND "
               "ca_obj_key = %d  AND ca_col_key = %d %s",
               MetaSchema.GetString(), objectKey, columnKey, MetaTerminator.GetString());
    CString what;
    what.Format("The ColumnProperties text of column %d of object %d", columnKey, objectKey);
    return ReadJsonText(*this, sql, StoredText::ColumnAttributeJson, what, json);
}

bool CVxlMetaCom::GetConnectionProperties(int objectKey, CString& json) {
    CString sql;
    sql.Format("SELECT oat_att_values_json FROM %svx_object_attributes WHERE oat_att_type = 'ConnectionProperties' "
               "AND oat_obj_key = %d %s",
               MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
    return ReadJsonText(*this, sql, StoredText::ObjectAttributeJson, JsonWhat("ConnectionProperties", objectKey), json);
}

bool CVxlMetaCom::GetLoadTableProperties(int objectKey, CString& json) {
    CString sql;
    sql.Format("SELECT oat_att_values_json FROM %svx_object_attributes WHERE oat_att_type = 'LoadTableProperties' "
               "AND oat_obj_key = %d %s",
               MetaSchema.GetString(), objectKey, MetaTerminator.GetString());
    return ReadJsonText(*this, sql, StoredText::ObjectAttributeJson, JsonWhat("LoadTableProperties", objectKey), json);
}

bool CVxlMetaCom::GetObjectUiConfigName(int objectKey, CString& name) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT uc_name FROM %svx_ui_config WHERE uc_key = (%s)%s", MetaSchema.GetString(),
               ConfigKeyQuery("ta_val_3", objectKey).GetString(), MetaTerminator.GetString());
    StoredTextColumn value(StoredText::UiConfigName);
    value.BindTo(statement, 1);
    const FetchResult read = ReadFirstRow(statement, sql, kFindNamesMessage, kReadNamesMessage, FullMetaCheck);
    if (read == FetchResult::Failed) {
        return false;
    }
    if (read == FetchResult::Row && !value.IsNull() && ReportRefusal(*this, value.Read(name, kNameWhat))) {
        return false;
    }
    return !name.IsEmpty();
}

bool CVxlMetaCom::GetObjectUiConfigNames(int objectKey, CString& connectionName, CString& loadTableName) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT uc_name, uc_type FROM %svx_ui_config WHERE uc_key = (%s) OR uc_key = (%s)%s",
               MetaSchema.GetString(), ConfigKeyQuery("ta_val_1", objectKey).GetString(),
               ConfigKeyQuery("ta_val_2", objectKey).GetString(), MetaTerminator.GetString());
    StoredTextColumn name(StoredText::UiConfigName);
    // A type stored longer than its field is neither of the two looked for.
    StoredTextColumn type(StoredText::UiConfigType);
    name.BindTo(statement, 1);
    type.BindTo(statement, 2);
    if (!statement.Execute(sql, kFindNamesMessage, FullMetaCheck)) {
        return false;
    }
    for (int row = 0; row < 2; ++row) {
        const FetchResult fetched = statement.Fetch(kReadNamesMessage, FullMetaCheck);
        if (fetched == FetchResult::Failed) {
            return false;
        }
        if (fetched == FetchResult::End) {
            break;
        }
        if (name.IsNull() || type.IsNull()) {
            return false;
        }
        CString nameRead, typeRead;
        if (ReportRefusal(*this, ReadStoredTexts({{name, nameRead, kNameWhat}, {type, typeRead, "A UI config type"}}))) {
            return false;
        }
        // Types are told apart exactly, letter case included.
        if (typeRead == "ConnectionProperties") {
            connectionName = nameRead;
        } else if (typeRead == "LoadTableProperties") {
            loadTableName = nameRead;
        }
    }
    return !connectionName.IsEmpty() && !loadTableName.IsEmpty();
}

bool CVxlMetaCom::SetObjectUiConfigKey(int objectKey, int configKey, bool update) {
    CString sql;
    if (update) {
        sql.Format("UPDATE %svx_table_attributes SET ta_val_3 = %d WHERE ta_obj_key = %d AND ta_type = 'N'%s",
                   MetaSchema.GetString(), configKey, objectKey, MetaTerminator.GetString());
    } else {
        sql.Format("INSERT INTO %svx_table_attributes(ta_obj_key, ta_type, ta_val_3) VALUES(%d, 'N', %d)%s",
                   MetaSchema.GetString(), objectKey, configKey, MetaTerminator.GetString());
    }
    return RunAttributeWrite(*this, sql);
}

bool CVxlMetaCom::SetObjectUiConfigKeys(int objectKey, int firstKey, int secondKey, bool update) {
    CString sql;
    if (update) {
        sql.Format("UPDATE %svx_table_attributes SET ta_val_1 = %d, ta_val_2 = %d WHERE ta_obj_key = %d AND "
                   "ta_type = 'N'%s",
                   MetaSchema.GetString(), firstKey, secondKey, objectKey, MetaTerminator.GetString());
    } else {
        sql.Format("INSERT INTO %svx_table_attributes(ta_obj_key, ta_type, ta_val_1, ta_val_2) VALUES(%d, 'N', %d, "
                   "%d)%s",
                   MetaSchema.GetString(), objectKey, firstKey, secondKey, MetaTerminator.GetString());
    }
    return RunAttributeWrite(*this, sql);
}

bool CVxlMetaCom::GetObjectScriptAttribute(int objectKey, CString& scriptName, CString& text) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    const char* const schema = MetaSchema.GetString();
    CString sql;
    sql.Format("SELECT vxh.sh_name, vta.ta_text_1 FROM %svx_table_attributes vta INNER JOIN %svx_scr_header vxh "
               "ON vta.ta_val_1 = vxh.sh_obj_key WHERE vta.ta_type = 'K' AND vta.ta_obj_key = %d%s",
               schema, schema, objectKey, MetaTerminator.GetString());
    // A script's name cut at its width would be another script's.
    StoredTextColumn name(StoredText::ScriptName);
    StoredTextColumn value(StoredText::ScriptAssignmentText);
    name.BindTo(statement, 1);
    value.BindTo(statement, 2);
    const FetchResult read = ReadFirstRow(statement, sql, kFindNamesMessage, kReadNamesMessage, FullMetaCheck);
    if (read == FetchResult::Failed) {
        return false;
    }
    if (read == FetchResult::Row) {
        CString owner;
        owner.Format("The script assignment text of object %d", objectKey);
        if (!value.IsNull() && ReportRefusal(*this, value.Read(text, owner))) {
            return false;
        }
        CString scriptWhat;
        scriptWhat.Format("The name of the script assigned to object %d", objectKey);
        if (!name.IsNull() && ReportRefusal(*this, name.Read(scriptName, scriptWhat))) {
            return false;
        }
    }
    return !scriptName.IsEmpty() && !text.IsEmpty();
}

bool CVxlMetaCom::SetObjectScriptAttribute(int objectKey, int scriptKey, CString text, bool update) {
    if (ReportRefusal(*this, StoredTextRefusal(StoredText::ScriptAssignmentText, text, "The script assignment text"))) {
        return false;
    }
    // The text is the user's: a bound value, it can never end the statement early.
    CString sql;
    if (update) {
        sql.Format("UPDATE %svx_table_attributes SET ta_val_1 = %d, ta_text_1 = ? WHERE ta_obj_key = %d AND "
                   "ta_type = 'K'%s",
                   MetaSchema.GetString(), scriptKey, objectKey, MetaTerminator.GetString());
    } else {
        sql.Format("INSERT INTO %svx_table_attributes(ta_obj_key, ta_type, ta_val_1, ta_text_1) VALUES(%d, 'K', %d, "
                   "?)%s",
                   MetaSchema.GetString(), objectKey, scriptKey, MetaTerminator.GetString());
    }
    return RunAttributeWrite(*this, sql, {text});
}
