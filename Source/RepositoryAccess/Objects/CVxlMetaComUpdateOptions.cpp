// Reading a table's update option string and source clause into their record.
#include <cstdlib>
#include <utility>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "SemicolonOption.h"
#include "UpdateOptionText.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlUpdateOptions.h"

namespace {

// The match is case-sensitive and may lie anywhere in the text, so callers pass the key with its
// closing mark, such as "Batch~;", where the form has one.
bool Has(const CString& text, const CString& key) { return text.Find(key) >= 0; }

// The value after key up to ";" (see SemicolonOptionValue), or the empty text.
CString ValueOf(const CString& text, const char* key) {
    CString value;
    SemicolonOptionValue(text, key, value);
    return value;
}

// The text between key and the next "~;"; empty when either is missing.
CString TextUpToTilde(const CString& text, const CString& key) {
    const int start = text.Find(key);
    if (start < 0) {
        return "";
    }
    // A lone ";" does not end the value, so hints may contain one. With key "Update_Hint:" and
    // text "Update_Hint:PARALLEL 4~;", valueStart is 12 and end is 22, which gives "PARALLEL 4".
    const int valueStart = start + key.GetLength();
    const int end = text.Find("~;", valueStart);
    return end < 0 ? CString() : text.Mid(valueStart, end - valueStart);
}

bool BeginsWith(const CString& text, const char* prefix) {
    return text.Left(CString(prefix).GetLength()) == prefix;
}

int LastFind(const CString& text, const char* part) {
    int last = -1;
    // The search moves on by one character rather than by the length of part, so overlapping
    // matches count too. The result is -1 when there is none, which ColumnBefore relies on.
    for (int found = text.Find(part); found >= 0; found = text.Find(part, found + 1)) {
        last = found;
    }
    return last;
}

// Every "prefix name=value;" entry, in the order of the text.
VxlNamedValues NamedPairs(const CString& text, const char* prefix) {
    VxlNamedValues pairs;
    const int prefixLength = CString(prefix).GetLength();
    for (int found = text.Find(prefix); found >= 0; found = text.Find(prefix, found + prefixLength)) {
        const int nameStart = found + prefixLength;
        const int equals = text.Find('=', nameStart);
        const int end = equals < 0 ? -1 : text.Find(';', equals + 1);
        // An entry needs both its "=" and a closing ";" to become a pair. For "srclock_Sales=ROW;"
        // and prefix "srclock_", nameStart is 8, equals 13 and end 17, which gives "Sales" and
        // "ROW". Repeated names are kept as separate pairs.
        if (end >= 0) {
            pairs.emplace_back(text.Mid(nameStart, equals - nameStart), text.Mid(equals + 1, end - equals - 1));
        }
    }
    return pairs;
}

int ProcessingTypeOf(const CString& text, int version, int targetDbType) {
    // An empty "sbtype=;" is a type too: the blank name, or the number 0 in the older form.
    CString value;
    const bool hasType = SemicolonOptionText(text, "sbtype=", value);
    if (version >= kCurrentUpdateOptionsVersion) {
        // In the current form a missing type, or a name that maps below 1, becomes 3. The older
        // form below falls back to 1 instead, so the two defaults must not be merged.
        const int type = hasType ? UpdateProcessingTypeFromName(value) : 3;
        return type < 1 ? 3 : type;
    }
    // In the older form this flag outranks any "sbtype=" entry, so it is tested first.
    if (Has(text, "SetBased~;")) {
        return 3;
    }
    if (!hasType) {
        return 1;
    }
    if (value.CompareNoCase("SET") == 0) {
        return 3;
    }
    int type = std::atoi(value);
    // The older number is mapped before the check below, so that check sees the present numbering:
    // "sbtype=2;" becomes 5 on Teradata but stays 2 elsewhere. Text that is no number reads as 0,
    // which Teradata turns into 3.
    if (targetDbType == DbTeradata) {
        // Teradata's older numbering.
        type = type == 1 ? 3 : type == 2 ? 5 : type == 3 ? 7 : 3;
    }
    // A number without a name is not a known type and falls back to 1.
    return UpdateProcessingTypeName(type).IsEmpty() ? 1 : type;
}

// The column whose setting ends at position: the text since the ";" before it.
CString ColumnBefore(const CString& text, int position) {
    // When no ";" comes before position, LastFind gives -1 and start becomes 0, the beginning of
    // the text. In "a=1;AMT_addlog" with position 7, start is 4 and the column is "AMT".
    const int start = LastFind(text.Left(position), ";") + 1;
    return text.Mid(start, position - start);
}

// Finds the entry of a column or appends a new one. The search runs from the back, so where a
// column has several entries the latest takes the setting. The reference points into the vector
// and is valid only until the next entry is added.
structVxlUpdateOptionEntry& EntryFor(std::vector<structVxlUpdateOptionEntry>& entries, const CString& column) {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->column == column) {
            return *entry;
        }
    }
    entries.push_back({});
    entries.back().column = column;
    return entries.back();
}

// The digit after marker within the entry's text, or -1.
int DigitAfter(const CString& entry, const char* marker) {
    const int found = entry.Find(marker);
    // The offset of 2 is the length of the marker, so a marker of another length would read the
    // wrong character. One digit is read: "~T12" gives 1.
    const char digit = found < 0 ? '\0' : entry.GetAt(found + 2);
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

void ParseColumnEntries(const CString& text, std::vector<structVxlUpdateOptionEntry>& entries) {
    // Each "_auto_add" appends an entry without looking for an existing one, and the vector is not
    // cleared first. This pass must come before the others, which look entries up by column and
    // add to them.
    for (int found = text.Find("_auto_add"); found >= 0; found = text.Find("_auto_add", found + 1)) {
        entries.push_back({});
        structVxlUpdateOptionEntry& entry = entries.back();
        entry.column = ColumnBefore(text, found);
        const int end = text.Find(';', found);
        const CString settings = end < 0 ? text.Mid(found) : text.Mid(found, end - found);
        // "QTY_auto_add~T1~W0;" gives column QTY with autoAddT 1, autoAdd 1 and autoAddW 0. A
        // missing digit leaves the member's default, and "~T0" does not touch autoAdd.
        if (const int t = DigitAfter(settings, "~T"); t >= 0) {
            entry.autoAddT = t;
            entry.autoAdd = t != 0 ? 1 : entry.autoAdd;
        }
        if (const int w = DigitAfter(settings, "~W"); w >= 0) {
            entry.autoAddW = w;
        }
    }
    for (int found = text.Find("SCC"); found >= 0; found = text.Find("SCC", found + 1)) {
        // The name starts after "SCC" and one separator character, and the text follows the name's
        // ";". In "SCC=QTY;a+b;" the name is at 4 to 6 and the text "a+b" at 8 to 10. Both
        // semicolons are required, or the entry is skipped.
        const int nameStart = found + 4;
        const int nameEnd = text.Find(';', nameStart);
        const int sccEnd = nameEnd < 0 ? -1 : text.Find(';', nameEnd + 1);
        if (sccEnd < 0) {
            continue;
        }
        structVxlUpdateOptionEntry& entry = EntryFor(entries, text.Mid(nameStart, nameEnd - nameStart));
        entry.sccText = text.Mid(nameEnd + 1, sccEnd - nameEnd - 1);
        // An empty text still creates or finds the entry but switches scc off.
        entry.scc = entry.sccText.IsEmpty() ? 0 : 1;
    }
    using Flag = int structVxlUpdateOptionEntry::*;
    // These suffixes are plain flags: their presence sets the member to 1, and their absence
    // changes nothing. "_autoadd" is a different spelling from the "_auto_add" handled above, and
    // neither contains the other.
    for (const auto& [suffix, flag] : {std::pair<const char*, Flag>{"_autoadd", &structVxlUpdateOptionEntry::autoAdd},
                                       {"_addlog", &structVxlUpdateOptionEntry::addLog},
                                       {"_nowarn", &structVxlUpdateOptionEntry::noWarn}}) {
        for (int found = text.Find(suffix); found >= 0; found = text.Find(suffix, found + 1)) {
            EntryFor(entries, ColumnBefore(text, found)).*flag = 1;
        }
    }
}

void SplitSourceClause(structVxlUpdateOptions& options) {
    const CString& clause = options.sourceClause;
    const int firstTilde = clause.Find('~');
    // The current form is from~where~group by: "FROM S~x=1~ID" splits into "FROM S", "x=1" and
    // "ID". With a single tilde only fromPart is set. A current clause without any tilde goes on
    // to the keyword search below.
    if (options.version >= kCurrentUpdateOptionsVersion && firstTilde >= 0) {
        options.fromPart = clause.Left(firstTilde);
        const int secondTilde = clause.Find('~', firstTilde + 1);
        if (secondTilde >= 0) {
            options.wherePart = clause.Mid(firstTilde + 1, secondTilde - firstTilde - 1);
            options.groupByPart = clause.Mid(secondTilde + 1);
        }
        return;
    }
    CString upper = clause;
    upper.MakeUpper();
    if (BeginsWith(upper, "FROM")) {
        options.fromPart = clause;
    } else if (BeginsWith(upper, "WHERE")) {
        options.wherePart = clause;
    } else {
        options.fromPart = clause;
        // The uppercase copy serves only the tests of how the clause begins; this search and those
        // below are case-sensitive on the original text. "a.QTY FROM S WHERE x=1 GROUP BY ID"
        // gives "a.QTY ", "FROM S", " WHERE x=1" and " GROUP BY ID", with the leading blanks kept.
        if (const int from = clause.Find("FROM "); from > 0) {
            options.selectPart = clause.Left(from);
            options.fromPart = clause.Mid(from);
        }
    }
    // The last WHERE is the one split on, so one in an earlier subquery stays in fromPart.
    if (const int where = LastFind(options.fromPart, " WHERE"); where >= 0) {
        options.wherePart = options.fromPart.Mid(where);
        options.fromPart = options.fromPart.Left(where);
    }
    // GROUP BY is looked for in wherePart only, so the WHERE must be split off first.
    if (const int groupBy = LastFind(options.wherePart, " GROUP BY"); groupBy >= 0) {
        options.groupByPart = options.wherePart.Mid(groupBy);
        options.wherePart = options.wherePart.Left(groupBy);
    }
}

// The minus variant of the update, insert or merge step (written "Minus_<step>:"
// where the form has it) and the step's hints.
void ParseMinusStep(const CString& text, const CString& step, bool hasMinusText, int& minus, CString& minusText,
                    CString& hint, CString& minusHint) {
    // When hasMinusText is false, minus and minusText keep what the caller put there.
    // ParseUpdateOptions relies on this to keep the older "Minus~;" flag for the update step.
    if (hasMinusText) {
        minus = Has(text, "Minus_" + step + ":");
        minusText = TextUpToTilde(text, "Minus_" + step + ":");
    }
    hint = TextUpToTilde(text, step + "_Hint:");
    minusHint = TextUpToTilde(text, step + "_Minus_Hint:");
}

// The delete entries count only for a table that deletes before it loads.
void ParseDeleteHandling(const CString& text, structVxlUpdateOptions& options) {
    // The defaults are set before the early return, so a table without a delete step does not keep
    // values from a previous parse. preDelete and targetDbType must be known by now.
    options.deleteWarning = 0;
    options.deleteTruncate = 0;
    options.deleteMultiple = 0;
    options.deleteWhere.Empty();
    options.truncateOption = options.targetDbType == DbOracle ? "REUSE STORAGE" : "";
    if (options.preDelete == 0 || text.IsEmpty()) {
        return;
    }
    if (Has(text, "DeleteTruncate~;")) {
        options.deleteTruncate = 1;
        // The key is tested first so that text without it keeps the default, "REUSE STORAGE" on
        // Oracle.
        if (HasOptionKey(text, "TruncOption~")) {
            options.truncateOption = GetOptionText(text, "TruncOption~", "");
        }
    }
    if (Has(text, "DeleteMultiple~;")) {
        options.deleteMultiple = 1;
    }
    const CString recordNumber = GetOptionText(text, "DeleteMultiRecordNum~", "");
    if (!recordNumber.IsEmpty()) {
        const int number = std::atoi(recordNumber);
        // Zero, or text that is no number, becomes 50000. A missing or empty entry leaves the
        // member as it was.
        options.deleteMultiRecordNum = number == 0 ? 50000 : number;
    }
    options.deleteWarning = Has(text, "DeleteWarning~;") ? 1 : 0;
    options.deleteWhere = GetOptionText(text, "DeleteWhere~", "");
}

void ParseBatchAndHistory(const CString& text, structVxlUpdateOptions& options) {
    options.batchKey.Empty();
    options.batchType.Empty();
    options.batchTable.Empty();
    options.batchColumn.Empty();
    options.batchDetail = 0;
    if (options.batch != 0) {
        options.batchKey = ValueOf(text, "batchkey=");
        options.batchType = ValueOf(text, "batchtype=");
        options.batchTable = ValueOf(text, "batchtable=");
        options.batchColumn = ValueOf(text, "batchcol=");
        CString detail = ValueOf(text, "batchdetail=").Left(2);
        detail.MakeUpper();
        // While batch is on, anything not beginning with "FA" in either case counts as detail, a
        // missing entry included. With batch off the value stays 0.
        options.batchDetail = detail == "FA" ? 0 : 1;
    }
    // Only an absent key keeps the member: an empty value is a value (a flag that is
    // not TRUE, a date cleared).
    CString value;
    if (SemicolonOptionText(text, "HISCurrentOnly=", value)) {
        options.historyCurrentOnly = value == "TRUE" ? 1 : 0;
    }
    if (SemicolonOptionText(text, "HISNullSupport=", value)) {
        options.historyNullSupport = value == "TRUE" ? 1 : 0;
    }
    SemicolonOptionText(text, "HISInitialDate=", options.historyInitialDate);
    SemicolonOptionText(text, "HISCurrentDate=", options.historyCurrentDate);
    SemicolonOptionText(text, "HISNewDate=", options.historyNewDate);
    SemicolonOptionText(text, "HISExpiringDate=", options.historyExpiringDate);
}

}  // namespace

bool CVxlMetaCom::ResetUpdateOptions(structVxlUpdateOptions& options) {
    // Everything is replaced, including text, sourceClause and targetDbType, so callers must fill
    // those after the reset.
    options = structVxlUpdateOptions{};
    return true;
}

// Fills the record from its own text, targetDbType and sourceClause, which must be set beforehand.
// Some members, such as lockTarget and the history settings, keep their value when their key is
// absent, and column entries are appended, so a record used before should be reset first. The
// result is true whatever the text holds.
bool CVxlMetaCom::ParseUpdateOptions(structVxlUpdateOptions& options) {
    const CString& text = options.text;
    // The version comes first because it decides how the type, the minus texts and the source
    // clause are read.
    options.version = Has(text, "Version=") ? GetOptionInt(text, "Version", 0) : 0;
    options.processingType = ProcessingTypeOf(text, options.version, options.targetDbType);
    options.processingTypeName = UpdateProcessingTypeName(options.processingType);

    if (Has(text, "LockTarget~=")) {
        options.lockTarget = std::atoi(ValueOf(text, "LockTarget~="));
    }
    // On Netezza -1 becomes 1, whether it was already in the record or written in the text. This
    // has to happen before the test below, which reads the lock option only for a positive
    // lockTarget.
    if (options.targetDbType == DbNetezza && options.lockTarget == -1) {
        options.lockTarget = 1;
    }
    if (options.lockTarget > 0 && Has(text, "LockTgtOption~=")) {
        options.lockTargetOption = ValueOf(text, "LockTgtOption~=");
    }
    // The text records the exception, so without the entry zeroKey is 1.
    options.zeroKey = Has(text, "NoZeroKey~;") ? 0 : 1;
    options.initialBuild = Has(text, "InitialBuild~;");
    options.distinct = Has(text, "Distinct~") || ValueOf(text, "sdistinct=").Left(2) == "TR";
    options.preDelete = Has(text, "PreDelete~;") || Has(text, "AddDelCode~;");
    options.useWhere = Has(text, "Where~;");
    options.batch = Has(text, "Batch~;");
    // Cleared for all databases, so that locks from an earlier parse do not remain when the target
    // is not Teradata.
    options.sourceLocks.clear();
    if (options.targetDbType == DbTeradata) {
        options.sourceLocks = NamedPairs(text, "srclock_");
    }

    const bool current = options.version >= kCurrentUpdateOptionsVersion;
    options.update = Has(text, "Update~;");
    options.insert = Has(text, "Insert~;");
    options.merge = Has(text, "Merge~;") || Has(text, "MergeUpdIns~;");
    // This is the older form's flag; in the current form the next call overwrites it according to
    // "Minus_Update:".
    options.minusUpdate = Has(text, "Minus~;");
    ParseMinusStep(text, "Update", current, options.minusUpdate, options.minusUpdateText, options.updateHint,
                   options.updateMinusHint);
    ParseMinusStep(text, "Insert", true, options.minusInsert, options.minusInsertText, options.insertHint,
                   options.insertMinusHint);
    ParseMinusStep(text, "Merge", true, options.minusMerge, options.minusMergeText, options.mergeHint,
                   options.mergeMinusHint);
    options.selectHint = TextUpToTilde(text, "Select_Hint:");
    options.mergeDelete = Has(text, "MergeDelete~;");
    options.groupByDimension = Has(text, "GroupByDim~;");
    // Only a value beginning with "FA" turns this off; a missing entry leaves it at 1.
    options.ansiJoin = ValueOf(text, "sansijoin=").Left(2) == "FA" ? 0 : 1;

    options.partitionName = ValueOf(text, "pname=");
    options.partitionKey = ValueOf(text, "pkey=");
    options.partitionType = ValueOf(text, "ptype=");
    SemicolonOptionValue(text, "pcol=", options.partitionColumn);
    options.partitionDate = ValueOf(text, "pdate=");
    options.partitionStart = std::atoi(ValueOf(text, "pstart="));
    options.partitionEnd = std::atoi(ValueOf(text, "pend="));

    // Both calls depend on flags read above: the first on preDelete, the second on batch.
    ParseDeleteHandling(text, options);
    ParseBatchAndHistory(text, options);

    options.factMinus = Has(text, "FactMinus~;");
    options.minimalLogging = Has(text, "MinimalLogging~;");
    options.parallelDml = Has(text, "ParallelDml~;");
    options.ttable = ValueOf(text, "ttable=");
    options.tcolumn = ValueOf(text, "tcolumn=");
    options.lookup = Has(text, "Lookup~;");
    options.joined = Has(text, "Joined~;");
    options.factTables = NamedPairs(text, "ftable_");
    ParseColumnEntries(text, options.columnEntries);
    options.crStInAfterCtas = Has(text, "CrStInAfterCTAS~;");

    const int effectiveType = EffectiveUpdateDbType(options);
    // Only the older form on these two databases takes its condition from here. It must come
    // before the source clause is split: a WHERE found there replaces this text, and otherwise a "
    // GROUP BY" within it is still moved to groupByPart.
    if (!current && (effectiveType == DbOracle || effectiveType == DbSqlServer) && HasOptionKey(text, "WhereClause~")) {
        options.wherePart = GetOptionText(text, "WhereClause~", "");
    }
    if (!options.sourceClause.IsEmpty()) {
        SplitSourceClause(options);
    }
    return true;
}
