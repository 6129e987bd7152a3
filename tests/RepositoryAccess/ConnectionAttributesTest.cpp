// Connection attribute strings: defaults, derived values, the written form and round trips.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/ConnectionTypes.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

using Orlevant::OdbcArchitecture;

// The repository's own type, data source and database, restored after each test.
class ConnectionAttributesTest : public ::testing::Test {
protected:
    // These globals decide which default schema and shell the parser derives, so they get fixed
    // values here. They are shared by the whole process, which is why the old ones are saved
    // first.
    void SetUp() override {
        savedType_ = MetaDatabaseType;
        savedDsn_ = MetaDsn;
        savedDatabase_ = MetaDatabase;
        MetaDatabaseType = DbSqlServer;
        MetaDsn = "RepoDsn";
        MetaDatabase = "repo_db";
    }
    // GoogleTest also calls this after a failed assertion, so later tests find the globals as they
    // were.
    void TearDown() override {
        MetaDatabaseType = savedType_;
        MetaDsn = savedDsn_;
        MetaDatabase = savedDatabase_;
    }

    // Parses an attribute text as part of a connection, because the derived values depend on the
    // connection's type, database type, name, data source and user. The defaults describe an ODBC
    // connection to SQL Server, for which neither schema nor shell is derived.
    structVxlConnection Parsed(const CString& text, int connectType = ConnOdbc, int dbType = DbSqlServer,
                               const CString& name = "conn", const CString& odbcSource = "SourceDsn") {
        structVxlConnection connection;
        connection.connectType = connectType;
        connection.dbType = dbType;
        connection.name = name;
        connection.odbcSource = odbcSource;
        // This user shows up as the default schema wherever the parser falls back to the connect
        // user.
        connection.credentials.connectUser = "loader";
        connection.attributes.text = text;
        // A marker rather than a real shell: if it is still there after parsing, the parser
        // neither read nor derived one.
        connection.attributes.scriptShell = "unchanged";
        meta.ParseConnectionAttributes(connection);
        return connection;
    }

    CVxlMetaCom meta;

private:
    int savedType_ = 0;
    CString savedDsn_;
    CString savedDatabase_;
};

::testing::AssertionResult SameAttributes(const structVxlConnectionAttributes& a,
                                          const structVxlConnectionAttributes& e) {
    // As with the connect strings, all differing members are collected into one message. The
    // attribute text itself is not compared, only what was read from it.
    auto failure = ::testing::AssertionFailure();
    bool same = true;
    const auto text = [&](const char* member, const CString& actual, const CString& expected) {
        if (actual != expected) {
            same = false;
            failure << member << " is \"" << actual.GetString() << "\", expected \"" << expected.GetString() << "\"; ";
        }
    };
    // The wide parameter type lets flags, ports and architectures share one comparison.
    const auto number = [&](const char* member, long long actual, long long expected) {
        if (actual != expected) {
            same = false;
            failure << member << " is " << actual << ", expected " << expected << "; ";
        }
    };
    // Members are listed by hand. One that is added to the structure but not here would go
    // unnoticed by the round trip test.
    number("dataWarehouse", a.dataWarehouse, e.dataWarehouse);
    text("notes", a.notes, e.notes);
    text("defLoad", a.defLoad, e.defLoad);
    text("defLoadScriptCon", a.defLoadScriptCon, e.defLoadScriptCon);
    text("defUpdateScriptCon", a.defUpdateScriptCon, e.defUpdateScriptCon);
    text("defPreLoadAct", a.defPreLoadAct, e.defPreLoadAct);
    text("displayDataSql", a.displayDataSql, e.displayDataSql);
    text("rowCountSql", a.rowCountSql, e.rowCountSql);
    text("rowCountSqlBulk", a.rowCountSqlBulk, e.rowCountSqlBulk);
    text("dropTableSql", a.dropTableSql, e.dropTableSql);
    text("dropViewSql", a.dropViewSql, e.dropViewSql);
    text("truncateSql", a.truncateSql, e.truncateSql);
    text("dbServer", a.dbServer, e.dbServer);
    text("dbPort", a.dbPort, e.dbPort);
    text("funcSet", a.funcSet, e.funcSet);
    text("loadHosts", a.loadHosts, e.loadHosts);
    number("loadPortStart", a.loadPortStart, e.loadPortStart);
    number("loadPortEnd", a.loadPortEnd, e.loadPortEnd);
    text("defSchema", a.defSchema, e.defSchema);
    text("ssisStageDb", a.ssisStageDb, e.ssisStageDb);
    number("ssisUseColName", a.ssisUseColName, e.ssisUseColName);
    text("scriptShell", a.scriptShell, e.scriptShell);
    text("tptHadoopHost", a.tptHadoopHost, e.tptHadoopHost);
    text("tptOdbcSource", a.tptOdbcSource, e.tptOdbcSource);
    text("msasDbClientVersion", a.msasDbClientVersion, e.msasDbClientVersion);
    number("createIndexes", a.createIndexes, e.createIndexes);
    number("createProcsInTableTgt", a.createProcsInTableTgt, e.createProcsInTableTgt);
    number("odbcDsnArch", static_cast<int>(a.odbcDsnArch), static_cast<int>(e.odbcDsnArch));
    number("tptLoadScriptArch", static_cast<int>(a.tptLoadScriptArch), static_cast<int>(e.tptLoadScriptArch));
    return same ? ::testing::AssertionSuccess() : failure;
}

}  // namespace

TEST_F(ConnectionAttributesTest, EmptyTextGivesTheDefaults) {
    structVxlConnectionAttributes expected;
    // Ports that the text does not mention are read as -1, which keeps them apart from the valid
    // port 0.
    expected.loadPortStart = -1;
    expected.loadPortEnd = -1;
    // An ODBC connection gets no derived shell, so the marker set in Parsed must remain.
    expected.scriptShell = "unchanged";
    EXPECT_TRUE(SameAttributes(Parsed("").attributes, expected));
}

// Without stored entries, Oracle takes the connect user as schema. Teradata and DB2 take the
// repository's database when the connection uses the repository's data source, and the connect
// user otherwise. Only UNIX and Hadoop connections get a shell, chosen by repository type and, for
// DB2 and SQL Server, by a word in the connection name whatever its letter case.
TEST_F(ConnectionAttributesTest, DerivesDefaultSchemaAndShell) {
    struct Case {
        const char* name;
        int repositoryType;
        int connectType;
        int dbType;
        CString connectionName;
        CString odbcSource;
        CString defSchema;
        CString scriptShell;
    };
    const Case cases[] = {
        {"Oracle: the connect user", DbSqlServer, ConnDatabase, DbOracle, "ora", "RepoDsn", "loader", "unchanged"},
        {"Teradata on the repository's source", DbSqlServer, ConnOdbc, DbTeradata, "td", "RepoDsn", "repo_db",
         "unchanged"},
        {"Teradata elsewhere", DbSqlServer, ConnOdbc, DbTeradata, "td", "OtherDsn", "loader", "unchanged"},
        {"DB2: the source compares case-sensitively", DbSqlServer, ConnOdbc, DbDb2, "db2", "repodsn", "loader",
         "unchanged"},
        {"SQL Server: none", DbSqlServer, ConnOdbc, DbSqlServer, "ss", "RepoDsn", "", "unchanged"},
        {"DB2 repository, LINUX in the name", DbDb2, ConnUnix, DbOther, "my Linux box", "", "", "/bin/sh"},
        {"DB2 repository, other name", DbDb2, ConnUnix, DbOther, "unix box", "", "", "/bin/ksh"},
        {"Oracle repository, Hadoop", DbOracle, ConnHadoop, DbHive, "cluster", "", "", "/bin/ksh"},
        {"SQL Server repository, UNIX in the name", DbSqlServer, ConnUnix, DbOther, "old Unix", "", "", "/bin/ksh"},
        {"SQL Server repository, other name", DbSqlServer, ConnHadoop, DbHive, "linux", "", "", "/bin/sh"},
    };
    for (const Case& c : cases) {
        // The repository type is changed for each case; TearDown puts the original back.
        MetaDatabaseType = c.repositoryType;
        const structVxlConnection connection = Parsed("", c.connectType, c.dbType, c.connectionName, c.odbcSource);
        EXPECT_EQ(connection.attributes.defSchema, c.defSchema) << c.name;
        EXPECT_EQ(connection.attributes.scriptShell, c.scriptShell) << c.name;
    }
    // Stored values win over derived ones, an empty stored schema included.
    const structVxlConnection stored =
        Parsed("DefSch~=000;;ScriptShell~=9;/bin/bash;", ConnUnix, DbOracle, "unix", "RepoDsn");
    // The entry is present with length 000, and its presence is what counts. Without it this
    // Oracle connection would get "loader".
    EXPECT_EQ(stored.attributes.defSchema, "");
    // The last case left the repository type at SQL Server, so the name "unix" would otherwise
    // lead to /bin/ksh.
    EXPECT_EQ(stored.attributes.scriptShell, "/bin/bash");
}

// These texts are incomplete or odd but are still read without an error, each falling back to a
// usable value.
TEST_F(ConnectionAttributesTest, ReadsEntries) {
    struct Case {
        const char* name;
        CString text;
        int loadPortStart;
        int loadPortEnd;
        OdbcArchitecture odbcDsnArch;
        CString dbServer;
    };
    const Case cases[] = {
        {"end port below start", "LoadPortStart~=5000;LoadPortEnd~=4000;", 5000, 5000, OdbcArchitecture::Bits32, ""},
        {"64-bit source", "OdbcDsnArch~=2;64;", -1, -1, OdbcArchitecture::Bits64, ""},
        {"unknown architecture", "OdbcDsnArch~=2;86;", -1, -1, OdbcArchitecture::Bits32, ""},
        {"architecture that is not UTF-8", "OdbcDsnArch~=2;\xFF\xFE;", -1, -1, OdbcArchitecture::Bits32, ""},
        {"a key inside an earlier value is found first",
         "Notes~=0020;DBServer~=0004;evil;DBServer~=0004;real;", -1, -1, OdbcArchitecture::Bits32, "evil"},
    };
    for (const Case& c : cases) {
        const structVxlConnectionAttributes attributes = Parsed(c.text).attributes;
        EXPECT_EQ(attributes.loadPortStart, c.loadPortStart) << c.name;
        // An end port below the start port is raised to it, so 5000 and 4000 are read as 5000 and
        // 5000.
        EXPECT_EQ(attributes.loadPortEnd, c.loadPortEnd) << c.name;
        // Only "64" selects the 64-bit architecture in these cases; "86" and bytes that are no
        // valid UTF-8 fall back to 32 bits.
        EXPECT_EQ(attributes.odbcDsnArch, c.odbcDsnArch) << c.name;
        // In the last case the 20 characters of the notes are a complete DBServer entry. The key
        // is searched in the whole text and not entry by entry, so the first match gives "evil".
        EXPECT_EQ(attributes.dbServer, c.dbServer) << c.name;
    }
}

TEST_F(ConnectionAttributesTest, WritesEntriesInTheirOrder) {
    structVxlConnectionAttributes attributes = Parsed("").attributes;
    // Parsed left its marker here, which would otherwise be written as a ScriptShell entry.
    attributes.scriptShell.Empty();
    meta.FormatConnectionAttributes(attributes);
    // Both architectures and the schema are written even when they hold defaults. The empty schema
    // needs its entry, as the parser would derive one if it were absent. The ports are -1 and
    // leave none.
    EXPECT_EQ(attributes.text, "OdbcDsnArch~=2;32;DefSch~=000;;TptLoadScriptArch~=2;32;");

    attributes.dataWarehouse = true;
    attributes.notes = "FULLLOG";
    attributes.dbServer = "srv";
    attributes.funcSet = "f";
    attributes.loadPortStart = 7000;
    // The end port is below the start port on purpose; it is written as 7000, the same correction
    // that reading makes.
    attributes.loadPortEnd = 10;
    attributes.ssisStageDb = "stage";
    attributes.defSchema = "dbo";
    attributes.scriptShell = "/bin/sh";
    attributes.tptLoadScriptArch = OdbcArchitecture::Bits64;
    // Creating indexes is the default and writes nothing, so only switching it off leaves a mark
    // in the text.
    attributes.createIndexes = false;
    attributes.createProcsInTableTgt = true;
    meta.FormatConnectionAttributes(attributes);
    // The order is fixed, and so is the number of digits in each length: four for Notes, three for
    // DefSch, two for SSISStageDB and one for ScriptShell. Ports have no length; the number after
    // the key is the value.
    EXPECT_EQ(attributes.text,
              "DataWarehouse;Notes~=0007;FULLLOG;FuncSet~=0001;f;DBServer~=0003;srv;LoadPortStart~=7000;"
              "LoadPortEnd~=7000;OdbcDsnArch~=2;32;SSISStageDB~=05;stage;DefSch~=003;dbo;ScriptShell~=7;/bin/sh;"
              "TptLoadScriptArch~=2;64;DoNotCreateIndexes;CreateProcsInTableTgt;");
}

TEST_F(ConnectionAttributesTest, RoundTrips) {
    structVxlConnectionAttributes written;
    written.dataWarehouse = true;
    // Semicolons and equals signs in the notes are kept because the reader goes by the stored
    // length.
    written.notes = "notes; with = signs";
    written.defLoad = "load";
    written.defLoadScriptCon = "load con";
    written.defUpdateScriptCon = "update con";
    written.defPreLoadAct = "TRUNCATE";
    written.displayDataSql = "SELECT * FROM $OBJECT$";
    written.rowCountSql = "SELECT COUNT(*) FROM $OBJECT$";
    written.rowCountSqlBulk = "bulk";
    written.dropTableSql = "DROP TABLE $OBJECT$";
    written.dropViewSql = "DROP VIEW $OBJECT$";
    written.truncateSql = "TRUNCATE TABLE $OBJECT$";
    written.dbServer = "db.example";
    written.dbPort = "1433";
    written.funcSet = "funcs";
    written.loadHosts = "h1,h2";
    // Port 0 must be written like any other; only a negative one means unset.
    written.loadPortStart = 0;
    written.loadPortEnd = 65535;
    written.defSchema = "dw";
    written.ssisStageDb = "stage";
    written.ssisUseColName = true;
    written.scriptShell = "/bin/bash";
    written.tptHadoopHost = "hadoop";
    written.tptOdbcSource = "tpt";
    written.msasDbClientVersion = "15";
    written.createIndexes = false;
    written.createProcsInTableTgt = true;
    written.odbcDsnArch = OdbcArchitecture::Bits64;
    written.tptLoadScriptArch = OdbcArchitecture::Bits64;

    // Formatting works on a copy, because it takes its argument by reference and stores the text
    // there, while written stays as the expectation.
    structVxlConnectionAttributes formatted = written;
    meta.FormatConnectionAttributes(formatted);
    // A UNIX connection to Oracle is chosen because both schema and shell would be derived for it.
    // Getting "dw" and "/bin/bash" back proves that the stored entries were used.
    const structVxlConnection read = Parsed(formatted.text, ConnUnix, DbOracle);
    EXPECT_TRUE(SameAttributes(read.attributes, written)) << formatted.text.GetString();

    // Unset ports stay unset, and an empty default schema stays empty.
    structVxlConnectionAttributes unset = Parsed("", ConnOdbc, DbOracle).attributes;
    // Parsing the empty text had derived "loader" for Oracle. Clearing it makes the writer store
    // an empty schema, which must not turn into "loader" again on reading.
    unset.defSchema.Empty();
    meta.FormatConnectionAttributes(unset);
    const structVxlConnection again = Parsed(unset.text, ConnOdbc, DbOracle);
    EXPECT_EQ(again.attributes.loadPortStart, -1);
    EXPECT_EQ(again.attributes.loadPortEnd, -1);
    EXPECT_EQ(again.attributes.defSchema, "");
}

TEST_F(ConnectionAttributesTest, LongTextsAreCutAndBadArchitecturesRefused) {
    structVxlConnectionAttributes attributes;
    // Notes come back with 3970 of their 5000 characters, while the load hosts of the same length
    // come back whole, so the limit belongs to the notes and not to every text.
    attributes.notes = CString('n', 5000);
    attributes.loadHosts = CString('h', 5000);
    meta.FormatConnectionAttributes(attributes);
    const structVxlConnectionAttributes read = Parsed(attributes.text).attributes;
    EXPECT_EQ(read.notes, CString('n', 3970));
    EXPECT_EQ(read.loadHosts, CString('h', 5000));

    // The value 2 is neither of the two architectures. Writing throws instead of storing it,
    // whereas reading an unknown architecture quietly gives 32 bits.
    attributes.odbcDsnArch = static_cast<OdbcArchitecture>(2);
    EXPECT_THROW(meta.FormatConnectionAttributes(attributes), std::out_of_range);
}
