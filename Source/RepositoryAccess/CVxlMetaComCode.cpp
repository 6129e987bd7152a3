// Reading the stored lines of procedures and scripts.
#include <sqlext.h>

#include <vector>

#include "MetaChecks.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/LogLevels.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

// The capacity of a stored code line, in characters.
constexpr int kMaxProcedureLineLength = ColumnWidth::LongText;

// Every line handed on ends in exactly one CR LF (an empty stored line stays empty).
CString NormalizeProcedureLine(CString line) {
    if (!line.IsEmpty() && line.GetAt(line.GetLength() - 1) != '\n') {
        line += "\n";
    }
    line.Remove('\r');
    line.Replace("\n", "\r\n");
    return line;
}

// A fetched line cannot show a NUL it holds on SQLite (StoredValueCheck.h):
// "DELETE FROM t" NUL " WHERE a = 99" would run as "DELETE FROM t"; and a line
// number that is no whole number puts its line in another place than it reads.
// The check of a procedure's lines in their order.
StoredValueCheck StoredLinesCheck(long procedureKey) {
    CString source;
    source.Format("FROM %svx_pro_line WHERE pl_obj_key = %ld ORDER BY pl_line_no%s", MetaSchema.GetString(),
                  procedureKey, MetaTerminator.GetString());
    return StoredValueCheck({{"pl_line", StoredForm::Text}, {"pl_line_no", StoredForm::WholeNumber}}, source);
}

}  // namespace

bool CVxlMetaCom::ReadVxlProcedureCode(long procedureKey, std::function<void(const CString&)> onLine) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    StoredValueCheck storedLines = StoredLinesCheck(procedureKey);
    if (!RunStoredValueCheck(statement, storedLines, "Attempt to find Procedure code has failed", FullMetaCheck)) {
        return false;
    }
    if (storedLines.FaultRow() > 0) {
        // A line run up to its NUL could be a statement without its WHERE clause; a
        // line stored as bytes would run as its hexadecimal literal.
        if (storedLines.Fault() == StoredFault::Nul) {
            lastError.Format("Line %ld of procedure %ld holds a NUL character; it is never run cut.",
                             storedLines.FaultRow(), procedureKey);
        } else if (storedLines.Fault() == StoredFault::Bytes) {
            lastError.Format("Line %ld of procedure %ld is stored as bytes, not as text; it is never run.",
                             storedLines.FaultRow(), procedureKey);
        } else {
            lastError = storedLines.Refusal();
        }
        TraceMessage(lastError);
        return false;
    }
    CString sql;
    sql.Format("SELECT pl_line FROM %svx_pro_line WHERE pl_obj_key = %ld ORDER BY pl_line_no%s",
               MetaSchema.GetString(), procedureKey, MetaTerminator.GetString());
    TextColumn line(kMaxProcedureLineLength + 1);
    statement.Bind(1, line);
    const MetaCheck check{.appendDriverText = true, .ignoreNative100 = true};
    if (!statement.Execute(sql, "Attempt to find Procedure code has failed", check)) {
        return false;
    }
    int lineNumber = 0;
    for (FetchResult fetched; (fetched = statement.Fetch("Attempt to find Procedure code has failed", check)) !=
                              FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        ++lineNumber;
        // A line run without its end could be a statement without its WHERE clause.
        if (line.TooLong()) {
            lastError.Format("Line %d of procedure %ld is longer than %d characters; it is never run cut.",
                             lineNumber, procedureKey, kMaxProcedureLineLength);
            TraceMessage(lastError);
            return false;
        }
        // The driver would send bytes that are no UTF-8 re-encoded: another statement.
        CString what;
        what.Format("Line %d of procedure %ld", lineNumber, procedureKey);
        const CString refusal = UnusableTextRefusal(line, what);
        if (!refusal.IsEmpty()) {
            lastError = refusal;
            TraceMessage(lastError);
            return false;
        }
        onLine(NormalizeProcedureLine(line.Value()));
    }
    return true;
}

CString CVxlMetaCom::GetVxlProcedureCode(long procedureKey) {
    CString code;
    if (!ReadVxlProcedureCode(procedureKey, [&code](const CString& line) { code += line; })) {
        return CString();
    }
    return code;
}

bool CVxlMetaCom::GetVxlProcedureCode(long procedureKey, std::vector<CString>& lines) {
    lines.clear();
    return ReadVxlProcedureCode(procedureKey, [&lines](const CString& line) { lines.push_back(line); });
}

CString CVxlMetaCom::GetVxlScriptCode(long scriptKey) {
    CString sql;
    sql.Format("SELECT sl_line FROM %svx_scr_line WHERE sl_obj_key = %ld ORDER BY sl_line_no%s",
               MetaSchema.GetString(), scriptKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    CString code;
    if (!statement.Acquired() || !statement.Execute(sql, "Attempt to find Script code has failed!\n")) {
        return code;
    }
    TextColumn line(ColumnWidth::LongText + 1);
    statement.Bind(1, line);
    for (FetchResult fetched;
         (fetched = statement.Fetch("Attempt to read Script has failed!\n")) == FetchResult::Row;) {
        CString text = line.Value();
        if (text.Right(1) == "\n") {
            text = text.Left(text.GetLength() - 1);
            if (text.Right(1) == "\r") {
                text = text.Left(text.GetLength() - 1);
            }
        }
        code += text + EndOfLineToken;
    }
    return code;
}

bool CVxlMetaCom::GetScriptFileExtension(long scriptKey, CString& extension) {
    if (scriptKey <= 0) {
        return false;
    }
    CString sql;
    sql.Format("select * from %svx_scr_header where sh_obj_key = %ld%s", MetaSchema.GetString(), scriptKey,
               MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired() || !statement.Execute(sql, "Attempt to query script header record has failed!\n")) {
        return false;
    }
    TextColumn type(ColumnWidth::ScriptType + 1);
    statement.Bind(4, type);
    bool found = false;
    while (statement.Fetch("Attempt to read Script type has failed!\n") == FetchResult::Row) {
        if (type.IsNull()) {
            extension.Empty();
            continue;
        }
        found = true;
        switch (type.Value().IsEmpty() ? '\0' : type.Value().GetAt(0)) {
            case 'B': extension += "txt"; break;
            case 'O': extension += "xml"; break;
            case 'P': extension += "ps1"; break;
            case 'U': extension += "sh"; break;
            case 'W': extension += "bat"; break;
            case 'X': {
                int languageKey = 0;
                CString languageExtension;
                if (GetScriptHeader(static_cast<int>(scriptKey), languageKey) &&
                    GetScriptLanguage(languageKey, languageExtension)) {
                    extension = languageExtension;
                }
                break;
            }
            default: break;
        }
    }
    return found;
}

int CVxlMetaCom::GetConnectionLogLevel(const structVxlConnection& connection) {
    return GetConnectionLogLevel(connection.attributes.notes);
}

int CVxlMetaCom::GetConnectionLogLevel(const CString& notes) {
    return notes.Find("FULLLOG") >= 0 ? LogLevel::Trace : LogLevel::Warning;
}
