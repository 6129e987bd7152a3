// Audit, error and task rows through the repository's VxWrk procedures.
#include <sqlext.h>

#include <cstdlib>
#include <vector>

#include "CommonNonMfcLib/Utf8Text.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlLiterals.h"
#include "OdbcSlotPool/TextParameters.h"

namespace {

// A text cut to the procedure's parameter size, in characters and never inside one.
CString Cut(const CString& text, int maxLength) {
    // Left counts bytes, so the character limit is first turned into a byte length: 70 characters
    // of two bytes each under a limit of 64 give 128 bytes.
    return text.Left(static_cast<int>(Orlevant::Utf8PrefixBytes(text.str(), static_cast<size_t>(maxLength))));
}

// Splits off the text up to the next delimiter; false when none follows (the
// field is then the whole rest).
bool NextField(CString& rest, char delimiter, CString& field) {
    const int at = rest.Find(delimiter);
    if (at < 0) {
        // Emptying the rest makes later reads on a line that ends early give empty fields instead
        // of the last field again.
        field = rest;
        rest.Empty();
        return false;
    }
    field = rest.Left(at);
    rest = rest.Mid(at + 1);
    return true;
}

// A field that is missing, empty or without leading digits gives 0, since atoi reports no error.
int NextNumber(CString& rest, char delimiter) {
    CString field;
    NextField(rest, delimiter, field);
    return std::atoi(field);
}

CString NextText(CString& rest, char delimiter) {
    CString field;
    NextField(rest, delimiter, field);
    return field;
}

}  // namespace

// The call holds the procedure's name and argument list. Its ? markers must match the texts in
// number and order, because binding goes by position alone.
bool CVxlMetaCom::RunWorkProcedure(const CString& call, const std::vector<CString>& texts,
                                   const CString& failureMessage) {
    int slot = 0;
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    SQLHSTMT statement = nullptr;
    if (!GetMetaStatement(slot, environment, connection, statement)) {
        return false;
    }
    // ODBC's call escape is written in braces, while Teradata gets the bare call; the closing
    // brace below depends on the same test.
    CString text = MetaDatabaseType == DbTeradata ? "" : "{";
    SQLINTEGER returned = 0;
    SQLLEN indicator = 256;
    // Oracle's text starts with "?=", so the returned value is parameter 1 and the texts start at
    // 2. Elsewhere they start at 1.
    if (MetaDatabaseType == DbOracle) {
        text += "?=";
        SQLBindParameter(statement, 1, SQL_PARAM_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &returned,
                         sizeof returned, &indicator);
    }
    // The texts are values, never statement text: a message may end in a backslash or
    // hold a quote, which a server that reads escapes in literals would take as SQL.
    Orlevant::TextParameters values;
    int parameter = MetaDatabaseType == DbOracle ? 2 : 1;
    for (const CString& value : texts) {
        values.Bind(statement, parameter++, value, SQL_VARCHAR);
    }
    text += "call " + MetaSchema + call;
    if (MetaDatabaseType != DbTeradata) {
        text += "}";
    }
    // The text is a parameter because AwaitStatement decides what is sent, which need not be the
    // call alone.
    const auto send = [statement](const CString& sent) { return ExecuteSql(statement, sent); };
    // On a PostgreSQL slot KindOf skips the brace and reads "call" as a write, so the row gets a
    // transaction of its own unless the caller has one open. Only Oracle has an output buffer to
    // fill. With no read step, the result of sending is the result of the call.
    const SQLRETURN rc = AwaitStatement(slot, connection,
                                        {.statement = statement,
                                         .sql = text,
                                         .fillsBuffers = MetaDatabaseType == DbOracle,
                                         .send = send,
                                         .read = {}});
    // Either way the slot is released, which unbinds the values before they go away.
    if (CheckMetaError(slot, rc, text, failureMessage, false, true, true, false, true)) {
        return false;
    }
    ReleaseMetaStatement(slot);
    return true;
}

bool CVxlMetaCom::CallVxWrkAudit(CString status, CString jobName, CString taskName, int sequence,
                                 CString message, CString databaseCode, CString databaseMessage, int taskKey,
                                 int jobKey) {
    CString call;
    // Numbers go into the text as formatted integers, and only texts are bound. Sequence 3, task
    // key 12 and job key 7 give "?,?,?, 3 ,?,?,?, 12 , 7".
    call.Format("VxWrkAudit(\t ?,?,?, %d ,?,?,?, %d , %d )", sequence, taskKey, jobKey);
    return RunWorkProcedure(call,
                            {Cut(status, 1), Cut(jobName, 64), Cut(taskName, 64), Cut(message, 1024),
                             Cut(databaseCode, 10), Cut(databaseMessage, 1024)},
                            "Attempt to insert audit log has failed!\n");
}

bool CVxlMetaCom::CallVxWrkError(CString messageType, CString jobName, CString taskName, int sequence,
                                 CString message, CString databaseCode, CString databaseMessage, int taskKey,
                                 int jobKey, CString furtherText) {
    CString call;
    // The further text's marker follows the numbers, so it must stay last in the list of texts.
    call.Format("VxWrkError(\t ?,?,?, %d ,?,?,?, %d , %d ,?)", sequence, taskKey, jobKey);
    return RunWorkProcedure(call,
                            {Cut(messageType, 1), Cut(jobName, 64), Cut(taskName, 64), Cut(message, 1024),
                             Cut(databaseCode, 10), Cut(databaseMessage, 1024), Cut(furtherText, 10)},
                            "Attempt to insert error log has failed!\n");
}

bool CVxlMetaCom::CallVxWrkTask(int value1, int value2, int value3, int value4, int value5, int value6,
                                int value7, int value8, int value9, int value10) {
    CString call;
    call.Format("VxWrkTask(\t %d ,%d ,%d ,%d ,%d ,%d ,%d ,%d ,%d ,%d )", value1, value2, value3, value4, value5,
                value6, value7, value8, value9, value10);
    return RunWorkProcedure(call, {}, "Attempt to insert VxWrkTask log for job has failed!\n");
}

// True means that the row was written and the line emptied. A line without a known prefix comes
// back unchanged, and one whose write failed comes back with its quotes doubled.
bool CVxlMetaCom::ProcessVxWrkLine(CString& line) {
    const char* const prefixes[] = {"VxWrkAudit:", "VxWrkError:", "VxWrkTask:"};
    int kind = 0;
    int at = -1;
    // The prefixes are tried in list order and may stand anywhere in the line; the first one found
    // wins, even if another stands further left. Its index picks the field layout below.
    for (; kind < 3; ++kind) {
        at = line.Find(prefixes[kind]);
        if (at >= 0) {
            break;
        }
    }
    if (at < 0) {
        return false;
    }
    // The fields are taken from the line as written; the calls quote them once. The
    // prefix position belongs to the line as written too, so "<NULL>" goes only
    // after the cut.
    CString rest = line.Mid(at + CString(prefixes[kind]).GetLength());
    line = SqlQuotesDoubled(line);
    // A "<NULL>" between two delimiters thus becomes an empty field, read as an empty text or as
    // 0.
    rest.Replace("<NULL>", "");

    bool written = false;
    if (kind == 2) {
        // The character after the prefix is the delimiter: "VxWrkTask:|5|7" gives 5 and 7, then
        // eight zeros.
        const char delimiter = rest.IsEmpty() ? '\0' : rest.GetAt(0);
        rest = rest.Mid(1);
        int values[10];
        for (int& value : values) {
            value = NextNumber(rest, delimiter);
        }
        written = CallVxWrkTask(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                values[7], values[8], values[9]);
    } else {
        const CString status = rest.Left(1);
        // Here a one-character status comes before the delimiter:
        // "VxWrkAudit:S|LOAD|STEP|3|done|0||12|7" gives status S, sequence 3, an empty database
        // message, task key 12 and job key 7.
        const char delimiter = rest.GetLength() > 1 ? rest.GetAt(1) : '\0';
        rest = rest.Mid(2);
        // Each read takes its field off the rest, so these statements must keep the order of the
        // fields in the line, and no field may contain the delimiter.
        const CString jobName = NextText(rest, delimiter);
        const CString taskName = NextText(rest, delimiter);
        const int sequence = NextNumber(rest, delimiter);
        const CString message = NextText(rest, delimiter);
        const CString databaseCode = NextText(rest, delimiter);
        const CString databaseMessage = NextText(rest, delimiter);
        const int taskKey = NextNumber(rest, delimiter);
        if (kind == 0) {
            const int jobKey = NextNumber(rest, delimiter);
            written = CallVxWrkAudit(status, jobName, taskName, sequence, message, databaseCode, databaseMessage,
                                     taskKey, jobKey);
        } else {
            // Without a delimiter after it, the job key field is taken as the further text.
            CString jobKeyText;
            int jobKey = 0;
            CString furtherText;
            // After the task key, "7|note" gives job key 7 and further text "note", while "note"
            // alone leaves the job key at 0.
            if (NextField(rest, delimiter, jobKeyText)) {
                jobKey = std::atoi(jobKeyText);
                furtherText = NextText(rest, delimiter);
            } else {
                furtherText = jobKeyText;
            }
            written = CallVxWrkError(status, jobName, taskName, sequence, message, databaseCode, databaseMessage,
                                     taskKey, jobKey, furtherText);
        }
    }
    if (written) {
        line.Empty();
    }
    return written;
}
