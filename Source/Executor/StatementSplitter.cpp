// The split loop: lines into statements at the repository's separator.
#include <vector>

#include "Executor/ExecutorRunState.h"
#include "Executor/ProcedureText.h"
#include "_COMMON/StatementReading.h"

// Drops blank and comment lines from a procedure, then runs the remaining lines as statements cut
// at a separator. The split gathers each statement's text and verb in RunState, since
// executeStatement takes no argument. A false from either sink call ends the split at once with
// false.
bool IsStatementLine(const CString& line) { return !IsBlankOrCommentLine(line); }

void CleanProcedureLines(std::vector<CString>& lines) {
    std::vector<CString> kept;
    for (CString line : lines) {
        if (IsStatementLine(line)) {
            // The verb is read from column 0 to the first space, so a leading space would make it
            // empty.
            line.TrimLeft();
            kept.push_back(line);
        }
    }
    lines.swap(kept);
}

bool SplitAndExecute(const std::vector<CString>& lines, const CString& separator, const StatementSink& sink) {
    RunState.statementText.Empty();
    RunState.statementVerb.Empty();
    bool wordTaken = false;
    bool insideQuotes = false;
    const int separatorLength = separator.GetLength();

    for (size_t index = 0; index < lines.size(); ++index) {
        const CString& line = lines[index];
        const bool lastLine = index + 1 == lines.size();
        if (!sink.writeLine(line)) {
            return false;
        }
        const int comment = line.Find("--");
        const int effectiveLength = comment >= 0 ? comment : line.GetLength();
        bool executedInLine = false;
        int start = 0;

        for (int j = 0; j < effectiveLength; ++j) {
            const char ch = line.GetAt(j);
            if (!wordTaken && ch == ' ') {
                RunState.statementVerb = line.Left(j);
                RunState.statementVerb.MakeLower();
                wordTaken = true;
            }
            if (ch == '\'') {
                // A doubled quote toggles twice and changes nothing; the state carries over to the
                // next line.
                insideQuotes = !insideQuotes;
            }
            // An empty separator would match everywhere and never move j on.
            if (separatorLength > 0 && !insideQuotes && line.Mid(j, separatorLength) == separator) {
                RunState.statementText += line.Mid(start, j - start);
                if (!sink.executeStatement()) {
                    return false;
                }
                executedInLine = true;
                start = j + separatorLength;
                // The loop's ++j then lands on start: a two-character separator at 10 gives start
                // 12, j 11.
                j = start - 1;
                RunState.statementVerb.Empty();
                wordTaken = false;
            } else if (lastLine && j == effectiveLength - 1 && !executedInLine) {
                // The last statement needs no separator: the last line's final character before
                // any comment runs it.
                RunState.statementText += line.Mid(start, j + 1 - start);
                if (!sink.executeStatement()) {
                    return false;
                }
                executedInLine = true;
                start = effectiveLength;
            }
        }
        if (executedInLine) {
            // Assigned, not appended, so the executed text is dropped.
            RunState.statementText = line.Mid(start, effectiveLength - start);
        } else {
            RunState.statementText += line;
        }
    }
    return true;
}
