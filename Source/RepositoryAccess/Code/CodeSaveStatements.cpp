// The statement texts that store a code text as numbered lines, per repository type.
#include "CodeSaveStatements.h"

#include "CommonNonMfcLib/Utf8Text.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr int kFastSaveParts = 10;
// A batch stays below this many characters, whatever the driver accepts beyond.
constexpr int kMaxBatchLength = 1000000;
// DB2 takes the first lines together and every later line in a statement of its own.
constexpr int kDb2LinesInFirstStatement = 10;
// Each line is a parameter: a batch stays within the fewest parameters a statement
// may take on the repositories we run (SQLite before 3.32 takes 999).
constexpr int kMaxLinesInBatch = 500;

struct FastSaveLimits {
    int singlePart;  // a text shorter than this goes as one part
    int partLength;
    int maxLength;   // a text of this length or more is refused
    const char* refusal;
};

FastSaveLimits FastSaveLimitsOfRepository() {
    if (MetaDatabaseType == DbTeradata) {
        return {8000, 8000, 64000, "Procedure too big for fast save > 64000 bytes"};
    }
    return {32767, 32000, 320000, "Procedure too big for fast save > 320000 bytes"};
}

// SQL Server and Teradata get one INSERT ... VALUES per line; the others one INSERT
// whose rows are SELECTs joined by UNION ALL.
bool OneStatementPerLine() { return MetaDatabaseType == DbSqlServer || MetaDatabaseType == DbTeradata; }

CString SelectRowTail(int objectKey) {
    CString tail;
    if (MetaDatabaseType == DbOracle) {
        tail = " FROM DUAL";
    } else if (MetaDatabaseType == DbDb2) {
        tail.Format(" FROM %svx_obj_object WHERE oo_obj_key = %d", MetaSchema.GetString(), objectKey);
    }
    return tail;
}

// A Teradata repository keeps saved lines in tables of their own. A SQLite or
// PostgreSQL repository counts as one too (it is neither SQL Server, Oracle nor
// DB2), yet nothing there moves rows out of those tables: its lines go where the
// readers, the executor's among them, find them.
const CString& SavedLineTable(const CodeLineTable& table, const CString& dbmsName) {
    const bool readersTable = MetaDatabaseType != DbTeradata || dbmsName == "SQLite" || dbmsName == "PostgreSQL";
    return readersTable ? table.table : table.teradataTable;
}

// Builds the batches of one save and hands them on.
class BatchWriter {
public:
    BatchWriter(int objectKey, const CodeLineTable& table, const CString& dbmsName, bool oneLinePerBatch,
                const std::function<bool(const CodeLineBatch&)>& run)
        : objectKey_(objectKey), oneLinePerBatch_(oneLinePerBatch), run_(run), tail_(SelectRowTail(objectKey)) {
        head_ = "INSERT INTO " + MetaSchema + SavedLineTable(table, dbmsName) + " (" + table.prefix + "obj_key, " +
                table.prefix + "line_no, " + table.prefix + "line)";
        if (OneStatementPerLine()) {
            head_ += " VALUES (";
        }
    }

    // A line ending in LF; false when a flushed batch was refused.
    bool AddLine(const CString& line) {
        ++lineNumber_;
        CString row;
        if (OneStatementPerLine()) {
            row = ValuesRow() + MetaTerminator + "\r\n";
        } else {
            row = SelectRow();
        }
        const bool db2Single = MetaDatabaseType == DbDb2 && lineNumber_ > kDb2LinesInFirstStatement;
        if (batch_.sql.GetLength() + row.GetLength() >= kMaxBatchLength ||
            batch_.lineCount >= kMaxLinesInBatch || db2Single || oneLinePerBatch_) {
            if (!Flush()) {
                return false;
            }
        }
        Append(row, line);
        return true;
    }

    // The trimmed rest after the last LF, then the last batch; true when there was
    // nothing to store.
    bool Finish(const CString& rest) {
        if (!rest.IsEmpty()) {
            if (oneLinePerBatch_ && !Flush()) {
                return false;
            }
            ++lineNumber_;
            Append(OneStatementPerLine() ? ValuesRow() : SelectRow(), rest);
        }
        if (batch_.lineCount == 0) {
            return true;
        }
        batch_.sql += MetaTerminator;
        batch_.last = true;
        return run_(batch_);
    }

private:
    // Runs the batch begun, if any, and starts an empty one.
    bool Flush() {
        if (batch_.lineCount > 0 && !run_(batch_)) {
            return false;
        }
        batch_ = CodeLineBatch{};
        return true;
    }
    // The line is a parameter: a backslash or a quote in code is stored as written on
    // every server, whatever it makes of them in a literal.
    CString ValuesRow() const {
        CString row;
        row.Format("%s%d,%d,?)", head_.GetString(), objectKey_, lineNumber_);
        return row;
    }
    // DB2 takes no parameter of unknown type in a select list: it is given the line column's.
    CString SelectRow() const {
        CString row;
        row.Format(" SELECT %d,%d,%s", objectKey_, lineNumber_,
                   MetaDatabaseType == DbDb2 ? "CAST(? AS VARCHAR(4000))" : "?");
        return row + tail_;
    }
    // A batch of SELECT rows begins with the head and joins later rows by UNION ALL.
    void Append(const CString& row, const CString& line) {
        if (!OneStatementPerLine()) {
            batch_.sql += batch_.lineCount == 0 ? head_ : CString(" UNION ALL");
        }
        batch_.sql += row;
        batch_.values.push_back(line);
        ++batch_.lineCount;
    }

    int objectKey_;
    bool oneLinePerBatch_;
    const std::function<bool(const CodeLineBatch&)>& run_;
    CString tail_;
    CString head_;
    int lineNumber_ = 0;
    CodeLineBatch batch_;
};

}  // namespace

std::optional<CodeLineTable> CodeLineTableOf(int kind) {
    switch (kind) {
        case kProcedureCode:
            return CodeLineTable{"vx_pro_line", "vx_zt_pro_line", "pl_", "procedure", StoredText::ProcedureLine};
        case kScriptCode:
            return CodeLineTable{"vx_scr_line", "vx_zt_scr_line", "sl_", "script", StoredText::ScriptLine};
        case kTemplateCode:
            return CodeLineTable{"vx_tem_line", "vx_zt_tem_line", "tl_", "template", StoredText::TemplateLine};
        default: return std::nullopt;
    }
}

std::optional<std::vector<CString>> FastSaveParts(const CString& code, CString& refusal) {
    const FastSaveLimits limits = FastSaveLimitsOfRepository();
    const int length = static_cast<int>(Orlevant::Utf8CharacterCount(code.str()));
    if (length >= limits.maxLength) {
        refusal = limits.refusal;
        return std::nullopt;
    }
    std::vector<CString> parts(kFastSaveParts);
    if (length < limits.singlePart) {
        parts[0] = code;
        return parts;
    }
    // Parts are cut on character boundaries, so no part holds half a character.
    CString rest = code;
    for (CString& part : parts) {
        const int bytes = static_cast<int>(
            Orlevant::Utf8PrefixBytes(rest.str(), static_cast<size_t>(limits.partLength)));
        part = rest.Left(bytes);
        rest = rest.Mid(bytes);
    }
    return parts;
}

CString SaveProcedureCall(const CString& arguments) {
    const bool braces = MetaDatabaseType != DbTeradata;
    CString call = braces ? "{" : "";
    call += "call " + MetaSchema + "Vx_Procedure_Save(" + arguments + ")";
    if (braces) {
        call += "}";
    }
    return call + MetaTerminator;
}

bool ForEachCodeLineBatch(int objectKey, const CString& code, const CodeLineTable& table, const CString& dbmsName,
                          bool oneLinePerBatch, const std::function<bool(const CodeLineBatch&)>& run) {
    BatchWriter writer(objectKey, table, dbmsName, oneLinePerBatch, run);
    // Lines are taken where they stand: copying the rest after every line would make
    // a long text's save quadratic in its length.
    int start = 0;
    for (int end = code.Find('\n'); end >= 0; end = code.Find('\n', start)) {
        if (!writer.AddLine(code.Mid(start, end + 1 - start))) {
            return false;
        }
        start = end + 1;
    }
    CString rest = code.Mid(start);
    rest.Trim();
    return writer.Finish(rest);
}
