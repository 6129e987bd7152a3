// The header writers that go with saved code: procedure type, script connection and script type.
#include <vector>

#include "WrittenTexts.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ProcedureTypes.h"

namespace {

// One UPDATE on a statement of its own, texts bound in order to its markers; false
// when none could be had or it failed.
bool RunHeaderUpdate(CVxlMetaCom& meta, const CString& sql, const CString& failureMessage,
                     const std::vector<CString>& texts = {}) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    statement.BindTexts(texts);
    // The terminator is added here, so callers pass their SQL without it; one that ended in its
    // own would carry it twice.
    return statement.Execute(sql + MetaTerminator, failureMessage);
}

}  // namespace

// The type goes into the SQL as a single quoted character made by ProcedureTypeToChar, so there is
// no text to bind and the statement runs without markers.
bool CVxlMetaCom::UpdateProcedureHeaderType(int procedureKey, ProcedureType type) {
    if (procedureKey <= 0) {
        return false;
    }
    CString sql;
    sql.Format("UPDATE %svx_pro_header SET ph_type = '%c' WHERE ph_obj_key = %d", MetaSchema.GetString(),
               ProcedureTypeToChar(type), procedureKey);
    return RunHeaderUpdate(*this, sql, "Attempt to update procedure header record has failed!\n");
}

bool CVxlMetaCom::UpdateScriptConnectionKey(int scriptKey, int connectKey) {
    // The limits differ on purpose of the check: a connection key of 0 is accepted and stored,
    // while a script key of 0 is turned away before any SQL is built.
    if (scriptKey < 1 || connectKey < 0) {
        return false;
    }
    CString sql;
    sql.Format("UPDATE %svx_scr_header SET sh_connect_key = %d WHERE sh_obj_key = %d", MetaSchema.GetString(),
               connectKey, scriptKey);
    return RunHeaderUpdate(*this, sql, "Attempt to update Script Connection key in script header has failed!\n");
}

bool CVxlMetaCom::UpdateScriptHeaderType(int scriptKey, const ScriptType& type) {
    if (scriptKey <= 0 || type.code.IsEmpty()) {
        return false;
    }
    // The code is checked against its column before the UPDATE is built, so a refused type leaves
    // the header row as it was.
    if (ReportRefusal(*this, StoredTextRefusal(StoredText::ScriptType, type.code, "The script type"))) {
        return false;
    }
    // The key is spliced in as SQL text, either the word NULL or a number such as 12. Writing NULL
    // for a type that is not user-defined also clears a language key left by an earlier one, and
    // one UPDATE sets both columns, so type and language change together.
    CString languageKey = "NULL";
    if (type.userDefined) {
        languageKey.Format("%d", type.key);
    }
    CString sql;
    sql.Format("UPDATE %svx_scr_header SET sh_type = ?, sh_script_language_key = %s WHERE sh_obj_key = %d",
               MetaSchema.GetString(), languageKey.GetString(), scriptKey);
    return RunHeaderUpdate(*this, sql, "Attempt to update script header record has failed!\n", {type.code});
}
