// Writing a table's update option record back into its option string and source clause.
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "UpdateOptionText.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlUpdateOptions.h"

namespace {

// Digits in the length field, not characters of text: four digits count up to 9999 characters,
// three up to 999. RefuseUnwritable and the writers share these constants, so the limit checked
// and the field written stay the same.
constexpr int kDeleteWhereWidth = 4;
constexpr int kTruncateOptionWidth = 3;
// Two digits count up to 99 characters, far more than a formatted int can have, so the record
// number needs no length check in RefuseUnwritable.
constexpr int kRecordNumberWidth = 2;

// A value and the text that would end its entry early when written.
struct WrittenValue {
    // Used only in the refusal message; several names differ from the keys written.
    const char* name;
    // Points into the caller's record, so the list must not outlive it or a change to its
    // containers.
    const CString* value;
    const char* terminator;
};

// The longest value a length field of width digits can announce.
int WidthCapacity(int width) {
    // Ten to the power of width, less one: width 3 goes 10, 100, 1000 and returns 999.
    int capacity = 1;
    for (int digit = 0; digit < width; ++digit) {
        capacity *= 10;
    }
    return capacity - 1;
}

bool IsOneDigit(int value) { return value >= 0 && value <= 9; }

// A value that would read back differently (holding its entry's end, or longer
// than its length field counts) is refused: the stored string keeps what it had.
bool RefuseUnwritable(const structVxlUpdateOptions& options, CString& lastError) {
    // The terminator follows how each value is written. Plain entries end at ";", so that
    // character is barred. Tilded entries end at "~;", so SQL text may hold a lone ";" or "~". The
    // three source clause parts are joined by a bare "~", so no tilde may occur in them. A value
    // is checked even when its switch is off and it would not be written.
    std::vector<WrittenValue> values = {
        {"LockTgtOption", &options.lockTargetOption, ";"}, {"pname", &options.partitionName, ";"},
        {"pkey", &options.partitionKey, ";"},             {"ptype", &options.partitionType, ";"},
        {"pcol", &options.partitionColumn, ";"},          {"pdate", &options.partitionDate, ";"},
        {"batchkey", &options.batchKey, ";"},             {"batchtype", &options.batchType, ";"},
        {"batchtable", &options.batchTable, ";"},         {"batchcol", &options.batchColumn, ";"},
        {"HISInitialDate", &options.historyInitialDate, ";"},
        {"HISCurrentDate", &options.historyCurrentDate, ";"},
        {"HISNewDate", &options.historyNewDate, ";"},     {"HISExpiringDate", &options.historyExpiringDate, ";"},
        {"ttable", &options.ttable, ";"},                 {"tcolumn", &options.tcolumn, ";"},
        {"Minus_Update", &options.minusUpdateText, "~;"}, {"Minus_Insert", &options.minusInsertText, "~;"},
        {"Minus_Merge", &options.minusMergeText, "~;"},   {"Select_Hint", &options.selectHint, "~;"},
        {"Insert_Hint", &options.insertHint, "~;"},       {"Insert_Minus_Hint", &options.insertMinusHint, "~;"},
        {"Update_Hint", &options.updateHint, "~;"},       {"Update_Minus_Hint", &options.updateMinusHint, "~;"},
        {"Merge_Hint", &options.mergeHint, "~;"},         {"Merge_Minus_Hint", &options.mergeMinusHint, "~;"},
        {"from part", &options.fromPart, "~"},            {"where part", &options.wherePart, "~"},
        {"group by part", &options.groupByPart, "~"},
    };
    // A pair is written as name=value; so its name may hold neither "=" nor ";", while its value
    // may hold "=". The name is therefore listed twice, once for each terminator.
    for (const auto* pairs : {&options.sourceLocks, &options.factTables}) {
        for (const auto& [name, value] : *pairs) {
            values.push_back({"pair name", &name, "="});
            values.push_back({"pair name", &name, ";"});
            values.push_back({"pair value", &value, ";"});
        }
    }
    // Both texts stand between semicolons in the SCC entry, and the column name also leads the
    // keys of its other entries.
    for (const structVxlUpdateOptionEntry& entry : options.columnEntries) {
        values.push_back({"column name", &entry.column, ";"});
        values.push_back({"SCC text", &entry.sccText, ";"});
    }
    // The first offending value ends the check: a partition name "p;1" has ";" at index 1 and is
    // refused, with lastError naming pname.
    for (const WrittenValue& written : values) {
        if (written.value->Find(written.terminator) >= 0) {
            lastError.Format("The update option %s \"%s\" holds \"%s\", which ends its entry; the options were not "
                             "written.",
                             written.name, written.value->GetString(), written.terminator);
            return true;
        }
    }
    // These two are written with their length in front, so only the length is limited and their
    // content may hold any terminator.
    const struct {
        const char* name;
        const CString& value;
        int width;
    } counted[] = {{"DeleteWhere", options.deleteWhere, kDeleteWhereWidth},
                   {"TruncOption", options.truncateOption, kTruncateOptionWidth}};
    for (const auto& entry : counted) {
        // A delete where clause of 9999 characters passes and one of 10000 is refused.
        if (entry.value.GetLength() > WidthCapacity(entry.width)) {
            lastError.Format("The update option %s of %d characters is longer than the %d its entry can hold; the "
                             "options were not written.",
                             entry.name, entry.value.GetLength(), WidthCapacity(entry.width));
            return true;
        }
    }
    // The reader takes the one digit after "~T" and "~W": any other number would
    // come back as another one.
    for (const structVxlUpdateOptionEntry& entry : options.columnEntries) {
        // With autoAddT at 0 AppendColumnEntries writes no "~T~W" entry, so whatever autoAddW
        // holds then does not matter.
        const bool written = entry.autoAddT != 0;
        if (written && (!IsOneDigit(entry.autoAddT) || !IsOneDigit(entry.autoAddW))) {
            lastError.Format("The auto add settings T%d and W%d of column \"%s\" are not single digits; the options "
                             "were not written.",
                             entry.autoAddT, entry.autoAddW, entry.column.GetString());
            return true;
        }
    }
    return false;
}

void AppendTilded(CString& text, const CString& key, const CString& value) { text += key + value + "~;"; }

// A hint is written only when it holds more than blanks.
void AppendHint(CString& text, const CString& key, const CString& hint, bool wanted) {
    // Trim changes the string in place, so the test works on a copy and the hint itself is written
    // with its blanks.
    CString trimmed = hint;
    if (wanted && !trimmed.Trim().IsEmpty()) {
        AppendTilded(text, key, hint);
    }
}

// One of the update, insert and merge steps with its minus variant and hints.
struct LoadStep {
    // Every key of the step is built from this name: "Update" gives "Update~", "Minus_Update:",
    // "Update_Hint:" and "Update_Minus_Hint:".
    const char* name;
    int enabled;
    int minus;
    // The references point into the options record; a LoadStep is meant to live only for the call
    // it is passed to.
    const CString& minusText;
    const CString* selectHint;  // written before the step's own hint (insert only)
    const CString& hint;
    const CString& minusHint;
};

void AppendLoadStep(CString& text, const LoadStep& step) {
    const CString name = step.name;
    AppendOptionFlag(text, name + "~", step.enabled != 0);
    // The minus text is written even when empty, as "Minus_Update:~;", because the entry's
    // presence also carries the minus setting. The minus hint below depends on the same setting.
    if (step.minus != 0) {
        AppendTilded(text, "Minus_" + name + ":", step.minusText);
    }
    if (step.selectHint != nullptr) {
        AppendHint(text, "Select_Hint:", *step.selectHint, true);
    }
    AppendHint(text, name + "_Hint:", step.hint, true);
    AppendHint(text, name + "_Minus_Hint:", step.minusHint, step.minus != 0);
}

// Writes an empty value too, as "pkey=;"; callers that want it left out test for that first.
void AppendValue(CString& text, const char* key, const CString& value) { text += key + value + ";"; }

void AppendProcessingType(structVxlUpdateOptions& options, CString& text) {
    const CString name = UpdateProcessingTypeName(options.processingType);
    // The record's name is refreshed from the number on every call, whether or not an entry is
    // written below.
    options.processingTypeName = name;
    // Types 0 and -1, and numbers without a name, get no sbtype entry.
    const bool named = options.processingType != 0 && options.processingType != -1 && !name.IsEmpty();
    // From the current version on, the text starts with the version padded to five digits (123
    // gives "Version=00123;") and stores the type by name. Older records get no version entry and
    // store the type by number.
    if (options.version >= kCurrentUpdateOptionsVersion) {
        text.AppendFormat("Version=%05d;", options.version);
        if (named) {
            AppendValue(text, "sbtype=", name);
        }
    } else if (options.processingType == 3 && EffectiveUpdateDbType(options) == DbOracle) {
        // In the older form, type 3 on Oracle has its own flag in place of the number, and this
        // branch does not need the type to have a name.
        text += "SetBased~;";
    } else if (named) {
        AppendOptionInt(text, "sbtype", options.processingType);
    }
}

void AppendDeleteHandling(structVxlUpdateOptions& options, CString& text) {
    AppendOptionFlag(text, "DeleteTruncate~", options.deleteTruncate != 0);
    if (options.deleteTruncate != 0 && options.targetDbType == DbOracle) {
        AppendOptionText(text, "TruncOption~", options.truncateOption, kTruncateOptionWidth, 0, true);
    }
    if (options.deleteMultiple != 0) {
        text += "DeleteMultiple~;";
        CString number;
        // Formatted before the default is set below: a record holding 0 writes "0" to the text and
        // leaves with 50000 in memory.
        number.Format("%d", options.deleteMultiRecordNum);
        AppendOptionText(text, "DeleteMultiRecordNum~", number, kRecordNumberWidth, 0, true);
        if (options.deleteMultiRecordNum == 0) {
            options.deleteMultiRecordNum = 50000;
        }
    }
    AppendOptionFlag(text, "DeleteWarning~", options.deleteWarning != 0);
    AppendOptionText(text, "DeleteWhere~", options.deleteWhere, kDeleteWhereWidth, 0, false);
}

// One column can give up to five entries, each led by or holding its name. For column "id" with T1
// and W5 the first is "id_auto_add~T1~W5;".
void AppendColumnEntries(const structVxlUpdateOptions& options, CString& text) {
    for (const structVxlUpdateOptionEntry& entry : options.columnEntries) {
        const char* column = entry.column.GetString();
        if (entry.autoAddT != 0) {
            text.AppendFormat("%s_auto_add~T%d~W%d;", column, entry.autoAddT, entry.autoAddW);
        }
        AppendOptionFlag(text, entry.column + "_autoadd", entry.autoAdd != 0);
        AppendOptionFlag(text, entry.column + "_addlog", entry.addLog != 0);
        AppendOptionFlag(text, entry.column + "_nowarn", entry.noWarn != 0);
        if (entry.scc != 0) {
            // Unlike the other entries, this one spans three semicolon-ended parts: the word SCC,
            // the column and its text.
            text.AppendFormat("SCC;%s;%s;", column, entry.sccText.GetString());
        }
    }
}

const char* TrueOrFalse(int flag) { return flag != 0 ? "TRUE" : "FALSE"; }

}  // namespace

// All refusals come first, so on false only lastError has changed. After that nothing can fail,
// and the call updates the record itself: text, sourceClause, processingTypeName and, for multiple
// deletes, a record number of 0.
bool CVxlMetaCom::FormatUpdateOptions(structVxlUpdateOptions& options) {
    if (RefuseUnwritable(options, lastError)) {
        return false;
    }
    CString text;
    AppendProcessingType(options, text);
    // A lock of -1 means none is set, and the lock option is then left out even if it has text.
    if (options.lockTarget != -1) {
        AppendOptionInt(text, "LockTarget~", options.lockTarget);
        if (!options.lockTargetOption.IsEmpty()) {
            AppendValue(text, "LockTgtOption~=", options.lockTargetOption);
        }
    }
    AppendOptionFlag(text, "InitialBuild~", options.initialBuild != 0);
    // Stored inverted: the flag is on when zeroKey is 0.
    AppendOptionFlag(text, "NoZeroKey~", options.zeroKey == 0);
    AppendOptionFlag(text, "Distinct~", options.distinct != 0);
    AppendOptionFlag(text, "PreDelete~", options.preDelete != 0);
    AppendOptionFlag(text, "Where~", options.useWhere != 0);
    AppendOptionFlag(text, "Batch~", options.batch != 0);
    for (const auto& [name, value] : options.sourceLocks) {
        text.AppendFormat("srclock_%s=%s;", name.GetString(), value.GetString());
    }

    AppendLoadStep(text, {"Update", options.update, options.minusUpdate, options.minusUpdateText, nullptr,
                          options.updateHint, options.updateMinusHint});
    // Only the insert step passes a select hint; update and merge pass nullptr.
    AppendLoadStep(text, {"Insert", options.insert, options.minusInsert, options.minusInsertText, &options.selectHint,
                          options.insertHint, options.insertMinusHint});
    AppendOptionFlag(text, "GroupByDim~", options.groupByDimension != 0);
    AppendLoadStep(text, {"Merge", options.merge, options.minusMerge, options.minusMergeText, nullptr,
                          options.mergeHint, options.mergeMinusHint});
    AppendOptionFlag(text, "MergeDelete~", options.mergeDelete != 0);

    // The partition key decides for the whole group: without it a partition name or date is not
    // written, and with it empty members are written as empty entries.
    if (!options.partitionKey.IsEmpty()) {
        AppendValue(text, "pname=", options.partitionName);
        AppendValue(text, "pkey=", options.partitionKey);
        AppendValue(text, "ptype=", options.partitionType);
        AppendValue(text, "pcol=", options.partitionColumn);
        AppendValue(text, "pdate=", options.partitionDate);
        text.AppendFormat("pstart=%d;pend=%d;", options.partitionStart, options.partitionEnd);
    }
    // Delete settings reach the text only while preDelete is on; otherwise they stay in the record
    // alone.
    if (options.preDelete != 0) {
        AppendDeleteHandling(options, text);
    }
    if (options.batch != 0) {
        AppendValue(text, "batchkey=", options.batchKey);
        AppendValue(text, "batchtype=", options.batchType);
        AppendValue(text, "batchtable=", options.batchTable);
        AppendValue(text, "batchcol=", options.batchColumn);
        text.AppendFormat("batchdetail=%s;", TrueOrFalse(options.batchDetail));
    }
    // Either the initial or the current date is enough to write all six history entries.
    if (!options.historyInitialDate.IsEmpty() || !options.historyCurrentDate.IsEmpty()) {
        text.AppendFormat("HISCurrentOnly=%s;HISNullSupport=%s;", TrueOrFalse(options.historyCurrentOnly),
                          TrueOrFalse(options.historyNullSupport));
        AppendValue(text, "HISInitialDate=", options.historyInitialDate);
        AppendValue(text, "HISCurrentDate=", options.historyCurrentDate);
        AppendValue(text, "HISNewDate=", options.historyNewDate);
        AppendValue(text, "HISExpiringDate=", options.historyExpiringDate);
    }
    text.AppendFormat("sansijoin=%s;", TrueOrFalse(options.ansiJoin));
    AppendOptionFlag(text, "FactMinus~", options.factMinus != 0);
    AppendOptionFlag(text, "MinimalLogging~", options.minimalLogging != 0);
    AppendOptionFlag(text, "ParallelDml~", options.parallelDml != 0);
    if (!options.ttable.IsEmpty()) {
        AppendValue(text, "ttable=", options.ttable);
    }
    if (!options.tcolumn.IsEmpty()) {
        AppendValue(text, "tcolumn=", options.tcolumn);
    }
    AppendOptionFlag(text, "Lookup~", options.lookup != 0);
    AppendOptionFlag(text, "Joined~", options.joined != 0);
    for (const auto& [name, value] : options.factTables) {
        text.AppendFormat("ftable_%s=%s;", name.GetString(), value.GetString());
    }
    AppendColumnEntries(options, text);
    AppendOptionFlag(text, "CrStInAfterCTAS~", options.crStInAfterCtas != 0);

    options.text = text;
    // Two tildes are written even around empty parts: "a", "b" and an empty group by give "a~b~".
    // As no part may hold a tilde, they mark the borders unambiguously.
    options.sourceClause.Format("%s~%s~%s", options.fromPart.GetString(), options.wherePart.GetString(),
                                options.groupByPart.GetString());
    return true;
}
