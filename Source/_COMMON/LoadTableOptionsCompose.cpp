// Load-table options: composing a load table's option text for its load type and target.
#include "_COMMON/LoadTableOptions.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "LoadOptionKeys.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/OptionTextWriter.h"

namespace {

bool IsOneOf(int value, std::initializer_list<int> members) {
    return std::ranges::find(members, value) != members.end();
}

CString Trimmed(CString text) { return text.Trim(); }

// Writes the trimmed value when it is not empty.
void TrimmedText(OptionTextWriter& writer, const char* key, const CString& value, int width) {
    writer.Text(key, Trimmed(value), width, false);
}

bool IsFileLoad(int loadType) { return loadType >= LoadFileOnWindows && loadType <= LoadScript; }

const char* OnOff(bool on) { return on ? kOptionTrue : kOptionFalse; }

void WriteFileFormat(OptionTextWriter& writer, const structVxlLoadTable& table) {
    writer.Text("REC_DELIM", table.recordDelimiter, 4, true);
    writer.Text("ENCLOSED", table.enclosedBy, 4, true);
    writer.Int("ENCTYPE", table.encType);
    writer.Text("ESCAPE", table.escape, 2, true);
    writer.Text("NULLAS", table.nullAs, 2, true);
    writer.Text("NULLASNS", table.nullAsNs, 0, false);
    writer.Text("MODIFIER", table.modifier, 4, true);
    writer.Text("OPTIONS", table.fileOptions, 4, true);
    writer.Text("OPTIONS_DELIM", table.optionsDelimiter, 2, true);
    writer.Text("FILEFMT", table.fileFormat, 3, true);
}

void WriteTeradataFileLoad(OptionTextWriter& writer, const structVxlLoadTable& table) {
    for (const LoadOptionFlag& flag : kTeradataFileLoadFlags) {
        writer.Flag(flag.key, table.*flag.member != 0);
    }
    TrimmedText(writer, "CHARSET", table.charset, 4);
    TrimmedText(writer, "MINSESSION", table.minSessions, 4);
    TrimmedText(writer, "MAXSESSION", table.maxSessions, 4);
}

void WriteUnicode(OptionTextWriter& writer, int targetDbType) {
    if (targetDbType == DbTeradata) {
        writer.Flag("UTF8", true);
    } else if (IsOneOf(targetDbType, {DbNetezza, DbGreenplum, DbParAccel})) {
        writer.Flag("UTF8_NOBOM", true);
    } else {
        writer.Flag("UNICODE", true);
    }
}

void WriteTpt(OptionTextWriter& writer, const structVxlLoadTable& table) {
    writer.Flag("FAIL_INCOMPLETE_LOAD", table.failIncompleteLoad != 0);
    TrimmedText(writer, "TPTMODE", table.tptMode, 4);
    TrimmedText(writer, "TPTLOAATT", table.tptLoadAttributes, 4);
    TrimmedText(writer, "TPTODBCATT", table.tptOdbcAttributes, 4);
    TrimmedText(writer, "CHARSET", table.tptCharset, 4);
}

void WriteInstancesAndSizes(OptionTextWriter& writer, const structVxlLoadTable& table) {
    if (table.instRead > 1) {
        writer.FixedInt("INST_READ", table.instRead, 4);
    }
    if (table.instWrite > 1) {
        writer.FixedInt("INST_WRITE", table.instWrite, 4);
    }
    TrimmedText(writer, "MEM_SIZE", table.memSize, 2);
    TrimmedText(writer, "LJNAME", table.ljName, 2);
    TrimmedText(writer, "TBOPT", table.tbOpt, 3);
    TrimmedText(writer, "TLOPT", table.tlOpt, 3);
}

void WriteSqoop(OptionTextWriter& writer, const structVxlLoadTable& table) {
    writer.Text("SQOOPGENERICOPT", table.sqoopGenericOptions, 0, false);
    writer.Text("SQOOPTOOLOPT", table.sqoopToolOptions, 0, false);
    writer.Text("SQOOPTEMPDIR", table.sqoopTempDir, 0, false);
    if (table.splitByEnabled != 0) {
        writer.Text("SQOOPSPLITBY", table.sqoopSplitBy, 0, false);
    }
}

// Hands what writer composed to text, or its failure to failure.
bool Finish(const OptionTextWriter& writer, CString& text, CString& failure) {
    if (writer.Failed()) {
        failure = writer.Failure();
        return false;
    }
    text = writer.Result();
    return true;
}

void WriteSsis(OptionTextWriter& writer, const structVxlSsisOptions& ssis, int targetDbType) {
    static const char* const kSourceCases[] = {"", "UPPER", "LOWER", "NONE"};
    static const char* const kTargetCases[] = {"", "UPPER", "LOWER", "EXPLICITNONE"};
    writer.Raw(CString("SSISFASTLOAD=") + OnOff(ssis.fastLoad != 0) + ";");
    writer.Raw(CString("SSISTABLELOCK=") + OnOff(ssis.tableLock != 0) + ";");
    writer.Raw(CString("SSISCOUNT=") + OnOff(ssis.count != 0) + ";");
    if (ssis.sourceCase >= SsisCaseUpper && ssis.sourceCase <= SsisCaseNone) {
        writer.Raw(CString("SRCCASE=") + kSourceCases[ssis.sourceCase] + ";");
    }
    if (ssis.targetCase >= SsisCaseUpper && ssis.targetCase <= SsisCaseNone) {
        writer.Raw(CString("TGTCASE=") + kTargetCases[ssis.targetCase] + ";");
    }
    writer.Text("SSISBATCH", ssis.batchSize, 4, false);
    writer.Text("SSISCOMMIT", ssis.commitSize, 4, false);
    writer.Text("COL_ENCAP", ssis.columnEncapsulation, 4, false);
    writer.Flag("SSISDESTUSEDEFCODE=TRUE", ssis.destUseDefaultCodePage != 0);
    writer.Flag("SSISSRCUSEDEFCODE=TRUE", ssis.sourceUseDefaultCodePage != 0);
    if (ssis.destCodePageSet != 0) {
        writer.Text("SSISDESTCODEPAGE", CString(std::to_string(ssis.destCodePage)), 2, false);
    }
    if (ssis.sourceCodePageSet != 0) {
        writer.Text("SSISSRCCODEPAGE", CString(std::to_string(ssis.sourceCodePage)), 2, false);
    }
    if (targetDbType != DbPdw) {
        return;
    }
    writer.Text("SSISMODE", ssis.mode, 2, false);
    if (ssis.mode == "Upsert") {
        TrimmedText(writer, "SSISUPSERTKEY", ssis.upsertKey, 4);
    }
    writer.Flag("SSISROLLBACK=TRUE", ssis.rollback != 0);
    writer.Flag("SSISUSESTAGE=TRUE", ssis.useStage != 0);
}

void WritePdw(OptionTextWriter& writer, const structVxlPdwOptions& pdw) {
    const CString mode = Trimmed(pdw.loadMode);
    writer.Text("PDWLOADMODE", mode, 2, false);
    if (mode == "Upsert") {
        TrimmedText(writer, "PDWUPSERTKEY", pdw.upsertKey, 4);
    }
    writer.Flag("PDWUSESTAGE=TRUE", pdw.useStage != 0);
    writer.Flag("PDWUSEMULTITRANSMODE=TRUE", pdw.useMultiTransMode != 0);
}

}  // namespace

bool ComposeSsisOptions(const structVxlSsisOptions& ssis, int targetDbType, CString& text, CString& failure) {
    OptionTextWriter writer;
    writer.Raw(text);
    WriteSsis(writer, ssis, targetDbType);
    return Finish(writer, text, failure);
}

bool ComposePdwOptions(const structVxlPdwOptions& pdw, CString& text, CString& failure) {
    OptionTextWriter writer;
    writer.Raw(text);
    WritePdw(writer, pdw);
    return Finish(writer, text, failure);
}

bool ComposeLoadOptions(const structVxlLoadTable& table, CString& optionText, CString& failure) {
    const int db = table.targetDbType;
    const int loadType = table.loadType;
    const bool teradata = db == DbTeradata;
    const bool nativeLoad = IsOneOf(loadType, {LoadNativeOdbc, LoadNativeSsh});
    const bool pdwFileLoad = db == DbPdw && IsOneOf(loadType, {LoadFileOnWindows, LoadScriptOnWindows, LoadNativeSsh});
    OptionTextWriter writer;
    WriteFileFormat(writer, table);
    if ((db == DbOracle && IsFileLoad(loadType)) || pdwFileLoad) {
        TrimmedText(writer, "CHARSET", table.charset, 4);
    }
    const bool nativeUtility = loadType == LoadNativeOdbc && !table.loadUtility.IsEmpty();
    writer.Text("ROUTINE", nativeUtility ? table.loadUtility : table.routine, 4, false);
    writer.Flag("COMPRESS_ON_RENAME", table.compressOnRename != 0);
    writer.Flag("DISTINCT", table.distinct != 0);
    writer.Text("INSERT_HINT", table.insertHint, 4, true);
    if (db == DbDb2) {
        writer.Flag("MINIMAL_LOGGING", table.loggingMode.Left(2) == "Mi");
        writer.Text("LOAD_OPTION", table.loadOption, 4, true);
    }
    if (teradata && IsFileLoad(loadType)) {
        WriteTeradataFileLoad(writer, table);
    }
    if (nativeLoad && IsOneOf(db, {DbOracle, DbNetezza, DbGreenplum, DbParAccel})) {
        writer.Text("NATIVEOPTION", table.nativeOption, 4, true);
    }
    writer.Flag("NO_CHECK_EXISTS", table.checkExists == 0);
    if (table.unicode != 0) {
        WriteUnicode(writer, db);
    }
    const bool tptLoad = IsOneOf(loadType, {LoadTpt, LoadTptScript}) || (teradata && loadType == LoadScriptOnSource);
    if (tptLoad) {
        WriteTpt(writer, table);
    }
    if (tptLoad || (teradata && nativeLoad)) {
        writer.Text("MINSESSION", table.minSessions, 4, false);
        writer.Text("MAXSESSION", table.maxSessions, 4, false);
    }
    if (loadType == LoadNativeOdbc && db == DbSqlServer) {
        writer.Int("LD_MAXERRORS", table.maxErrors);
    }
    if (nativeLoad) {
        writer.Flag("NOPARAMWRITE", table.paramWrite == 0);
        writer.Flag("DSS_LOAD_FILE", teradata && table.dssLoadFile != 0);
    }
    if (pdwFileLoad) {
        WritePdw(writer, {table.pdwLoadMode, table.pdwUpsertKey, table.pdwUseStage, table.pdwUseMultiTransMode});
    }
    if (IsOneOf(loadType, {LoadIntegrationServices, LoadScriptOnWindows, LoadScriptOnSource})) {
        WriteSsis(writer, table.ssis, db);
    }
    WriteInstancesAndSizes(writer, table);
    if (db == DbOracle) {
        writer.Text("TruncOption~", table.truncateOption, 3, true);
    }
    writer.Flag("QRAFILELOCAL", db == DbHive && table.qraFileLocal != 0);
    WriteSqoop(writer, table);
    return Finish(writer, optionText, failure);
}
