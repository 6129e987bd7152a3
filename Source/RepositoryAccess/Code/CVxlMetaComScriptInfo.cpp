// Script information as a whole: header, script language, target and connection.
#include <sqlext.h>

#include "HeaderInfoQuery.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ProcedureTypes.h"
#include "_COMMON/VxlScriptInfo.h"

namespace {

// Reads one script's header, language, target and connection into the caller's record, looked up
// by key or, without one, by name. GetScriptInfo first sets defaults, then builds one SELECT from
// the shared header query pieces plus the script language, binds the columns by position and
// copies the fetched row. The first text that cannot be taken as stored becomes the refusal, which
// stops the later text reads and makes the call fail. A script without a target gets its schema
// from GetCurrentSchema.
const HeaderInfoNames kScriptHeader{"sh_",
                                    "vx_scr_header",
                                    StoredText::ScriptName,
                                    StoredText::ScriptLockIndicator,
                                    StoredText::ScriptType,
                                    StoredText::ScriptPurpose,
                                    StoredText::ScriptAuthor,
                                    StoredText::ScriptStatus,
                                    StoredText::ScriptCreateTime,
                                    StoredText::ScriptUpdateTime,
                                    StoredText::ScriptCompileTime,
                                    StoredText::ScriptDocumentation};

// Leaves scriptKey and scriptName alone, because the lookup still needs them. The script type and
// descriptive texts are not reset either, so they keep the caller's values when no row is read.
void ResetScriptInfo(structVxlScriptInfo& info) {
    info.scriptConnectKey = 0;
    info.targetKey = 0;
    info.templateKey = 0;
    info.dbType = MetaDatabaseType;
    info.effectiveDbType = MetaDatabaseType;
    info.database.Empty();
    info.schema.Empty();
    for (CString& spare : info.spare) {
        spare.Empty();
    }
    info.terminator = MetaTerminator;
}

}  // namespace

bool CVxlMetaCom::GetScriptInfo(structVxlScriptInfo& info) {
    ResetScriptInfo(info);
    // A positive key wins over a name: with key 12 and a name given, only the key is searched and
    // the stored name then replaces the one passed in.
    if (info.scriptKey <= 0 && info.scriptName.IsEmpty()) {
        lastError = "No Script Key or Name Provided for call to Get Script Info";
        return false;
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // Column order is a contract with Bind: 1 to 6 are the header's own, 7 to 12 the database
    // types and target, 13 to 21 the descriptive columns, 22 and 23 the language. A column added
    // in between shifts every later binding.
    const CString sql = "SELECT sh_obj_key, sh_name, sh_lock_ind, sh_type, sh_template_key, "
                        "sh_connect_key, dc_db_type_ind, dc_db_type_ind, "
                        "dt_target_key, dt_database, dt_schema, dt_tgt_attributes, " +
                        HeaderInfoDescriptionColumns(kScriptHeader) + ", sh_script_language_key, sl_name " +
                        HeaderInfoJoins(kScriptHeader) + "LEFT OUTER JOIN " + MetaSchema +
                        "vx_script_language  ON sh_script_language_key = sl_key " +
                        HeaderInfoWhere(kScriptHeader, info.scriptKey, info.scriptName, statement) + MetaTerminator;
    HeaderInfoColumns columns(kScriptHeader);
    IntColumn languageKey;
    // Cut, the name would be another language's.
    StoredTextColumn languageName(StoredText::ScriptLanguageName);
    // Starting at 7, Bind uses 7 to 21 and returns 22, the language key's column; the name follows
    // at 23.
    const int languageColumn = columns.Bind(statement, 7);
    statement.Bind(languageColumn, languageKey);
    languageName.BindTo(statement, languageColumn + 1);
    bool found = false;
    CString refusal;
    // ReadRows returns true on failure, so a failed query skips ReportRefusal and keeps its own
    // error.
    if (!ReadRows(statement, sql, "Attempt to find Procedure info has failed!\n",
                  "Attempt to read Script info has failed!\n", [&] {
                      found = true;
                      info.scriptKey = columns.key.Value();
                      CString owner;
                      owner.Format("script %d", info.scriptKey);
                      CString type, language;
                      if (refusal.IsEmpty()) {
                          refusal = columns.ReadHeader(owner, info.scriptName, info.lockInd, type);
                      }
                      if (refusal.IsEmpty()) {
                          refusal = languageName.Read(language, "The script language name of " + owner);
                      }
                      if (refusal.IsEmpty()) {
                          // The join to the language table is an outer one, so a script may have
                          // no language; the null indicator tells Create that apart from a real
                          // key.
                          info.scriptType = ScriptType::Create(type, languageKey.Value(),
                                                               languageKey.IsNull() ? SQL_NULL_DATA : 0, language);
                      }
                      info.templateKey = columns.templateKey.Value();
                      info.scriptConnectKey = columns.connectKey.Value();
                      // Both types come from the same selected column, so they are equal here.
                      info.effectiveDbType = HeaderInfoColumns::DbTypeOf(columns.firstDbType);
                      info.dbType = HeaderInfoColumns::DbTypeOf(columns.secondDbType);
                      info.targetKey = columns.targetKey.Value();
                      if (refusal.IsEmpty()) {
                          refusal = columns.ReadTarget(owner, info.database, info.schema, nullptr);
                      }
                      if (refusal.IsEmpty()) {
                          refusal = columns.ReadDescription(owner, info);
                      }
                  }) ||
        ReportRefusal(*this, refusal)) {
        return false;
    }
    statement.Release();
    // An empty result is no failure to ReadRows; only this flag reveals it.
    if (!found) {
        lastError = "The specified script could not be found.";
        return false;
    }
    // No joined target leaves the key at 0, and the schema read from the row says nothing.
    if (info.targetKey <= 0) {
        GetCurrentSchema(info.schema, info.effectiveDbType, -1);
    }
    return true;
}
