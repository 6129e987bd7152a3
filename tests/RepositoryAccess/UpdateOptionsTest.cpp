// Update option strings: older and current forms, source-clause splits, round trips and refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlUpdateOptions.h"

namespace {

structVxlUpdateOptions Parsed(CVxlMetaCom& meta, const CString& text, int targetDbType = DbSqlServer,
                              const CString& sourceClause = "", int dbType = -1) {
    structVxlUpdateOptions options;
    meta.ResetUpdateOptions(options);
    options.text = text;
    options.sourceClause = sourceClause;
    options.targetDbType = targetDbType;
    options.dbType = dbType;
    meta.ParseUpdateOptions(options);
    return options;
}

struct ParseCase {
    const char* name;
    const char* text;
    int targetDbType;
    std::function<::testing::AssertionResult(const structVxlUpdateOptions&)> check;
};

::testing::AssertionResult Equals(const char* what, const CString& actual, const CString& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << " is \"" << actual.str() << "\", expected \"" << expected.str()
                                         << "\"";
}

::testing::AssertionResult Equals(const char* what, int actual, int expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << " is " << actual << ", expected " << expected;
}

TEST(UpdateOptionsTest, ParsesOlderAndCurrentForms) {
    const std::vector<ParseCase> cases = {
        // Teradata's older numbers: 2 is Merge, 3 maps to a type without a name and falls back to Cursor.
        {"teradata older 2", "sbtype=2;", DbTeradata,
         [](const auto& o) { return Equals("type name", o.processingTypeName, "Merge"); }},
        {"teradata older 3", "sbtype=3;", DbTeradata, [](const auto& o) { return Equals("type", o.processingType, 1); }},
        {"older SET in any case", "sbtype=sEt;", DbTeradata,
         [](const auto& o) { return Equals("type", o.processingType, 3); }},
        {"older SetBased", "SetBased~;sbtype=5;", DbSqlServer,
         [](const auto& o) { return Equals("type", o.processingType, 3); }},
        // An empty type is the number 0 in the older form and the blank name (type 7) in the current one.
        {"older empty type", "sbtype=;", DbSqlServer, [](const auto& o) { return Equals("type", o.processingType, 1); }},
        {"teradata older empty type", "sbtype=;", DbTeradata,
         [](const auto& o) { return Equals("type", o.processingType, 3); }},
        {"current empty type", "Version=06000;sbtype=;", DbSqlServer,
         [](const auto& o) { return Equals("type", o.processingType, 7); }},
        {"older default is Cursor", "Update~;", DbSqlServer,
         [](const auto& o) { return Equals("type", o.processingType, 1); }},
        {"current by name", "Version=06000;sbtype= bulk bind ;", DbSqlServer,
         [](const auto& o) { return Equals("type", o.processingType, 6); }},
        {"current default is Set", "Version=06000;", DbSqlServer,
         [](const auto& o) { return Equals("type name", o.processingTypeName, "Set"); }},
        {"older Minus flag", "Minus~;Minus_Update:ignored~;", DbSqlServer,
         [](const auto& o) {
             auto r = Equals("minus update", o.minusUpdate, 1);
             return r ? Equals("minus text", o.minusUpdateText, "") : r;
         }},
        {"current Minus text", "Version=06000;Minus_Update:a - b~;Update_Hint:/*+ x */~;", DbSqlServer,
         [](const auto& o) {
             auto r = Equals("minus text", o.minusUpdateText, "a - b");
             return r ? Equals("hint", o.updateHint, "/*+ x */") : r;
         }},
        {"netezza locks by default", "", DbNetezza, [](const auto& o) { return Equals("lock", o.lockTarget, 1); }},
        {"unclosed lock reads 0", "LockTarget~=5", DbSqlServer,
         [](const auto& o) { return Equals("lock", o.lockTarget, 0); }},
        {"oracle truncate default", "PreDelete~;DeleteTruncate~;", DbOracle,
         [](const auto& o) { return Equals("truncate", o.truncateOption, "REUSE STORAGE"); }},
        {"oracle truncate replaced", "PreDelete~;DeleteTruncate~;TruncOption~=004;DROP;", DbOracle,
         [](const auto& o) { return Equals("truncate", o.truncateOption, "DROP"); }},
        {"delete entries need PreDelete", "DeleteWarning~;DeleteWhere~=0003;x=1;", DbSqlServer,
         [](const auto& o) { return Equals("delete where", o.deleteWhere, ""); }},
        {"record number 0 reads 50000", "PreDelete~;DeleteMultiple~;DeleteMultiRecordNum~=01;0;", DbSqlServer,
         [](const auto& o) { return Equals("records", o.deleteMultiRecordNum, 50000); }},
        {"negative length reads absent", "PreDelete~;DeleteWhere~=-003;abc;", DbSqlServer,
         [](const auto& o) { return Equals("delete where", o.deleteWhere, ""); }},
        {"over-long length reads absent", "PreDelete~;DeleteWhere~=0099;abc;", DbSqlServer,
         [](const auto& o) { return Equals("delete where", o.deleteWhere, ""); }},
        {"overflowing length reads absent", "PreDelete~;DeleteWhere~=99999999999999999999;abc;", DbSqlServer,
         [](const auto& o) { return Equals("delete where", o.deleteWhere, ""); }},
        {"source locks only on teradata", "srclock_T1=ACCESS;", DbSqlServer,
         [](const auto& o) { return Equals("locks", static_cast<int>(o.sourceLocks.size()), 0); }},
        {"source locks on teradata", "srclock_T1=ACCESS;srclock_T2=READ;", DbTeradata,
         [](const auto& o) {
             auto r = Equals("locks", static_cast<int>(o.sourceLocks.size()), 2);
             return r ? Equals("second lock", o.sourceLocks[1].second, "READ") : r;
         }},
        {"batch detail FALSE", "Batch~;batchkey=k;batchdetail=false;", DbSqlServer,
         [](const auto& o) { return Equals("detail", o.batchDetail, 0); }},
        {"history flags need TRUE exactly", "HISCurrentOnly=true;HISNullSupport=TRUE;", DbSqlServer,
         [](const auto& o) {
             auto r = Equals("current only", o.historyCurrentOnly, 0);
             return r ? Equals("null support", o.historyNullSupport, 1) : r;
         }},
        {"empty history flag is not TRUE", "HISCurrentOnly=;", DbSqlServer,
         [](const auto& o) { return Equals("current only", o.historyCurrentOnly, 0); }},
        {"column flags merge into one entry", "COL_A_autoadd;COL_A_nowarn;SCC;COL_A;keep;", DbSqlServer,
         [](const auto& o) {
             auto r = Equals("entries", static_cast<int>(o.columnEntries.size()), 1);
             r = r ? Equals("no warn", o.columnEntries[0].noWarn, 1) : r;
             return r ? Equals("scc text", o.columnEntries[0].sccText, "keep") : r;
         }},
        {"auto add digits", "COL_B_auto_add~T2~W1;", DbSqlServer,
         [](const auto& o) {
             auto r = Equals("auto add", o.columnEntries.at(0).autoAdd, 1);
             r = r ? Equals("T", o.columnEntries[0].autoAddT, 2) : r;
             return r ? Equals("column", o.columnEntries[0].column, "COL_B") : r;
         }},
    };
    CVxlMetaCom meta;
    for (const ParseCase& c : cases) {
        EXPECT_TRUE(c.check(Parsed(meta, c.text, c.targetDbType))) << c.name;
    }
}

TEST(UpdateOptionsTest, HistoryKeysWithEmptyValuesReplaceWhatTheRecordHeld) {
    CVxlMetaCom meta;
    structVxlUpdateOptions options;
    meta.ResetUpdateOptions(options);
    options.historyNullSupport = 1;
    options.historyInitialDate = "2001-01-01";
    options.historyNewDate = "2002-02-02";
    options.text = "HISNullSupport=;HISInitialDate=;";
    meta.ParseUpdateOptions(options);
    EXPECT_TRUE(Equals("null support", options.historyNullSupport, 0));
    EXPECT_TRUE(Equals("initial date", options.historyInitialDate, ""));
    // An absent key keeps its member.
    EXPECT_TRUE(Equals("new date", options.historyNewDate, "2002-02-02"));
}

TEST(UpdateOptionsTest, SplitsSourceClauses) {
    struct Case {
        const char* name;
        const char* text;
        const char* clause;
        const char* select;
        const char* from;
        const char* where;
        const char* groupBy;
    };
    const std::vector<Case> cases = {
        {"older four parts", "", "SELECT a FROM t WHERE a > 1 GROUP BY a", "SELECT a ", "FROM t", " WHERE a > 1",
         " GROUP BY a"},
        {"older splits at the last WHERE", "", "FROM t WHERE x IN (SELECT y FROM u WHERE z) WHERE b",
         "", "FROM t WHERE x IN (SELECT y FROM u WHERE z)", " WHERE b", ""},
        {"older where only", "", "WHERE a = 1 GROUP BY a", "", "", "WHERE a = 1", " GROUP BY a"},
        {"current three parts", "Version=06000;", "FROM t~WHERE a = 1~GROUP BY a", "", "FROM t", "WHERE a = 1",
         "GROUP BY a"},
        {"current single tilde", "Version=06000;", "FROM t~WHERE a = 1", "", "FROM t", "", ""},
        {"older ignores tildes", "", "FROM t~x WHERE y", "", "FROM t~x", " WHERE y", ""},
    };
    CVxlMetaCom meta;
    for (const Case& c : cases) {
        const structVxlUpdateOptions o = Parsed(meta, c.text, DbSqlServer, c.clause);
        EXPECT_TRUE(Equals("select", o.selectPart, c.select)) << c.name;
        EXPECT_TRUE(Equals("from", o.fromPart, c.from)) << c.name;
        EXPECT_TRUE(Equals("where", o.wherePart, c.where)) << c.name;
        EXPECT_TRUE(Equals("group by", o.groupByPart, c.groupBy)) << c.name;
    }
    // Older Oracle and SQL Server texts carry the where part in the option string.
    const structVxlUpdateOptions oracle = Parsed(meta, "WhereClause~=0005;a = 1;", DbOracle, "", DbOracle);
    EXPECT_TRUE(Equals("where", oracle.wherePart, "a = 1"));
    const structVxlUpdateOptions teradata = Parsed(meta, "WhereClause~=0005;a = 1;", DbTeradata, "", DbTeradata);
    EXPECT_TRUE(Equals("where", teradata.wherePart, ""));
}

// A record with every kind of entry set, in the current form.
structVxlUpdateOptions FullRecord(CVxlMetaCom& meta, int targetDbType) {
    structVxlUpdateOptions o;
    meta.ResetUpdateOptions(o);
    o.targetDbType = targetDbType;
    o.version = 6000;
    o.processingType = 5;
    o.lockTarget = 2;
    o.lockTargetOption = "NOWAIT";
    o.initialBuild = o.distinct = o.preDelete = o.useWhere = o.batch = 1;
    o.zeroKey = 0;
    o.update = o.minusUpdate = o.insert = o.minusInsert = o.merge = o.minusMerge = o.mergeDelete = 1;
    o.minusUpdateText = "u - v";
    o.minusInsertText = "i";
    o.minusMergeText = "m";
    o.selectHint = "/*+ s */";
    o.updateMinusHint = "/*+ um */";
    o.mergeHint = "/*+ m */";
    o.groupByDimension = 1;
    o.partitionName = "p1";
    o.partitionKey = "k";
    o.partitionType = "RANGE";
    o.partitionColumn = "c";
    o.partitionDate = "2024-01-01";
    o.partitionStart = 3;
    o.partitionEnd = 9;
    o.deleteTruncate = o.deleteMultiple = o.deleteWarning = 1;
    o.deleteMultiRecordNum = 1200;
    o.truncateOption = "REUSE STORAGE";
    o.deleteWhere = "a = 'x;y'";
    o.batchKey = "bk";
    o.batchType = "bt";
    o.batchTable = "btab";
    o.batchColumn = "bcol";
    o.batchDetail = 0;
    o.historyInitialDate = "1900-01-01";
    o.historyCurrentDate = "2999-12-31";
    o.historyCurrentOnly = 0;
    o.historyNullSupport = 1;
    o.ansiJoin = 0;
    o.factMinus = o.minimalLogging = o.parallelDml = o.lookup = o.joined = 1;
    o.ttable = "tt";
    o.tcolumn = "tc";
    o.factTables = {{"F1", "K1"}, {"F2", "K2"}};
    if (targetDbType == DbTeradata) {
        o.sourceLocks = {{"S1", "ACCESS"}};
    }
    o.columnEntries = {{"C1", 1, 1, 0, 0, 2, 0, ""}, {"C2", 0, 0, 1, 1, 0, 1, "scc text"}};
    o.crStInAfterCtas = 1;
    o.fromPart = "FROM t";
    o.wherePart = "WHERE a = 1";
    o.groupByPart = "GROUP BY a";
    return o;
}

TEST(UpdateOptionsTest, WrittenRecordsReadBackAsWritten) {
    CVxlMetaCom meta;
    for (const int targetDbType : {DbSqlServer, DbOracle, DbTeradata}) {
        SCOPED_TRACE("target type " + std::to_string(targetDbType));
        structVxlUpdateOptions written = FullRecord(meta, targetDbType);
        ASSERT_TRUE(meta.FormatUpdateOptions(written));
        structVxlUpdateOptions read = Parsed(meta, written.text, targetDbType, written.sourceClause);
        structVxlUpdateOptions again = read;
        ASSERT_TRUE(meta.FormatUpdateOptions(again));
        EXPECT_EQ(again.text, written.text);
        EXPECT_EQ(again.sourceClause, written.sourceClause);
        EXPECT_TRUE(Equals("type name", read.processingTypeName, "Merge"));
        EXPECT_TRUE(Equals("delete where", read.deleteWhere, "a = 'x;y'"));
        EXPECT_TRUE(Equals("records", read.deleteMultiRecordNum, 1200));
        EXPECT_TRUE(Equals("batch detail", read.batchDetail, 0));
        EXPECT_TRUE(Equals("where", read.wherePart, "WHERE a = 1"));
        EXPECT_TRUE(Equals("auto add", read.columnEntries.at(0).autoAdd, 1));
        EXPECT_TRUE(Equals("W", read.columnEntries.at(0).autoAddW, 2));
        EXPECT_TRUE(Equals("scc", read.columnEntries.at(1).sccText, "scc text"));
        // Only a deleting Oracle table writes its truncate option.
        EXPECT_EQ(written.text.Find("TruncOption~=013;REUSE STORAGE;") >= 0, targetDbType == DbOracle);
        EXPECT_EQ(static_cast<int>(read.sourceLocks.size()), targetDbType == DbTeradata ? 1 : 0);
    }
}

TEST(UpdateOptionsTest, OlderFormsAreWrittenBelowTheCurrentVersion) {
    CVxlMetaCom meta;
    structVxlUpdateOptions netezza = Parsed(meta, "", DbNetezza);
    ASSERT_TRUE(meta.FormatUpdateOptions(netezza));
    EXPECT_TRUE(Equals("text", netezza.text, "sbtype=1;LockTarget~=1;sansijoin=TRUE;"));
    EXPECT_TRUE(Equals("clause", netezza.sourceClause, "~~"));

    structVxlUpdateOptions oracle = Parsed(meta, "SetBased~;", DbOracle, "", DbSqlServer);
    oracle.overrideDbType = DbOracle;
    ASSERT_TRUE(meta.FormatUpdateOptions(oracle));
    EXPECT_TRUE(Equals("text", oracle.text, "SetBased~;sansijoin=TRUE;"));

    structVxlUpdateOptions zeroRecords = Parsed(meta, "PreDelete~;DeleteMultiple~;");
    zeroRecords.deleteMultiRecordNum = 0;
    ASSERT_TRUE(meta.FormatUpdateOptions(zeroRecords));
    EXPECT_GE(zeroRecords.text.Find("DeleteMultiRecordNum~=01;0;"), 0);
    EXPECT_EQ(zeroRecords.deleteMultiRecordNum, 50000);
}

TEST(UpdateOptionsTest, ValuesThatWouldNotReadBackAreRefused) {
    struct Case {
        const char* name;
        std::function<void(structVxlUpdateOptions&)> change;
    };
    const std::vector<Case> cases = {
        {"hint holding its terminator", [](auto& o) { o.mergeHint = "/*+ a ~; b */"; }},
        {"minus text holding its terminator", [](auto& o) { o.minusInsertText = "x~;y"; }},
        {"partition value holding ;", [](auto& o) { o.partitionDate = "2024;01"; }},
        {"where part holding ~", [](auto& o) { o.wherePart = "WHERE a = '~'"; }},
        {"fact table name holding =", [](auto& o) { o.factTables = {{"F=1", "K"}}; }},
        {"column name holding ;", [](auto& o) { o.columnEntries = {{"C;1", 1, 0, 0, 0, 0, 0, ""}}; }},
        {"delete where beyond four digits", [](auto& o) { o.deleteWhere = CString('x', 10000); }},
        {"truncate option beyond three digits", [](auto& o) { o.truncateOption = CString('x', 1000); }},
        {"auto add T beyond one digit", [](auto& o) { o.columnEntries = {{"C1", 1, 12, 0, 0, 2, 0, ""}}; }},
        {"auto add W beyond one digit", [](auto& o) { o.columnEntries = {{"C1", 1, 1, 0, 0, 10, 0, ""}}; }},
        {"negative auto add W", [](auto& o) { o.columnEntries = {{"C1", 1, 1, 0, 0, -1, 0, ""}}; }},
    };
    CVxlMetaCom meta;
    for (const Case& c : cases) {
        structVxlUpdateOptions o = FullRecord(meta, DbOracle);
        o.text = "kept";
        o.sourceClause = "kept clause";
        c.change(o);
        EXPECT_FALSE(meta.FormatUpdateOptions(o)) << c.name;
        EXPECT_EQ(o.text, "kept") << c.name;
        EXPECT_EQ(o.sourceClause, "kept clause") << c.name;
        EXPECT_GE(meta.lastError.Find("not written"), 0) << c.name << ": " << meta.lastError.str();
    }
}

}  // namespace
