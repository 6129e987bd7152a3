// Connection attribute strings: the settings a connection keeps in dc_attributes.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <stdexcept>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/OptionStrings.h"
#include "_COMMON/VxlConnection.h"

namespace {

// Texts that go back into a 4000-character column beside other entries.
constexpr int kLongTextLimit = 3970;

// Parser and formatter share this key and the next, so an architecture is read back under the
// spelling it was written with.
const char kOdbcDsnArchKey[] = "OdbcDsnArch~";
const char kTptLoadScriptArchKey[] = "TptLoadScriptArch~";

// A missing entry reads as an empty text. When the conversion yields no architecture for the text,
// the result is 32-bit, the same as for a text that is not valid UTF-8.
Orlevant::OdbcArchitecture ArchitectureOption(const CString& text, const char* key) {
    try {
        return Orlevant::OdbcArchitectureFromUtf8(GetOptionText(text, key, "").str())
            .value_or(Orlevant::OdbcArchitecture::Bits32);
    } catch (const std::range_error&) {
        // Repository texts need not be UTF-8, and this parser never fails.
        return Orlevant::OdbcArchitecture::Bits32;
    }
}

// For DB2 and Teradata the schema depends on the data source: a connection on the repository's own
// DSN gets the repository database, another one gets its connect user. Oracle takes the connect
// user either way, and the remaining types get an empty text. Once FormatConnectionAttributes has
// stored the result under DefSch~, later reads take that entry, so changing the connect user no
// longer changes the schema.
CString DerivedDefaultSchema(const structVxlConnection& connection) {
    switch (connection.dbType) {
    case DbOracle:
        return connection.credentials.connectUser;
    case DbDb2:
    case DbTeradata:
        return connection.odbcSource == MetaDsn ? MetaDatabase : connection.credentials.connectUser;
    default:
        return CString();
    }
}

// The name is taken by value, so upper-casing it for the search leaves the connection's own name
// alone. The fallback shell depends on the repository's database type: under DB2 or Oracle
// "Linux01" gives /bin/sh and any name without LINUX gives /bin/ksh, while elsewhere "Unix01"
// gives /bin/ksh and any name without UNIX gives /bin/sh.
CString DefaultScriptShell(CString connectionName) {
    connectionName.MakeUpper();
    if (MetaDatabaseType == DbDb2 || MetaDatabaseType == DbOracle) {
        return connectionName.Find("LINUX") >= 0 ? "/bin/sh" : "/bin/ksh";
    }
    return connectionName.Find("UNIX") >= 0 ? "/bin/ksh" : "/bin/sh";
}

}  // namespace

// Never fails. Derived defaults need connectType, dbType, name, odbcSource and the
// connect user already set.
void CVxlMetaCom::ParseConnectionAttributes(structVxlConnection& connection) {
    // The members are filled in place from the text inside the same structure, so the text must be
    // loaded before the call. It is read here and not changed.
    structVxlConnectionAttributes& attributes = connection.attributes;
    const CString& text = attributes.text;

    attributes.dataWarehouse = HasOptionFlag(text, "DataWarehouse");
    attributes.notes = GetOptionText(text, "Notes~", "");
    attributes.defLoad = GetOptionText(text, "DefLoad~", "");
    attributes.defLoadScriptCon = GetOptionText(text, "DefLoadScriptCon~", "");
    attributes.defUpdateScriptCon = GetOptionText(text, "DefUpdateScriptCon~", "");
    attributes.defPreLoadAct = GetOptionText(text, "DefPreLoadAct~", "");
    attributes.displayDataSql = GetOptionText(text, "DisplayDataSQL~", "");
    attributes.rowCountSql = GetOptionText(text, "RowCountSQL~", "");
    attributes.rowCountSqlBulk = GetOptionText(text, "RowCountSQLBulk~", "");
    attributes.dropTableSql = GetOptionText(text, "DropTableSQL~", "");
    attributes.dropViewSql = GetOptionText(text, "DropViewSQL~", "");
    attributes.truncateSql = GetOptionText(text, "TruncateSQL~", "");
    attributes.dbServer = GetOptionText(text, "DBServer~", "");
    attributes.dbPort = GetOptionText(text, "DBPort~", "");
    attributes.funcSet = GetOptionText(text, "FuncSet~", "");
    attributes.loadHosts = GetOptionText(text, "LoadHosts~", "");
    // A port of -1 means that none is set. FormatConnectionAttributes leaves negative ports out,
    // so an unset port survives a write and a read.
    attributes.loadPortStart = GetOptionInt(text, "LoadPortStart~", -1);
    attributes.loadPortEnd = GetOptionInt(text, "LoadPortEnd~", -1);
    attributes.ssisStageDb = GetOptionText(text, "SSISStageDB~", "");
    attributes.ssisUseColName = HasOptionFlag(text, "SSISUSECOLNAME=TRUE");
    attributes.odbcDsnArch = ArchitectureOption(text, kOdbcDsnArchKey);

    // An entry of length 0 is an empty schema set on purpose, not a missing one.
    attributes.defSchema =
        HasOptionKey(text, "DefSch~") ? GetOptionText(text, "DefSch~", "") : DerivedDefaultSchema(connection);

    // The range may not end before it starts. With a start of 5000 and no end entry, the end rises
    // from -1 to 5000. With an end of 6000 and no start, the start stays -1.
    if (attributes.loadPortEnd < attributes.loadPortStart) {
        attributes.loadPortEnd = attributes.loadPortStart;
    }
    // Other connection types skip this step, and scriptShell then keeps whatever value the
    // structure held before the call.
    if (connection.connectType == ConnUnix || connection.connectType == ConnHadoop) {
        attributes.scriptShell = GetOptionText(text, "ScriptShell~", DefaultScriptShell(connection.name));
    }
    attributes.tptHadoopHost = GetOptionText(text, "TPTHadoopHost~", "");
    attributes.tptOdbcSource = GetOptionText(text, "TptODBCSource~", "");
    attributes.tptLoadScriptArch = ArchitectureOption(text, kTptLoadScriptArchKey);
    attributes.msasDbClientVersion = GetOptionText(text, "MsasDbClientVersion~", "");
    // The stored flag has the opposite sense of the member: a text without the entry means that
    // indexes are created.
    attributes.createIndexes = !HasOptionFlag(text, DoNotCreateIndexesKey);
    attributes.createProcsInTableTgt = HasOptionFlag(text, CreateProcsInTableTgtKey);
}

// Throws std::out_of_range "Invalid architecture enum" for an architecture other
// than 0 or 1; the parser never stores one.
void CVxlMetaCom::FormatConnectionAttributes(structVxlConnectionAttributes& attributes) {
    // The text is rebuilt from the members alone, so an entry that has no member here is lost when
    // the attributes are written back.
    CString& text = attributes.text;
    text.Empty();
    // The same correction as in the parser, repeated because callers can change the ports in
    // between. It alters the caller's structure as well as the text.
    if (attributes.loadPortEnd < attributes.loadPortStart) {
        attributes.loadPortEnd = attributes.loadPortStart;
    }

    AppendOptionFlag(text, "DataWarehouse", attributes.dataWarehouse);
    // The arguments after the value are the width of the length field, the length limit and
    // whether an empty value is still written. A width of 4 has room for lengths up to
    // kLongTextLimit, which a width of 3 would not.
    AppendOptionText(text, "Notes~", attributes.notes, 4, kLongTextLimit, false);
    AppendOptionText(text, "DefLoad~", attributes.defLoad, 4, kLongTextLimit, false);
    AppendOptionText(text, "DefLoadScriptCon~", attributes.defLoadScriptCon, 4, kLongTextLimit, false);
    AppendOptionText(text, "DefUpdateScriptCon~", attributes.defUpdateScriptCon, 4, kLongTextLimit, false);
    AppendOptionText(text, "DefPreLoadAct~", attributes.defPreLoadAct, 4, kLongTextLimit, false);
    AppendOptionText(text, "DisplayDataSQL~", attributes.displayDataSql, 4, kLongTextLimit, false);
    AppendOptionText(text, "RowCountSQL~", attributes.rowCountSql, 4, kLongTextLimit, false);
    AppendOptionText(text, "RowCountSQLBulk~", attributes.rowCountSqlBulk, 4, kLongTextLimit, false);
    AppendOptionText(text, "DropTableSQL~", attributes.dropTableSql, 4, kLongTextLimit, false);
    AppendOptionText(text, "DropViewSQL~", attributes.dropViewSql, 4, kLongTextLimit, false);
    AppendOptionText(text, "TruncateSQL~", attributes.truncateSql, 4, kLongTextLimit, false);
    AppendOptionText(text, "FuncSet~", attributes.funcSet, 4, kLongTextLimit, false);
    // From here on the entries pass 0 in place of the long-text limit.
    AppendOptionText(text, "DBServer~", attributes.dbServer, 4, 0, false);
    AppendOptionText(text, "DBPort~", attributes.dbPort, 4, 0, false);
    AppendOptionText(text, "LoadHosts~", attributes.loadHosts, 4, 0, false);
    // The test is for zero or more, so port 0 is written and the unset value -1 is not.
    if (attributes.loadPortStart >= 0) {
        AppendOptionInt(text, "LoadPortStart~", attributes.loadPortStart);
    }
    if (attributes.loadPortEnd >= 0) {
        AppendOptionInt(text, "LoadPortEnd~", attributes.loadPortEnd);
    }
    // The architecture conversion can throw here. By then the old text has been emptied, and it
    // holds just the entries appended above.
    AppendOptionText(text, kOdbcDsnArchKey, Orlevant::OdbcArchitectureToUtf8(attributes.odbcDsnArch), 0, 0, true);
    AppendOptionText(text, "SSISStageDB~", attributes.ssisStageDb, 2, 0, false);
    AppendOptionFlag(text, "SSISUSECOLNAME=TRUE", attributes.ssisUseColName);
    // Kept when empty so that the next read takes the empty schema instead of deriving one.
    AppendOptionText(text, "DefSch~", attributes.defSchema, 3, 0, true);
    AppendOptionText(text, "ScriptShell~", attributes.scriptShell, 0, 0, false);
    AppendOptionText(text, "TPTHadoopHost~", attributes.tptHadoopHost, 0, 0, false);
    AppendOptionText(text, "TptODBCSource~", attributes.tptOdbcSource, 0, 0, false);
    // The second conversion that can throw, with the same effect on the text as the first one.
    AppendOptionText(text, kTptLoadScriptArchKey, Orlevant::OdbcArchitectureToUtf8(attributes.tptLoadScriptArch),
                     0, 0, true);
    AppendOptionText(text, "MsasDbClientVersion~", attributes.msasDbClientVersion, 0, 0, false);
    // Negated to match the parser: the entry appears when indexes are not to be created, and its
    // absence reads back as true.
    AppendOptionFlag(text, DoNotCreateIndexesKey, !attributes.createIndexes);
    AppendOptionFlag(text, CreateProcsInTableTgtKey, attributes.createProcsInTableTgt);
}
