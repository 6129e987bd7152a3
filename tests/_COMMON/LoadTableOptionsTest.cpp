// Load-table options: load types, parsing and composing the option text, refusing what does not fit.
#include "_COMMON/LoadTableOptions.h"

#include <gtest/gtest.h>

#include <functional>

#include "CommonNonMfcLib/DatabaseType.h"
#include "_COMMON/OptionTextWriter.h"

namespace {

structVxlLoadTable TableFor(int targetDbType, int loadType, const CString& optionText = "") {
    structVxlLoadTable table;
    table.targetDbType = targetDbType;
    table.loadType = loadType;
    table.optionText = optionText;
    return table;
}

structVxlLoadTable Parsed(int targetDbType, int loadType, const CString& optionText) {
    structVxlLoadTable table = TableFor(targetDbType, loadType, optionText);
    ParseLoadOptions(table);
    return table;
}

CString Composed(const structVxlLoadTable& table) {
    CString text;
    CString failure;
    EXPECT_TRUE(ComposeLoadOptions(table, text, failure)) << failure.GetString();
    return text;
}

// Parsing a composed text and composing it again gives the same text.
::testing::AssertionResult ReadsBackTheSame(const structVxlLoadTable& table) {
    const CString first = Composed(table);
    structVxlLoadTable reread = TableFor(table.targetDbType, table.loadType, first);
    reread.splitByEnabled = table.splitByEnabled;
    ParseLoadOptions(reread);
    const CString second = Composed(reread);
    if (first == second) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "\n first: " << first.GetString() << "\nsecond: " << second.GetString();
}

TEST(LoadTableOptionsTest, LoadTypeNames) {
    const struct {
        int loadType;
        const char* name;
    } cases[] = {
        {0, "Externally loaded"}, {1, "Database link load"},        {2, "ODBC load"},       {3, "Native ODBC"},
        {4, "Integration Services load"}, {5, "TPT load"},          {6, "TPT Script load"}, {7, "File load"},
        {10, "File load"},        {8, "Script based load"},         {11, "Script based load"},
        {15, "Script based load"}, {9, "XML file load"},            {12, "Native SSH"},     {14, "Apache Sqoop load"},
        {13, "Unknown Load Type"}, {16, "Unknown Load Type"},       {-1, "Unknown Load Type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadTypeName(c.loadType), c.name) << c.loadType;
    }
    EXPECT_EQ(TptResetName("stage_x"), "vxl_tpt_reset_stage_x");
}

TEST(LoadTableOptionsTest, LoadTypesFromStoredLetterAndConnection) {
    const struct {
        const char* loadCode;
        const char* connectionCode;
        bool tptScript;
        int loadType;
    } cases[] = {
        {"A", "", false, 14},  {"D", "D", false, 1}, {"E", "", false, 0},   {"F", "W", false, 7},
        {"F", "U", false, 10}, {"F", "", false, 10}, {"I", "O", false, 4},  {"N", "H", false, 12},
        {"N", "U", false, 12}, {"N", "O", false, 3}, {"O", "O", false, 2},  {"S", "O", false, 15},
        {"S", "D", false, 15}, {"S", "Z", false, 15}, {"S", "W", false, 8}, {"S", "U", false, 11},
        {"T", "", true, 6},    {"T", "", false, 5},  {"X", "", false, 9},   {"Z", "W", false, -1},
        {"s", "W", false, -1}, {"", "", false, -1},  {"Script", "Windows", false, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadTypeFromCodes(c.loadCode, c.connectionCode, c.tptScript), c.loadType)
            << c.loadCode << "/" << c.connectionCode << "/" << c.tptScript;
    }
}

TEST(LoadTableOptionsTest, AnEmptyTextLeavesTheDefaults) {
    structVxlLoadTable table = TableFor(DbSqlServer, 3);
    table.recordDelimiter = "left over";
    table.maxErrors = 12;
    table.instRead = 7;
    table.ssis.commitSize = "5";
    ParseLoadOptions(table);
    EXPECT_EQ(table.recordDelimiter, "");
    EXPECT_EQ(table.maxErrors, 0);
    EXPECT_EQ(table.instRead, 1);
    EXPECT_EQ(table.enclosedBy, "\"");
    EXPECT_EQ(table.optionsDelimiter, ",");
    EXPECT_EQ(table.loggingMode, "Recoverable Load");
    EXPECT_EQ(table.paramWrite, 1);
    EXPECT_EQ(table.checkExists, 1);
    EXPECT_EQ(table.ssis.commitSize, "2147483647");
    EXPECT_EQ(table.ssis.sourceCase, SsisCaseNone);
    EXPECT_EQ(table.ssis.targetCase, SsisCaseUnchanged);
    EXPECT_EQ(table.fieldDelimiter, "|");
    EXPECT_EQ(table.loadUtility, "BULK INSERT");
}

TEST(LoadTableOptionsTest, NativeLoadsPickTheirUtilityByTarget) {
    const struct {
        int targetDbType;
        const char* options;
        const char* utility;
    } cases[] = {
        {DbTeradata, "ROUTINE=0006;MultiL;", "MultiL"},
        {DbTeradata, "", "FastLoad"},
        {DbOracle, "ROUTINE=0006;MultiL;", "SQL*Loader"},
        {DbSqlServer, "", "BULK INSERT"},
        {DbDb2, "", "Load"},
        {DbNetezza, "", "Remote Load"},
        {DbGreenplum, "", "Remote Load"},
        {DbParAccel, "", "Remote Load"},
        {DbHive, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parsed(c.targetDbType, 3, c.options).loadUtility, c.utility) << c.targetDbType << " " << c.options;
    }
    structVxlLoadTable withDelimiter = TableFor(DbOracle, 3);
    withDelimiter.fieldDelimiter = ",";
    ParseLoadOptions(withDelimiter);
    EXPECT_EQ(withDelimiter.fieldDelimiter, ",");
    EXPECT_EQ(Parsed(DbOracle, 7, "ROUTINE=0006;MultiL;").loadUtility, "");
    EXPECT_EQ(Parsed(DbTeradata, 3, "LD_MAXERRORS=5;").maxErrors, 0);  // read on SQL Server only
    EXPECT_EQ(Parsed(DbSqlServer, 3, "LD_MAXERRORS=5;").maxErrors, 5);
}

TEST(LoadTableOptionsTest, EntriesThatEmptyTheirDefault) {
    const struct {
        const char* name;
        const char* options;
        std::function<CString(const structVxlLoadTable&)> member;
        const char* value;
    } cases[] = {
        {"enclosed without the key", "REC_DELIM=0001;|;", [](auto& t) { return t.enclosedBy; }, "\""},
        {"enclosed of length 0", "ENCLOSED=0000;;", [](auto& t) { return t.enclosedBy; }, ""},
        {"enclosed by a quote", "ENCLOSED=0001;';", [](auto& t) { return t.enclosedBy; }, "'"},
        {"enclosed of negative length", "ENCLOSED=-001;x;", [](auto& t) { return t.enclosedBy; }, ""},
        {"delimiter of length 0", "OPTIONS_DELIM=00;;", [](auto& t) { return t.optionsDelimiter; }, ""},
        {"delimiter of length 1", "OPTIONS_DELIM=01;|;", [](auto& t) { return t.optionsDelimiter; }, "|"},
        {"escape", "ESCAPE=01;\\;", [](auto& t) { return t.escape; }, "\\"},
        {"null as", "NULLAS=04;NULL;", [](auto& t) { return t.nullAs; }, "NULL"},
        {"minimal logging", "MINIMAL_LOGGING;", [](auto& t) { return t.loggingMode; }, "Minimal Logging"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.member(Parsed(DbDb2, 7, c.options)), c.value) << c.name;
    }
}

TEST(LoadTableOptionsTest, NumbersAndFlags) {
    const struct {
        const char* name;
        const char* options;
        std::function<int(const structVxlLoadTable&)> member;
        int value;
    } cases[] = {
        {"one instance keeps the default", "INST_READ=0001;", [](auto& t) { return t.instRead; }, 1},
        {"four read instances", "INST_READ=0004;", [](auto& t) { return t.instRead; }, 4},
        {"zero write instances keep the default", "INST_WRITE=0000;", [](auto& t) { return t.instWrite; }, 1},
        {"encoding type", "ENCTYPE=3;", [](auto& t) { return t.encType; }, 3},
        {"utf8 without mark", "UTF8_NOBOM;", [](auto& t) { return t.unicode; }, 1},
        {"utf8", "UTF8;", [](auto& t) { return t.unicode; }, 1},
        {"no unicode", "REC_DELIM=0001;|;", [](auto& t) { return t.unicode; }, 0},
        {"no parameter file", "NOPARAMWRITE;", [](auto& t) { return t.paramWrite; }, 0},
        {"no existence check", "NO_CHECK_EXISTS;", [](auto& t) { return t.checkExists; }, 0},
        {"audit action", "AUDIT_ACTION;", [](auto& t) { return t.auditAction; }, 1},
        {"qra file local", "QRAFILELOCAL;", [](auto& t) { return t.qraFileLocal; }, 1},
        {"pdw stage", "PDWUSESTAGE=TRUE;", [](auto& t) { return t.pdwUseStage; }, 1},
        {"pdw stage off", "PDWUSESTAGE=FALSE;", [](auto& t) { return t.pdwUseStage; }, 0},
        {"pdw multi-transaction", "PDWUSEMULTITRANSMODE=TR;", [](auto& t) { return t.pdwUseMultiTransMode; }, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.member(Parsed(DbTeradata, 7, c.options)), c.value) << c.name;
    }
}

TEST(LoadTableOptionsTest, MalformedLengthsReadAsAbsent) {
    const struct {
        const char* name;
        const char* options;
        std::function<CString(const structVxlLoadTable&)> member;
        const char* value;
    } cases[] = {
        {"longer than the text", "REC_DELIM=0009;ab;", [](auto& t) { return t.recordDelimiter; }, ""},
        {"negative", "MEM_SIZE=-1;ab;", [](auto& t) { return t.memSize; }, ""},
        {"overflowing", "MODIFIER=99999999999999999999;ab;", [](auto& t) { return t.modifier; }, ""},
        {"no number", "TBOPT=abc;ab;", [](auto& t) { return t.tbOpt; }, ""},
        {"no closing", "LJNAME=02", [](auto& t) { return t.ljName; }, ""},
        {"commit keeps its default", "SSISCOMMIT=-004;1000;", [](auto& t) { return t.ssis.commitSize; },
         "2147483647"},
        {"another width still reads", "MEM_SIZE=0003;abc;", [](auto& t) { return t.memSize; }, "abc"},
        {"a value holding a separator", "MODIFIER=0005;a;b;c;", [](auto& t) { return t.modifier; }, "a;b;c"},
        {"truncate option", "TruncOption~=004;DROP;", [](auto& t) { return t.truncateOption; }, "DROP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.member(Parsed(DbOracle, 7, c.options)), c.value) << c.name;
    }
    EXPECT_EQ(GetTruncateOption("TruncOption~=000;;"), "");
    EXPECT_EQ(GetTruncateOption("TruncOption~=9;x;"), "");
}

TEST(LoadTableOptionsTest, KeysSpelledInsideValuesAreNotEntries) {
    const structVxlLoadTable charset = Parsed(DbOracle, 7, "CHARSET=0004;UTF8;");
    EXPECT_EQ(charset.charset, "UTF8");
    EXPECT_EQ(charset.unicode, 0);
    const structVxlLoadTable modifier =
        Parsed(DbOracle, 7, "MODIFIER=0026;ROUTINE=0003;abc;DISTINCT;;ROUTINE=0002;ok;");
    EXPECT_EQ(modifier.modifier, "ROUTINE=0003;abc;DISTINCT;");
    EXPECT_EQ(modifier.routine, "ok");
    EXPECT_EQ(modifier.distinct, 0);
    const structVxlLoadTable escape = Parsed(DbOracle, 7, "ESCAPE=02;;;NO_CHECK_EXISTS;");
    EXPECT_EQ(escape.escape, ";;");
    EXPECT_EQ(escape.checkExists, 0);
    structVxlSsisOptions ssis;
    ParseSsisOptions("SSISMODE=19;SSISTABLELOCK=FALSE;;", ssis);
    EXPECT_EQ(ssis.tableLock, 1);
    EXPECT_EQ(GetTruncateOption("MODIFIER=0019;TruncOption~=001;x;;"), "");
}

TEST(LoadTableOptionsTest, ComposedTextsForEachLoadRoute) {
    structVxlLoadTable oracleFile = TableFor(DbOracle, 7);
    oracleFile.charset = " UTF8 ";
    oracleFile.truncateOption = "T1";
    structVxlLoadTable teradataFile = TableFor(DbTeradata, 10);
    teradataFile.loadNewest = 1;
    teradataFile.auditAction = 1;
    teradataFile.maxSessions = "8";
    teradataFile.unicode = 1;
    structVxlLoadTable sqlServerNative = TableFor(DbSqlServer, 3);
    sqlServerNative.loadUtility = "BULK INSERT";
    sqlServerNative.maxErrors = 10;
    sqlServerNative.paramWrite = 0;
    structVxlLoadTable db2Minimal = TableFor(DbDb2, 2);
    db2Minimal.loggingMode = "Minimal Logging";
    db2Minimal.loadOption = "REPLACE";
    db2Minimal.checkExists = 0;
    db2Minimal.unicode = 1;
    structVxlLoadTable teradataTpt = TableFor(DbTeradata, 5);
    teradataTpt.failIncompleteLoad = 1;
    teradataTpt.tptMode = "LOAD";
    teradataTpt.tptCharset = "ASCII";
    teradataTpt.minSessions = "1";
    structVxlLoadTable pdwFile = TableFor(DbPdw, 7);
    pdwFile.charset = "UTF8";
    pdwFile.pdwLoadMode = "Append";
    const structVxlLoadTable pdwSsis = TableFor(DbPdw, 4);
    const struct {
        const char* name;
        const structVxlLoadTable& table;
        const char* text;
    } cases[] = {
        {"oracle file load", oracleFile,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;CHARSET=0004;UTF8;INSERT_HINT=0000;;TruncOption~=002;T1;"},
        {"teradata file load", teradataFile,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;INSERT_HINT=0000;;LOAD_NEWEST;AUDIT_ACTION;MAXSESSION=0001;8;UTF8;"},
        {"sql server native load", sqlServerNative,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;ROUTINE=0011;BULK INSERT;INSERT_HINT=0000;;LD_MAXERRORS=10;NOPARAMWRITE;"},
        {"db2 odbc load", db2Minimal,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;INSERT_HINT=0000;;MINIMAL_LOGGING;LOAD_OPTION=0007;REPLACE;"
         "NO_CHECK_EXISTS;UNICODE;"},
        {"teradata tpt load", teradataTpt,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;INSERT_HINT=0000;;FAIL_INCOMPLETE_LOAD;TPTMODE=0004;LOAD;"
         "CHARSET=0005;ASCII;MINSESSION=0001;1;"},
        {"pdw file load", pdwFile,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;CHARSET=0004;UTF8;INSERT_HINT=0000;;PDWLOADMODE=06;Append;"},
        {"pdw integration services load", pdwSsis,
         "REC_DELIM=0000;;ENCLOSED=0001;\";ENCTYPE=0;ESCAPE=00;;NULLAS=00;;MODIFIER=0000;;OPTIONS=0000;;"
         "OPTIONS_DELIM=01;,;FILEFMT=000;;INSERT_HINT=0000;;SSISFASTLOAD=TRUE;SSISTABLELOCK=TRUE;SSISCOUNT=TRUE;"
         "SRCCASE=NONE;SSISCOMMIT=0010;2147483647;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Composed(c.table), c.text) << c.name;
        EXPECT_TRUE(ReadsBackTheSame(c.table)) << c.name;
    }
}

TEST(LoadTableOptionsTest, EveryRouteReadsBackWhatItWrote) {
    for (const int db : {DbSqlServer, DbDb2, DbTeradata, DbOracle, DbNetezza, DbGreenplum, DbHive, DbParAccel, DbPdw}) {
        for (const int loadType : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}) {
            structVxlLoadTable table = TableFor(db, loadType);
            table.recordDelimiter = "\\n";
            table.enclosedBy = "'";
            table.encType = 2;
            table.escape = "\\";
            table.nullAs = "";
            table.nullAsNs = "NULL";
            table.modifier = "mod;ifier";
            table.fileOptions = "a,b";
            table.optionsDelimiter = "";
            table.fileFormat = "csv";
            table.charset = "LATIN1";
            table.tptCharset = "LATIN1";
            table.routine = "MultiLoad";
            table.compressOnRename = table.distinct = table.loadNewest = table.logDetail = table.fileLoop = 1;
            table.dssLoadFile = table.headTailValidate = table.failIncompleteLoad = table.auditAction = 1;
            table.insertHint = "APPEND";
            table.loggingMode = "Minimal Logging";
            table.loadOption = "INSERT";
            table.nativeOption = "-x";
            table.unicode = 1;
            table.paramWrite = 0;
            table.checkExists = 0;
            table.tptMode = "LOAD";
            table.tptLoadAttributes = "a=1";
            table.tptOdbcAttributes = "b=2";
            table.minSessions = "2";
            table.maxSessions = "9";
            table.maxErrors = 4;
            table.instRead = 3;
            table.instWrite = 9999;
            table.memSize = "64M";
            table.ljName = "lj";
            table.tbOpt = "tb";
            table.tlOpt = "tl";
            table.truncateOption = "TRUNCATE";
            table.qraFileLocal = 1;
            table.pdwLoadMode = "Upsert";
            table.pdwUpsertKey = "id";
            table.pdwUseStage = table.pdwUseMultiTransMode = 1;
            table.ssis.tableLock = table.ssis.count = 0;
            table.ssis.batchSize = "500";
            table.ssis.mode = "Upsert";
            table.ssis.upsertKey = "id";
            table.ssis.rollback = table.ssis.useStage = 1;
            table.ssis.columnEncapsulation = "[";
            table.ssis.sourceCase = SsisCaseUpper;
            table.ssis.targetCase = SsisCaseNone;
            table.ssis.fastLoad = 0;
            table.ssis.destCodePageSet = table.ssis.sourceCodePageSet = 1;
            table.ssis.destCodePage = 65001;
            table.ssis.sourceCodePage = 1252;
            table.ssis.destUseDefaultCodePage = 1;
            table.sqoopGenericOptions = "-D x=1";
            table.sqoopToolOptions = "--direct";
            table.sqoopTempDir = "/tmp/s";
            table.sqoopSplitBy = "id";
            table.splitByEnabled = 1;
            table.loadUtility = Parsed(db, loadType, "ROUTINE=0009;MultiLoad;").loadUtility;
            EXPECT_TRUE(ReadsBackTheSame(table)) << db << "/" << loadType;
        }
    }
}

TEST(LoadTableOptionsTest, SsisEntriesBothWays) {
    structVxlSsisOptions ssis;
    ssis.mode = "Upsert";
    ssis.upsertKey = " id ";
    ssis.targetCase = SsisCaseLower;
    ssis.sourceCodePageSet = 1;
    ssis.sourceCodePage = 65001;
    CString text = "KEEP;";
    CString failure;
    ASSERT_TRUE(ComposeSsisOptions(ssis, DbPdw, text, failure));
    EXPECT_EQ(text, "KEEP;SSISFASTLOAD=TRUE;SSISTABLELOCK=TRUE;SSISCOUNT=TRUE;SRCCASE=NONE;TGTCASE=LOWER;"
                    "SSISCOMMIT=0010;2147483647;SSISSRCCODEPAGE=05;65001;SSISMODE=06;Upsert;"
                    "SSISUPSERTKEY=0002;id;");
    CString notPdw;
    ASSERT_TRUE(ComposeSsisOptions(ssis, DbSqlServer, notPdw, failure));
    EXPECT_EQ(notPdw.Find("SSISMODE"), -1);

    structVxlSsisOptions parsed;
    parsed.fastLoad = 0;
    ParseSsisOptions("SSISTABLELOCK=FA;SSISCOUNT=FALSE;TGTCASE=NONE;SRCCASE=LOWER;SSISROLLBACK=TR;"
                     "SSISDESTCODEPAGE=04;1252;SSISDESTUSEDEFCODE=TRUE;",
                     parsed);
    EXPECT_EQ(parsed.fastLoad, 0);  // kept without its entry
    EXPECT_EQ(parsed.tableLock, 0);
    EXPECT_EQ(parsed.count, 0);
    EXPECT_EQ(parsed.targetCase, SsisCaseUnchanged);
    EXPECT_EQ(parsed.sourceCase, SsisCaseLower);
    EXPECT_EQ(parsed.rollback, 1);
    EXPECT_EQ(parsed.destCodePageSet, 1);
    EXPECT_EQ(parsed.destCodePage, 1252);
    EXPECT_EQ(parsed.destUseDefaultCodePage, 1);
    EXPECT_EQ(parsed.sourceCodePageSet, 0);
    ParseSsisOptions("SSISFASTLOAD=TRUE;TGTCASE=EXPLICITNONE;", parsed);
    EXPECT_EQ(parsed.fastLoad, 1);
    EXPECT_EQ(parsed.targetCase, SsisCaseNone);
    EXPECT_EQ(parsed.tableLock, 1);
}

TEST(LoadTableOptionsTest, PdwEntriesBothWays) {
    CString text;
    CString failure;
    ASSERT_TRUE(ComposePdwOptions({" Append ", "id", 1, 0}, text, failure));
    EXPECT_EQ(text, "PDWLOADMODE=06;Append;PDWUSESTAGE=TRUE;");
    text.Empty();
    ASSERT_TRUE(ComposePdwOptions({"Upsert", " ", 0, 1}, text, failure));
    EXPECT_EQ(text, "PDWLOADMODE=06;Upsert;PDWUSEMULTITRANSMODE=TRUE;");
    structVxlPdwOptions pdw;
    ParsePdwOptions("PDWLOADMODE=06;Upsert;PDWUPSERTKEY=0002;id;PDWUSESTAGE=TR;", pdw);
    EXPECT_EQ(pdw.loadMode, "Upsert");
    EXPECT_EQ(pdw.upsertKey, "id");
    EXPECT_EQ(pdw.useStage, 1);
    EXPECT_EQ(pdw.useMultiTransMode, 0);
}

TEST(LoadTableOptionsTest, ValuesTooLongForTheirFieldAreRefused) {
    const struct {
        const char* name;
        int targetDbType, loadType;
        std::function<void(structVxlLoadTable&)> set;
        const char* key;
    } cases[] = {
        {"memory size", DbSqlServer, 7, [](auto& t) { t.memSize = CString('m', 100); }, "MEM_SIZE="},
        {"escape", DbSqlServer, 7, [](auto& t) { t.escape = CString('e', 100); }, "ESCAPE="},
        {"truncate option", DbOracle, 7, [](auto& t) { t.truncateOption = CString('t', 1000); }, "TruncOption~="},
        {"file options", DbSqlServer, 7, [](auto& t) { t.fileOptions = CString('o', 10000); }, "OPTIONS="},
        {"read instances", DbSqlServer, 7, [](auto& t) { t.instRead = 10000; }, "INST_READ="},
        {"ssis mode", DbPdw, 4, [](auto& t) { t.ssis.mode = CString('u', 100); }, "SSISMODE="},
        {"pdw mode", DbPdw, 7, [](auto& t) { t.pdwLoadMode = CString('u', 100); }, "PDWLOADMODE="},
    };
    for (const auto& c : cases) {
        structVxlLoadTable table = TableFor(c.targetDbType, c.loadType);
        c.set(table);
        CString text = "unchanged";
        CString failure;
        EXPECT_FALSE(ComposeLoadOptions(table, text, failure)) << c.name;
        EXPECT_EQ(text, "unchanged") << c.name;
        EXPECT_NE(failure.Find(c.key), -1) << c.name << ": " << failure.GetString();
    }
    structVxlLoadTable fits = TableFor(DbOracle, 7);
    fits.truncateOption = CString('t', 999);
    fits.memSize = CString('m', 99);
    EXPECT_TRUE(ReadsBackTheSame(fits));
    EXPECT_EQ(Parsed(DbOracle, 7, Composed(fits)).truncateOption, fits.truncateOption);
    structVxlLoadTable notWritten = TableFor(DbSqlServer, 7);
    notWritten.truncateOption = CString('t', 1000);  // only Oracle targets store it
    CString text;
    CString failure;
    EXPECT_TRUE(ComposeLoadOptions(notWritten, text, failure));
}

TEST(LoadTableOptionsTest, WriterKeepsTheFirstFailureAndWritesNothingAfter) {
    OptionTextWriter writer;
    writer.Text("A", "ab", 1, false);
    writer.Text("B", CString('b', 10), 1, false);
    writer.Flag("C", true);
    writer.FixedInt("D", -1, 4);
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Result(), "A=2;ab;");
    EXPECT_NE(writer.Failure().Find("\"B=\""), -1) << writer.Failure().GetString();
    OptionTextWriter numbers;
    numbers.FixedInt("N", 42, 4);
    numbers.Int("M", -3);
    numbers.Text("L", "", 2, true);
    EXPECT_FALSE(numbers.Failed());
    EXPECT_EQ(numbers.Result(), "N=0042;M=-3;L=00;;");
}

}  // namespace
