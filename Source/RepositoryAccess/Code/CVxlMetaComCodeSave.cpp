// Saving code texts as numbered lines: the repository's save procedure, else batched INSERTs.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "CodeSaveStatements.h"
#include "RepositoryAccess/DbmsName.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "TransactionalWrite.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// The save procedure's answer to the probe when it is there.
constexpr SQLINTEGER kFastSaveProbeAnswer = -99;
constexpr int kFastSaveMessageSize = 256;

// The two output parameters of the save procedure: its message and its result.
struct FastSaveAnswer {
    char message[kFastSaveMessageSize] = {};
    SQLLEN messageLength = kFastSaveMessageSize;
    // A driver that never writes the result leaves a refusal, not a success.
    SQLINTEGER result = -1;
    SQLLEN resultLength = sizeof(SQLINTEGER);

    // The result the procedure gave; none when it answered NULL.
    std::optional<SQLINTEGER> Result() const {
        return resultLength == SQL_NULL_DATA ? std::nullopt : std::optional<SQLINTEGER>(result);
    }
};

// Runs one call of the save procedure, its texts bound as the first parameters and
// the answer's two after them; false when the check reported a failure.
bool CallSaveProcedure(MetaStatement& statement, const CString& call, const std::vector<CString>& texts,
                       FastSaveAnswer& answer) {
    statement.BindTexts(texts);
    const auto first = static_cast<int>(texts.size() + 1);
    statement.BindOutput(first, SQL_C_CHAR, SQL_VARCHAR, answer.message, kFastSaveMessageSize, &answer.messageLength);
    statement.BindOutput(first + 1, SQL_C_SLONG, SQL_INTEGER, &answer.result, sizeof answer.result,
                         &answer.resultLength);
    return statement.Execute(call, "Attempt to exec Vx_Procedure_Save failed!\n");
}

// The rows a multi-statement batch reports after its first statement, read through
// SQLMoreResults; rc is left with the call's last result.
SQLLEN CountFollowingRows(SQLHSTMT statement, SQLRETURN& rc) {
    SQLLEN total = 0;
    while ((rc = SQLMoreResults(statement)) == SQL_SUCCESS) {
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(SQLRowCount(statement, &rows)) && rows >= 0) {
            total += rows;
        }
    }
    return total;
}

}  // namespace

bool WriteCodeLines(MetaStatement& statement, int objectKey, const CString& code, const CodeLineTable& table) {
    const CString failure = "Attempt to insert " + table.name + " line has failed!\n";
    const CString dbms = DbmsName(statement.Connection());
    const bool countRows = MetaDatabaseType == DbSqlServer || MetaDatabaseType == DbTeradata;
    // The SQLite ODBC driver (0.9998) refuses a text of several statements with "only
    // one SQL statement allowed", so there each line's INSERT runs on its own.
    const bool oneLinePerBatch = countRows && dbms == "SQLite";
    return ForEachCodeLineBatch(objectKey, code, table, dbms, oneLinePerBatch, [&](const CodeLineBatch& batch) {
        // A batch binds only its own lines: none of an earlier, longer one stays bound.
        statement.Reset();
        statement.BindTexts(batch.values);
        SQLRETURN rc = statement.ExecuteUnchecked(batch.sql);
        if (!SQL_SUCCEEDED(rc) && statement.Failed(rc, failure, {.appendDriverText = batch.last})) {
            return false;
        }
        if (countRows && CountFollowingRows(statement.Handle(), rc) != batch.lineCount - 1) {
            return !statement.Failed(rc, "Attempt to insert " + table.name +
                                             " line has failed, not all rows saved. Please retry to save.\n");
        }
        SQLFreeStmt(statement.Handle(), SQL_CLOSE);
        return true;
    });
}

bool CVxlMetaCom::IsFastProcedureSaveAvailable() {
    if (fastSaveChecked) {
        return fastSaveAvailable;
    }
    fastSaveChecked = true;
    fastSaveAvailable = false;
    if (MetaDatabaseType == DbSqlServer || MetaDatabaseType == DbDb2 || MetaDatabaseType == DbOracle) {
        return false;
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    FastSaveAnswer answer;
    if (CallSaveProcedure(statement, SaveProcedureCall("0,'CHECKIT','','','','','','','','','',?,?"), {}, answer)) {
        fastSaveAvailable = answer.Result() == kFastSaveProbeAnswer;
    }
    return fastSaveAvailable;
}

bool CVxlMetaCom::SaveCode(int objectKey, CString code, int kind) {
    const std::optional<CodeLineTable> table = CodeLineTableOf(kind);
    if (!table) {
        return false;
    }
    // Checked before either path: a NUL would end the text there for both, and a
    // line longer than its column would be read back cut, or not run at all.
    CString owner;
    owner.Format("%s %d", table->name.GetString(), objectKey);
    if (ReportRefusal(*this, UnwritableCodeRefusal(code, owner, table->line))) {
        return false;
    }
    CString upper = code;
    upper.MakeUpper();
    if (kind == kProcedureCode && IsFastProcedureSaveAvailable() && upper.Find("VX_PROCEDURE_SAVE") < 0) {
        if (const auto parts = FastSaveParts(code, lastError)) {
            CString arguments;
            arguments.Format("%d", objectKey);
            for (size_t part = 0; part < parts->size(); ++part) {
                arguments += ",?";
            }
            MetaStatement statement(*this);
            if (!statement.Acquired()) {
                return false;
            }
            FastSaveAnswer answer;
            if (CallSaveProcedure(statement, SaveProcedureCall(arguments + ",?,?"), *parts, answer)) {
                lastError = answer.messageLength == SQL_NULL_DATA ? "" : answer.message;
                // A NULL result stored nothing that can be vouched for: the rows go in below.
                if (answer.Result().value_or(-1) >= 0) {
                    return true;
                }
            }
        }
    }

    // The row path: every batch in one transaction, so a failure stores no line of
    // this save and a retry cannot double the lines stored before it.
    const bool stored = RunInTransaction(*this, "Attempt to insert " + table->name + " line has failed!\n",
                                         [&](MetaStatement& statement) {
                                             return WriteCodeLines(statement, objectKey, code, *table);
                                         });
    if (!stored) {
        return false;
    }
    lastError.Empty();
    return true;
}

bool CVxlMetaCom::SaveProcedureCode(int objectKey, CString code) { return SaveCode(objectKey, code, kProcedureCode); }

bool CVxlMetaCom::SaveScriptCode(int objectKey, CString code) { return SaveCode(objectKey, code, kScriptCode); }

bool CVxlMetaCom::SaveTemplateCode(int objectKey, CString code) { return SaveCode(objectKey, code, kTemplateCode); }
