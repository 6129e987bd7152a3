// Load-table options: load types and the parse of a load table's option text.
#include "_COMMON/LoadTableOptions.h"

#include <cstdlib>

#include "LoadOptionKeys.h"
#include "LoadOptionText.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

// An entry whose key is present empties its member even when its value is empty
// or malformed; without the key the member keeps its default.
void ReadClearedText(const LoadOptionText& options, const char* key, CString& member) {
    // The presence test is what tells "none" from "not given": Text returns the empty fallback for
    // a malformed entry, and without the test a missing key would empty the member too.
    if (options.HasKey(key)) {
        member = options.Text(key, "");
    }
}

void ReadText(const LoadOptionText& options, const char* key, CString& member) {
    // The member is its own fallback, so it must already hold its default when this is called; a
    // missing or malformed entry then leaves it unchanged.
    member = options.Text(key, member);
}

// What a native ODBC load runs on each target database.
CString NativeLoadUtility(int targetDbType, const CString& routine) {
    switch (targetDbType) {
        // Only Teradata looks at the routine; the other targets have a fixed utility whatever the
        // option text names.
        case DbTeradata: return routine.IsEmpty() ? CString("FastLoad") : routine;
        case DbSqlServer: return "BULK INSERT";
        case DbDb2: return "Load";
        case DbOracle: return "SQL*Loader";
        case DbNetezza:
        case DbGreenplum:
        case DbParAccel: return "Remote Load";
        default: return "";
    }
}

// Expects the option settings to be at their defaults already, since text entries and ENCTYPE fall
// back to the member's current value. Flags don't depend on that: each is written as 1 or 0 either
// way.
void ReadEntries(const LoadOptionText& options, structVxlLoadTable& table) {
    for (const LoadOptionFlag& flag : kTeradataFileLoadFlags) {
        table.*flag.member = options.HasFlag(flag.key) ? 1 : 0;
    }
    for (const LoadOptionFlag& flag : kOtherLoadFlags) {
        table.*flag.member = options.HasFlag(flag.key) ? 1 : 0;
    }
    for (const LoadOptionTextEntry& entry : kLoadTextEntries) {
        ReadText(options, entry.key, table.*entry.member);
    }
    for (const LoadOptionTextEntry& entry : kClearingTextEntries) {
        ReadClearedText(options, entry.key, table.*entry.member);
    }
    table.encType = options.Int("ENCTYPE", table.encType);
    ReadText(options, "CHARSET", table.charset);
    // Copied after CHARSET is read, so both members hold the same value, be it the entry's or the
    // default.
    table.tptCharset = table.charset;
    const bool unicode =
        options.HasFlag("UNICODE") || options.HasFlag("UTF8") || options.HasFlag("UTF8_NOBOM");
    table.unicode = unicode ? 1 : 0;
    // NOPARAMWRITE and NO_CHECK_EXISTS are negative flags: their absence turns the member on.
    table.paramWrite = options.HasFlag("NOPARAMWRITE") ? 0 : 1;
    table.loggingMode = options.HasFlag("MINIMAL_LOGGING") ? "Minimal Logging" : "Recoverable Load";
    table.checkExists = options.HasFlag("NO_CHECK_EXISTS") ? 0 : 1;
    table.qraFileLocal = options.HasFlag("QRAFILELOCAL") ? 1 : 0;
}

// A number above 0 replaces the default.
void ReadPositiveInt(const LoadOptionText& options, const char* key, int& member) {
    // Falling back to 0 makes a missing key look like an explicit 0, and neither passes the test
    // below; a negative number leaves the member alone as well.
    const int value = options.Int(key, 0);
    if (value > 0) {
        member = value;
    }
}

}  // namespace

// Not reversible: the Windows and other variants of file and script loads share one name.
CString LoadTypeName(int loadType) {
    switch (loadType) {
        case LoadExternal: return "Externally loaded";
        case LoadDatabaseLink: return "Database link load";
        case LoadOdbc: return "ODBC load";
        case LoadNativeOdbc: return "Native ODBC";
        case LoadIntegrationServices: return "Integration Services load";
        case LoadTpt: return "TPT load";
        case LoadTptScript: return "TPT Script load";
        case LoadFileOnWindows:
        case LoadFile: return "File load";
        case LoadScriptOnWindows:
        case LoadScript:
        case LoadScriptOnSource: return "Script based load";
        case LoadXmlFile: return "XML file load";
        case LoadNativeSsh: return "Native SSH";
        case LoadSqoop: return "Apache Sqoop load";
        default: return "Unknown Load Type";
    }
}

// Only the first character of the load code counts, and it is case-sensitive. The connection
// matters for F, N and S alone, and tptScript for T alone. Unknown codes give -1.
int LoadTypeFromCodes(CString loadCode, CString connectionCode, bool tptScript) {
    const int connection = ConnectionTypeFromCode(connectionCode);
    // An empty code becomes '\0' and so ends in the default branch, without reading a first
    // character that isn't there.
    switch (loadCode.IsEmpty() ? '\0' : loadCode.GetAt(0)) {
        case 'A': return LoadSqoop;
        case 'D': return LoadDatabaseLink;
        case 'E': return LoadExternal;
        case 'F': return connection == ConnWindows ? LoadFileOnWindows : LoadFile;
        case 'I': return LoadIntegrationServices;
        case 'N': return connection == ConnHadoop || connection == ConnUnix ? LoadNativeSsh : LoadNativeOdbc;
        case 'O': return LoadOdbc;
        case 'S':
            if (connection == ConnOdbc || connection == ConnDatabase || connection == ConnConfiguredSource) {
                return LoadScriptOnSource;
            }
            return connection == ConnWindows ? LoadScriptOnWindows : LoadScript;
        case 'T': return tptScript ? LoadTptScript : LoadTpt;
        case 'X': return LoadXmlFile;
        default: return -1;
    }
}

CString TptResetName(const CString& name) { return "vxl_tpt_reset_" + name; }

// The tilde is part of the key. Gives an empty text when there is no well-formed entry.
CString GetTruncateOption(const CString& options) { return LoadOptionText(options).Text("TruncOption~", ""); }

// Whatever out held before is discarded, and the result is true for every input.
bool ParsePdwOptions(const CString& optionText, structVxlPdwOptions& out) {
    const LoadOptionText options(optionText);
    out = structVxlPdwOptions();
    out.loadMode = options.Text("PDWLOADMODE", "");
    out.upsertKey = options.Text("PDWUPSERTKEY", "");
    // Matches the start of the value, so "PDWUSESTAGE=TRUE;" gives 1; a missing key or another
    // value gives 0.
    out.useStage = options.Contains("PDWUSESTAGE=TR") ? 1 : 0;
    out.useMultiTransMode = options.Contains("PDWUSEMULTITRANSMODE=TR") ? 1 : 0;
    return true;
}

// out.fastLoad is input as well as output: the caller's value survives the reset and stands unless
// the text says otherwise. All other members restart from their defaults.
bool ParseSsisOptions(const CString& optionText, structVxlSsisOptions& out) {
    const LoadOptionText options(optionText);
    const int fastLoad = out.fastLoad;
    out = structVxlSsisOptions();
    out.fastLoad = fastLoad;
    // FALSE is tested first and wins if both spellings occur.
    if (options.Contains("SSISFASTLOAD=FALSE;")) {
        out.fastLoad = 0;
    } else if (options.Contains("SSISFASTLOAD=TRUE;")) {
        out.fastLoad = 1;
    }
    // Table lock and count are on unless switched off, while rollback and the stage below are off
    // unless switched on.
    out.tableLock = options.Contains("SSISTABLELOCK=FA") ? 0 : 1;
    out.count = options.Contains("SSISCOUNT=FALSE;") ? 0 : 1;
    ReadText(options, "SSISBATCH", out.batchSize);
    ReadText(options, "SSISCOMMIT", out.commitSize);
    ReadText(options, "SSISMODE", out.mode);
    ReadText(options, "SSISUPSERTKEY", out.upsertKey);
    out.rollback = options.Contains("SSISROLLBACK=TR") ? 1 : 0;
    out.useStage = options.Contains("SSISUSESTAGE=TR") ? 1 : 0;
    ReadText(options, "COL_ENCAP", out.columnEncapsulation);
    if (options.Contains("SRCCASE=UPPER;")) {
        out.sourceCase = SsisCaseUpper;
    } else if (options.Contains("SRCCASE=LOWER;")) {
        out.sourceCase = SsisCaseLower;
    } else if (options.Contains("SRCCASE=NONE;")) {
        out.sourceCase = SsisCaseNone;
    }
    if (options.Contains("TGTCASE=UPPER;")) {
        out.targetCase = SsisCaseUpper;
    } else if (options.Contains("TGTCASE=LOWER;")) {
        out.targetCase = SsisCaseLower;
    } else if (options.Contains("TGTCASE=NONE;")) {
        // For the target, NONE means unchanged and EXPLICITNONE gives the value that NONE gives
        // for the source. The order of these two tests is free, because "TGTCASE=NONE;" does not
        // occur inside "TGTCASE=EXPLICITNONE;".
        out.targetCase = SsisCaseUnchanged;
    } else if (options.Contains("TGTCASE=EXPLICITNONE;")) {
        out.targetCase = SsisCaseNone;
    }
    out.destUseDefaultCodePage = options.Contains("SSISDESTUSEDEFCODE=TR") ? 1 : 0;
    out.sourceUseDefaultCodePage = options.Contains("SSISSRCUSEDEFCODE=TR") ? 1 : 0;
    // The key alone marks the code page as set. An entry "SSISDESTCODEPAGE=0004;1252;" yields
    // 1252; a value that doesn't start with a number yields 0.
    if (options.HasKey("SSISDESTCODEPAGE")) {
        out.destCodePageSet = 1;
        out.destCodePage = std::atoi(options.Text("SSISDESTCODEPAGE", ""));
    }
    if (options.HasKey("SSISSRCCODEPAGE")) {
        out.sourceCodePageSet = 1;
        out.sourceCodePage = std::atoi(options.Text("SSISSRCCODEPAGE", ""));
    }
    return true;
}

bool ParseLoadOptions(structVxlLoadTable& table) {
    // Saved across the reset below, because ParseSsisOptions later takes this value as the default
    // for a text without SSISFASTLOAD.
    const int fastLoad = table.ssis.fastLoad;
    // Assigns only the settings base, so entries from an earlier parse don't linger. The option
    // text, load type and target type are read after this and must stay outside that base.
    static_cast<structVxlLoadOptionSettings&>(table) = structVxlLoadOptionSettings();
    table.ssis.fastLoad = fastLoad;
    const LoadOptionText options(table.optionText);
    const bool nativeOdbc = table.loadType == LoadNativeOdbc;
    if (nativeOdbc && table.targetDbType == DbSqlServer) {
        table.maxErrors = options.Int("LD_MAXERRORS", 0);
    }
    ReadEntries(options, table);
    // Has to follow ReadEntries, which fills the routine that a Teradata target uses as its load
    // utility.
    if (nativeOdbc) {
        if (table.fieldDelimiter.IsEmpty()) {
            table.fieldDelimiter = "|";
        }
        table.loadUtility = NativeLoadUtility(table.targetDbType, table.routine);
    }
    structVxlPdwOptions pdw;
    ParsePdwOptions(table.optionText, pdw);
    table.pdwLoadMode = pdw.loadMode;
    table.pdwUpsertKey = pdw.upsertKey;
    table.pdwUseStage = pdw.useStage;
    table.pdwUseMultiTransMode = pdw.useMultiTransMode;
    // Parses in place, so the fast-load value restored above is still there as its input.
    ParseSsisOptions(table.optionText, table.ssis);
    ReadPositiveInt(options, "INST_READ", table.instRead);
    ReadPositiveInt(options, "INST_WRITE", table.instWrite);
    return true;
}
