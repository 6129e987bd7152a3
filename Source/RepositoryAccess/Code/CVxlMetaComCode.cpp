// Reading the stored lines of procedures and scripts.
#include <sqlext.h>

#include <vector>

#include "CodeSaveStatements.h"
#include "MetaChecks.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/LogLevels.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {


// Every line handed on ends in exactly one CR LF (an empty stored line stays empty).
CString NormalizeProcedureLine(CString line) {
    if (!line.IsEmpty() && line.GetAt(line.GetLength() - 1) != '\n') {
        line += "\n";
    }
    line.Remove('\r');
    line.Replace("\n", "\r\n");
    return line;
}

// Hands each stored line of the code object to onLine as stored, in order. False,
// with lastError naming the line, when a repository call failed or a line could only
// be handed on cut or changed: one holding a NUL, stored as bytes, longer than its
// column or, for procedures, whose bytes are no UTF-8. Procedures and scripts are
// run line by line as read, so a cut line is never handed on.
bool ReadCodeLines(CVxlMetaCom& meta, int kind, long key, const CString& failureMessage,
                   const std::function<void(const CString&)>& onLine) {
    const CodeLineTable table = *CodeLineTableOf(kind);
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    if (!CheckStoredCodeLines(statement, table, key, failureMessage)) {
        return false;
    }
    CString sql;
    sql.Format("SELECT %sline FROM %s%s WHERE %sobj_key = %ld ORDER BY %sline_no%s", table.prefix.GetString(),
               MetaSchema.GetString(), table.table.GetString(), table.prefix.GetString(), key,
               table.prefix.GetString(), MetaTerminator.GetString());
    TextColumn line(table.line.width + 1);
    statement.Bind(1, line);
    const MetaCheck check{.appendDriverText = true, .ignoreNative100 = true};
    if (!statement.Execute(sql, failureMessage, check)) {
        return false;
    }
    int lineNumber = 0;
    for (FetchResult fetched; (fetched = statement.Fetch(failureMessage, check)) != FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        ++lineNumber;
        // A line run without its end could be a statement without its WHERE clause.
        if (line.TooLong()) {
            meta.lastError.Format("Line %d of %s %ld is longer than %d characters; it is never run cut.", lineNumber,
                                  table.name.GetString(), key, table.line.width);
            meta.TraceMessage(meta.lastError);
            return false;
        }
        // The driver would send bytes that are no UTF-8 re-encoded: another statement.
        if (table.line.encoding == StoredEncoding::Utf8) {
            CString what;
            what.Format("Line %d of %s %ld", lineNumber, table.name.GetString(), key);
            if (ReportRefusal(meta, UnusableTextRefusal(line, what))) {
                return false;
            }
        }
        onLine(line.Value());
    }
    return true;
}

}  // namespace

// A fetched line cannot show a NUL it holds on SQLite (StoredValueCheck.h):
// "DELETE FROM t" NUL " WHERE a = 99" would run as "DELETE FROM t"; and a line
// number that is no whole number puts its line in another place than it reads.
bool CheckStoredCodeLines(MetaStatement& statement, const CodeLineTable& table, long key,
                          const CString& failureMessage) {
    CString source;
    source.Format("FROM %s%s WHERE %sobj_key = %ld ORDER BY %sline_no%s", MetaSchema.GetString(),
                  table.table.GetString(), table.prefix.GetString(), key, table.prefix.GetString(),
                  MetaTerminator.GetString());
    StoredValueCheck storedLines(
        {{table.prefix + "line", StoredForm::Text}, {table.prefix + "line_no", StoredForm::WholeNumber}}, source);
    if (!RunStoredValueCheck(statement, storedLines, failureMessage, FullMetaCheck)) {
        return false;
    }
    if (storedLines.FaultRow() == 0) {
        return true;
    }
    CVxlMetaCom& meta = statement.Meta();
    // A line run up to its NUL could be a statement without its WHERE clause; a
    // line stored as bytes would run as its hexadecimal literal.
    if (storedLines.Fault() == StoredFault::Nul) {
        meta.lastError.Format("Line %ld of %s %ld holds a NUL character; it is never run cut.",
                              storedLines.FaultRow(), table.name.GetString(), key);
    } else if (storedLines.Fault() == StoredFault::Bytes) {
        meta.lastError.Format("Line %ld of %s %ld is stored as bytes, not as text; it is never run.",
                              storedLines.FaultRow(), table.name.GetString(), key);
    } else {
        meta.lastError = storedLines.Refusal();
    }
    meta.TraceMessage(meta.lastError);
    return false;
}

bool CVxlMetaCom::ReadVxlProcedureCode(long procedureKey, std::function<void(const CString&)> onLine) {
    return ReadCodeLines(*this, kProcedureCode, procedureKey, "Attempt to find Procedure code has failed",
                         [&onLine](const CString& line) { onLine(NormalizeProcedureLine(line)); });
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
    CString code;
    const bool read = ReadCodeLines(*this, kScriptCode, scriptKey, "Attempt to find Script code has failed!\n",
                                    [&code](const CString& line) {
                                        CString text = line;
                                        if (text.Right(1) == "\n") {
                                            text = text.Left(text.GetLength() - 1);
                                            if (text.Right(1) == "\r") {
                                                text = text.Left(text.GetLength() - 1);
                                            }
                                        }
                                        code += text + EndOfLineToken;
                                    });
    // Part of a script is never run as though it were the whole.
    return read ? code : CString();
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
    // A type stored longer than its letter is no type this reader knows.
    StoredTextColumn type(StoredText::ScriptType);
    type.BindTo(statement, 4);
    CString what;
    what.Format("The type of script %ld", scriptKey);
    bool found = false;
    while (statement.Fetch("Attempt to read Script type has failed!\n") == FetchResult::Row) {
        if (type.IsNull()) {
            extension.Empty();
            continue;
        }
        CString code;
        if (ReportRefusal(*this, type.Read(code, what))) {
            return false;
        }
        found = true;
        switch (code.IsEmpty() ? '\0' : code.GetAt(0)) {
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
