// Statistics and maintenance statements of the target types we cannot run, against a scripted target.
#include <gtest/gtest.h>

#include <sqlext.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "GoldenTexts.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::ObjectType;
using VxlTest::LogAsLines;
using VxlTest::RowsAnswer;
using VxlTest::ScriptedAnswer;

// Action codes handed to RunStatistics as its second argument. The sampled pair, 12 and 14, shares
// one refusal text on the types without sampling, as the refusal cases further down show with
// either code.
constexpr int kAnalyze = 11;
constexpr int kQuickAnalyze = 12;
constexpr int kStatistics = 13;
constexpr int kQuickStatistics = 14;

// Builds an answer with a return code and one diagnostic but no rows. The braces fill
// ScriptedAnswer by position, so the order of its members matters here.
ScriptedAnswer Says(SQLRETURN result, const char* sqlState, const char* message) {
    return {result, {}, -1, sqlState, 0, message};
}

// The data warehouse itself (connection key 0) is the scripted target; the repository
// answers no rows, so every command is the built-in one.
class StatisticsTest : public ::testing::Test, protected VxlTest::ScriptedWarehouse {
protected:
    // Runs before the rules a test adds. The scripted target lets the first matching rule answer,
    // so a later rule on the same text would have no effect on this lookup.
    StatisticsTest() { scripted->AnswerSqlContaining("vx_table_attributes", RowsAnswer({"ta_text"}, {})); }

    // Gives a complete table for the type asked, which a test then changes where its case differs.
    // Several names are set because the operations take different ones: the REORG command is built
    // from sqlName, refusals name the table by typeName and its dotted name, and the column
    // statistics use database and name.
    static structVxlObject Table(int dbType) {
        structVxlObject object;
        object.objKey = 8050;
        object.objType = static_cast<int>(ObjectType::FactTable);
        object.effectiveDbType = dbType;
        object.terminator = ";";
        object.typeName = "Fact Table";
        object.name = "sales";
        object.schema = "dw";
        object.database = "dwdb";
        object.qualifiedName = "dw.sales";
        object.sqlName = "dw.sales";
        // Marks the table as known to exist, so the operations do not count it in the catalog
        // first. Tests of a missing table set -1 instead, which makes the operation ask and write
        // back what it found.
        object.existsInTarget = 1;
        return object;
    }

    // The target answers the catalog count of the table with count.
    void TableCountIs(const char* count) { scripted->AnswerSqlContaining("COUNT(1)", RowsAnswer({"c"}, {{count}})); }

    // Receives the text that RunStatistics, GroomTable and VacuumTable hand back. It is one member
    // for the whole test, so after several calls it has to be read before the next call can
    // replace it.
    CString result;
};

// ---- Statements per type, as golden texts -------------------------------------------

struct TypeTerminator {
    int dbType = 0;
    // Put behind the generated command. The Oracle case passes an empty one, so its golden text
    // shows the command without a semicolon from here.
    const char* terminator = ";";
};

// GoogleTest finds this function through the parameter's namespace and uses it to print the
// parameter in listings and failures, where it would otherwise dump the bytes of the struct.
void PrintTo(const TypeTerminator& type, std::ostream* out) { *out << VxlTest::GoldenFolder(type.dbType); }

// The base fixture is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class StatisticsGoldenTest : public StatisticsTest, public ::testing::WithParamInterface<TypeTerminator> {};

TEST_P(StatisticsGoldenTest, TableStatementsOfEveryAction) {
    structVxlObject table = Table(GetParam().dbType);
    table.terminator = GetParam().terminator;
    // The calls append to the same statementLog, and the golden text is compared with the whole
    // log afterwards. The order of this list is therefore part of the expected text.
    for (const int action : {kAnalyze, kQuickAnalyze, kStatistics, kQuickStatistics}) {
        operations->RunStatistics(table, action, false, result);
    }
    // The database type picks the folder of the golden text and the second argument its file, so a
    // new type in the list below needs a Statistics-table.sql of its own.
    EXPECT_TRUE(VxlTest::MatchesGolden(GetParam().dbType, "Statistics-table.sql", LogAsLines(operations->statementLog)));
    // Without execute nothing reaches the target.
    EXPECT_TRUE(SqlWith("sales").empty());
}

// The last argument turns the golden folder into the test's name. GoogleTest accepts letters,
// digits and underscores there and wants the names distinct, so a type can stand in this list just
// once.
INSTANTIATE_TEST_SUITE_P(Types, StatisticsGoldenTest,
                         ::testing::Values(TypeTerminator{DbSqlServer}, TypeTerminator{DbDb2},
                                           TypeTerminator{DbTeradata}, TypeTerminator{DbOracle, ""},
                                           TypeTerminator{DbNetezza}),
                         [](const auto& param) { return VxlTest::GoldenFolder(param.param.dbType); });

// The options go into the command as they are given. Empty options leave "GROOM TABLE dw.sales ;",
// the form that the missing-table test below spells out.
TEST_F(StatisticsTest, NetezzaGroomIsLoggedWithItsOptionsAsGiven) {
    structVxlObject table = Table(DbNetezza);
    EXPECT_TRUE(operations->GroomTable(table, "RECORDS ALL", false, result));
    EXPECT_TRUE(operations->GroomTable(table, "", false, result));
    EXPECT_TRUE(VxlTest::MatchesGolden(DbNetezza, "Statistics-groom.sql", LogAsLines(operations->statementLog)));
    // Both calls pass false for execute, so the log fills while the target receives no GROOM.
    EXPECT_TRUE(SqlWith("GROOM").empty());
}

// ---- Refusals ------------------------------------------------------------------------

struct Refusal {
    const char* name = "";
    int dbType = 0;
    ObjectType objectType = ObjectType::FactTable;
    int action = kAnalyze;
    // Compared in full with both the returned text and lastError, so a change of wording in the
    // operation has to be made here too.
    const char* text = "";
    // True where the refusal comes after a lookup in the repository. The three sampled cases set
    // it; an unsupported type or a view is turned away before that.
    bool asksRepository = false;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class StatisticsRefusalTest : public StatisticsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StatisticsRefusalTest, GivesItsTextAndLogsNothing) {
    const Refusal& c = GetParam();
    structVxlObject object = Table(c.dbType);
    object.objType = static_cast<int>(c.objectType);
    // The refusal text begins with typeName, not with a name derived from objType, so both must be
    // changed together to get "View dw.sales cannot have Quick Statistics."
    object.typeName = c.objectType == ObjectType::View ? "View" : "Fact Table";
    // Execute is true, so the empty log and the missing SQL below come from the refusal itself and
    // not from a mere logging run.
    EXPECT_FALSE(operations->RunStatistics(object, c.action, true, result));
    EXPECT_EQ(std::string(result), c.text);
    EXPECT_EQ(std::string(operations->lastError), c.text);
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    // Nothing is asked of the repository before the type is known to have statistics.
    EXPECT_EQ(scripted->RecordedSql().empty(), !c.asksRepository);
}

// Three kinds of refusal are covered: a database type without statistics, an object that is a
// view, and a sampled action on a type without sampling. The last kind is tried with 12 on
// Teradata and Greenplum and with 14 on Netezza, and the text names both actions either way.
INSTANTIATE_TEST_SUITE_P(
    Statistics, StatisticsRefusalTest,
    ::testing::Values(
        Refusal{"Hive", DbHive, ObjectType::FactTable, kAnalyze, "Statistics are not supported for the database type Hive"},
        Refusal{"Pdw", DbPdw, ObjectType::FactTable, kStatistics, "Statistics are not supported for the database type PDW"},
        Refusal{"Other", DbOther, ObjectType::FactTable, kAnalyze,
                "Statistics are not supported for the database type Other"},
        Refusal{"View", DbSqlServer, ObjectType::View, kQuickStatistics, "View dw.sales cannot have Quick Statistics."},
        Refusal{"TeradataSampled", DbTeradata, ObjectType::FactTable, kQuickAnalyze,
                "Quick Statistics/Analyze (Sampling) not available for Teradata Tables", true},
        Refusal{"NetezzaSampled", DbNetezza, ObjectType::FactTable, kQuickStatistics,
                "Quick Statistics/Analyze (Sampling) not available for Netezza Tables", true},
        Refusal{"GreenplumSampled", DbGreenplum, ObjectType::FactTable, kQuickAnalyze,
                "Quick Statistics/Analyze (Sampling) not available for Greenplum Tables", true}),
    [](const auto& param) { return std::string(param.param.name); });

// The pass with execute runs first, because it checks that the log is still empty. The second pass
// then fills the log, which is compared after the loop; in the other order the emptiness check
// would fail.
TEST_F(StatisticsTest, AMissingTableIsRefusedOnlyWhenExecuting) {
    TableCountIs("0");
    for (const bool execute : {true, false}) {
        SCOPED_TRACE(execute);
        structVxlObject table = Table(DbSqlServer);
        // Unknown existence makes the operation ask for the catalog count. The scripted answer is
        // 0, and it is written back to the table in both passes, so the question is asked without
        // execute as well.
        table.existsInTarget = -1;
        // The same missing table gives false with execute and true without it: a statement may be
        // logged for a table that is not there yet, but not run.
        EXPECT_EQ(operations->RunStatistics(table, kAnalyze, execute, result), !execute);
        EXPECT_EQ(table.existsInTarget, 0);
        structVxlObject netezza = Table(DbNetezza);
        netezza.existsInTarget = -1;
        EXPECT_EQ(operations->GroomTable(netezza, "", execute, result), !execute);
        structVxlObject greenplum = Table(DbGreenplum);
        greenplum.existsInTarget = -1;
        EXPECT_EQ(operations->VacuumTable(greenplum, true, execute, result), !execute);
        if (execute) {
            // These read what the VacuumTable call left, the last of the three. All three tables
            // have the same names, so the text would be the same for the others.
            EXPECT_EQ(std::string(result), "Fact Table dw.sales does not exist.");
            EXPECT_EQ(std::string(operations->lastError), "Fact Table dw.sales does not exist.");
            EXPECT_TRUE(operations->statementLog.IsEmpty());
        }
    }
    // The log holds one command per operation, each closed by the {VX_EOS} mark. The VACUUM form
    // has its semicolon directly after the name, while the other two have a blank before it.
    EXPECT_EQ(std::string(operations->statementLog),
              "UPDATE STATISTICS dw.sales WITH FULLSCAN ;{VX_EOS}GROOM TABLE dw.sales ;{VX_EOS}"
              "VACUUM VERBOSE ANALYZE dw.sales;{VX_EOS}");
    // Refusals are only returned, never shown.
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// The type is judged before anything else: with execute set there is still neither a logged
// statement nor SQL at the target. The two operations word their refusals differently, so each
// text is compared on its own.
TEST_F(StatisticsTest, MaintenanceOfTheWrongTypeIsRefused) {
    structVxlObject greenplum = Table(DbGreenplum);
    EXPECT_FALSE(operations->GroomTable(greenplum, "", true, result));
    EXPECT_EQ(std::string(result), "Fact Table dw.sales is not a Netezza object.");
    structVxlObject netezza = Table(DbNetezza);
    EXPECT_FALSE(operations->VacuumTable(netezza, false, true, result));
    EXPECT_EQ(std::string(result), "Netezza object Fact Table dw.sales does not have a Vacuum option.");
    EXPECT_EQ(std::string(operations->lastError), std::string(result));
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_TRUE(scripted->RecordedSql().empty());
}

// ---- Running and the result text -----------------------------------------------------

struct MessageCase {
    const char* name = "";
    int dbType = 0;
    SQLRETURN answer = SQL_SUCCESS;
    const char* sqlState = "";
    // The driver's text as it arrives, prefix included. On failure the error message shows it in
    // this raw form, behind a blank, while resultText is the stripped form the caller gets.
    const char* message = "";
    bool succeeds = true;
    const char* resultText = "";
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class StatisticsMessageTest : public StatisticsTest, public ::testing::WithParamInterface<MessageCase> {
protected:
    // Runs the type's own operation: statistics, groom or vacuum.
    bool Run(structVxlObject& table) {
        // The type alone selects the operation, so a new Netezza case always exercises the groom
        // and a new ParAccel case the vacuum, never the statistics command.
        switch (table.effectiveDbType) {
        case DbNetezza: return operations->GroomTable(table, "RECORDS ALL", true, result);
        case DbParAccel: return operations->VacuumTable(table, false, true, result);
        default: return operations->RunStatistics(table, kAnalyze, true, result);
        }
    }
};

TEST_P(StatisticsMessageTest, TheDriverMessageComesBackWithoutItsPrefixes) {
    const MessageCase& c = GetParam();
    // Matches by the table's name, which stands in the command of all three operations, so one
    // rule serves whatever Run chooses.
    scripted->AnswerSqlContaining("dw.sales", Says(c.answer, c.sqlState, c.message));
    structVxlObject table = Table(c.dbType);
    EXPECT_EQ(Run(table), c.succeeds);
    EXPECT_EQ(std::string(result), c.resultText);
    // Exactly one statement may name the table. The check is an ASSERT because the failure branch
    // calls back() on this list, which must not be empty.
    ASSERT_EQ(SqlWith("dw.sales").size(), 1U);
    if (c.succeeds) {
        EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
    } else {
        // The failure is reported with the driver's own text.
        EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{std::string(" ") + c.message});
        // The caption last set before the report is the failed statement itself, so the user sees
        // which command the message belongs to.
        EXPECT_EQ(view.CallsOf("SetCaption").back(), SqlWith("dw.sales").back());
        EXPECT_EQ(view.CallsOf("WriteAuditRow").size(), 1U);
    }
}

// The stripping takes the severity word with its colon and blanks, and a trailing blank: "NOTICE:
// skipping "sales" " comes back as "skipping "sales"". SQL_SUCCESS_WITH_INFO counts as success and
// its message becomes the result text, while a silent success leaves that text empty.
INSTANTIATE_TEST_SUITE_P(
    Statistics, StatisticsMessageTest,
    ::testing::Values(
        MessageCase{"GreenplumNotice", DbGreenplum, SQL_SUCCESS_WITH_INFO, "01000", "NOTICE:  skipping \"sales\" ",
                    true, "skipping \"sales\""},
        MessageCase{"SilentSuccess", DbSqlServer, SQL_SUCCESS, "", "", true, ""},
        MessageCase{"GreenplumError", DbGreenplum, SQL_ERROR, "42501", "ERROR:  permission denied", false,
                    "permission denied"},
        MessageCase{"NetezzaGroomNotice", DbNetezza, SQL_SUCCESS_WITH_INFO, "01000",
                    "NOTICE:  Groom processed 4 pages", true, "Groom processed 4 pages"},
        MessageCase{"ParAccelVacuumInfo", DbParAccel, SQL_SUCCESS_WITH_INFO, "01000", "INFO:  vacuuming \"dw.sales\"",
                    true, "vacuuming \"dw.sales\""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StatisticsTest, Db2CommandsRunThroughAdminCmdWithTheNameQuoted) {
    structVxlObject table = Table(DbDb2);
    // The quote makes this no plain identifier, so the name part is put in double quotes. The
    // whole RUNSTATS command is itself a literal inside ADMIN_CMD, so the single quote is doubled
    // as well, giving dw."o''sales".
    table.sqlName = "dw.o'sales";
    table.qualifiedName = "dw.o'sales";
    EXPECT_TRUE(operations->RunStatistics(table, kQuickStatistics, true, result)) << operations->lastError.str();
    EXPECT_EQ(SqlWith("ADMIN_CMD"),
              std::vector<std::string>{"CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE dw.\"o''sales\" ');"});
}

// ---- DB2 reorganisation --------------------------------------------------------------

struct PendingCase {
    const char* name = "";
    ScriptedAnswer answer{};
    bool pending = false;
    // Stays empty for a failed query too: that case reads as not pending and leaves no error, and
    // just the overlong answer fills this text.
    std::string lastError{};
};

void PrintTo(const PendingCase& c, std::ostream* out) { *out << c.name; }

class ReorgPendingTest : public StatisticsTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(ReorgPendingTest, OnlyAValueBeginningWithYIsPending) {
    scripted->AnswerSqlContaining("REORG_PENDING", GetParam().answer);
    structVxlObject table = Table(DbDb2);
    // Mixed case and a quote show the two treatments at once: the value becomes DW'X, in capitals,
    // and its quote stays single because it is sent as a parameter and not written into a literal.
    table.schema = "Dw'x";
    table.name = "Sales";
    EXPECT_EQ(operations->IsReorgPending(table), GetParam().pending);
    EXPECT_EQ(operations->lastError.str(), GetParam().lastError);
    // The names are the function's values, as the catalog keeps plain ones: in capitals.
    EXPECT_EQ(SqlWith("REORG_PENDING"),
              std::vector<std::string>{"SELECT REORG_PENDING FROM TABLE(SYSPROC.ADMIN_GET_TAB_INFO(CAST(? AS "
                                       "VARCHAR(128)),CAST(? AS VARCHAR(128)))); -- parameters: [DW'X] [SALES]"});
    // The question is a read, so it leaves no trace in the log of statements, and even its failure
    // is not shown to the user.
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// A null, a missing row and a failed query all mean not pending. The answer "YN" begins with Y and
// still gives false, because it is longer than the one letter allowed and is refused before its
// first letter counts.
INSTANTIATE_TEST_SUITE_P(
    Db2, ReorgPendingTest,
    ::testing::Values(PendingCase{"Yes", RowsAnswer({"REORG_PENDING"}, {{"Y"}}), true},
                      PendingCase{"No", RowsAnswer({"REORG_PENDING"}, {{"N"}}), false},
                      PendingCase{"Null", RowsAnswer({"REORG_PENDING"}, {{std::nullopt}}), false},
                      PendingCase{"NoRow", RowsAnswer({"REORG_PENDING"}, {}), false},
                      PendingCase{"QueryFails", Says(SQL_ERROR, "42704", "SQL0204N undefined"), false},
                      // The function answers one letter; a longer answer is none of its.
                      PendingCase{"Longer", RowsAnswer({"REORG_PENDING"}, {{"YN"}}), false,
                                  "The reorganisation state of dw.sales is too long; maximum allowed length is 1."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StatisticsTest, ReorgSucceedsOnlyWhenTheCommandDid) {
    structVxlObject table = Table(DbDb2);
    // Half quoted on purpose: the bare Dw is folded to DW, the quoted part keeps its letters, and
    // its single quote is doubled for the literal around the command.
    table.sqlName = "Dw.\"O'SALES\"";
    EXPECT_TRUE(operations->ReorgTable(table)) << operations->lastError.str();
    const std::string reorg = "CALL SYSPROC.ADMIN_CMD('REORG TABLE DW.\"O''SALES\"') ;";
    EXPECT_EQ(SqlWith("REORG"), std::vector<std::string>{reorg});

    // Added after the first call, so that call met no failing rule and this one answers the
    // second. The same table thus shows both outcomes.
    scripted->AnswerSqlContaining("REORG", Says(SQL_ERROR, "57016", "SQL0668N Operation not allowed"));
    EXPECT_FALSE(operations->ReorgTable(table));
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"),
              std::vector<std::string>{"Attempt to reorganise table has failed!\n SQL0668N Operation not allowed"});
    EXPECT_EQ(view.CallsOf("SetCaption").back(), reorg);
    // ReorgTable takes no execute flag and runs at once; its command is not put in the log,
    // whether it succeeded or failed.
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// DB2 reads a quoted part of the name as written: the command keeps its letters, and
// folds only the unquoted parts as DB2's parser does.
TEST_F(StatisticsTest, ReorgKeepsTheLettersOfAQuotedName) {
    structVxlObject table = Table(DbDb2);
    // Lower-case letters inside the quotes are what this case adds: "o'Sales" keeps them while dw
    // outside becomes DW. Folding the whole name would address another table.
    table.sqlName = "dw.\"o'Sales\"";
    EXPECT_TRUE(operations->ReorgTable(table)) << operations->lastError.str();
    EXPECT_EQ(SqlWith("REORG"),
              std::vector<std::string>{"CALL SYSPROC.ADMIN_CMD('REORG TABLE DW.\"o''Sales\"') ;"});
}

TEST_F(StatisticsTest, ReorgIsForDb2Only) {
    for (const int dbType : {static_cast<int>(DbSqlServer), static_cast<int>(DbOracle)}) {
        EXPECT_FALSE(operations->ReorgTable(Table(dbType)));
        EXPECT_FALSE(operations->IsReorgPending(Table(dbType)));
    }
    // Neither the command nor the pending question may go out for another type, since ADMIN_CMD
    // and ADMIN_GET_TAB_INFO are routines of DB2.
    EXPECT_TRUE(scripted->RecordedSql().empty());
}

// ---- Teradata column statistics ------------------------------------------------------

class ColumnStatisticsTest : public StatisticsTest {
protected:
    void SetUp() override {
        table = Table(DbTeradata);
        // Written quoted, as a name with a quote in it can only stand in a statement.
        table.name = "\"o'sales\"";
    }

    // The target has statsViews statistics views, whose ColumnName rows are rows.
    void StatsColumnsAre(std::vector<std::vector<std::optional<std::string>>> rows, const char* statsViews = "1") {
        // DropColumnStatistics needs this count before it reads any list: with "0" it ends at
        // once, whatever rows the second rule holds.
        scripted->AnswerSqlContaining("dbc.TablesV", RowsAnswer({"count"}, {{statsViews}}));
        scripted->AnswerSqlContaining("dbc.StatsV", RowsAnswer({"ColumnName"}, std::move(rows)));
    }

    // DropColumnStatistics shows its failures to the user, unlike the refusals of RunStatistics,
    // so these tests read the messages here as well as lastError.
    std::vector<std::string> Shown() const { return view.CallsOf("ShowErrorMessage"); }

    structVxlObject table;
};

TEST_F(ColumnStatisticsTest, EveryDefinitionListingTheColumnIsDropped) {
    // Three of the six rows list the column: "c2", "c1,C2" and "c3, c2 ". Lists are split at
    // commas, blanks around a name are ignored and so is case. "c22" is a different name, and null
    // or blank rows are passed over.
    StatsColumnsAre({{"c2"}, {"c1,C2"}, {"c22"}, {std::nullopt}, {"  "}, {"c3, c2 "}});
    // The column is given as a longer text whose last word, c2, is the name that is matched.
    EXPECT_TRUE(operations->DropColumnStatistics(table, "  amount  INTEGER c2  ", true)) << operations->lastError.str();
    EXPECT_TRUE(VxlTest::MatchesGolden(DbTeradata, "Statistics-dropped-columns.sql", LogAsLines(operations->statementLog)));
    EXPECT_EQ(SqlWith("DROP STATS").size(), 3U);
    // The table's names are values of the statistics query, as the catalog keeps them.
    EXPECT_EQ(SqlWith("dbc.StatsV"),
              std::vector<std::string>{"SELECT ColumnName FROM dbc.StatsV WHERE UPPER(DatabaseName) = UPPER(?) "
                                       "AND UPPER(TableName) = UPPER(?); -- parameters: [dwdb] [o'sales]"});
    EXPECT_TRUE(Shown().empty());
}

// The lists come from the catalog: every name in one is dropped by its quoted form,
// in the catalog's spelling, neither refused nor put in bare.
TEST_F(ColumnStatisticsTest, ANameOfAListThatIsNoPlainIdentifierIsDroppedQuoted) {
    // The second row is split at its comma like any list, giving c2 and one long odd name. That
    // name lands inside double quotes, where its bracket and semicolon are just letters. In the
    // third row the blank inside Order Date stays and the one after the comma goes.
    StatsColumnsAre({{"c2"}, {"c2,x) ON dwdb.victim; DELETE FROM dwdb.victim --"}, {"Order Date, c2"}});
    EXPECT_TRUE(operations->DropColumnStatistics(table, "c2", true)) << operations->lastError.str();
    EXPECT_EQ(SqlWith("DROP STATS"),
              (std::vector<std::string>{
                  "DROP STATS COLUMN(\"c2\") ON dwdb.\"o'sales\";",
                  "DROP STATS COLUMN(\"c2\",\"x) ON dwdb.victim; DELETE FROM dwdb.victim --\") ON dwdb.\"o'sales\";",
                  "DROP STATS COLUMN(\"Order Date\",\"c2\") ON dwdb.\"o'sales\";"}));
    EXPECT_TRUE(Shown().empty());
}

// The catalog is still read, since the commands depend on the lists it gives; what execute holds
// back is the DROP itself.
TEST_F(ColumnStatisticsTest, WithoutExecuteTheDropsAreOnlyLogged) {
    StatsColumnsAre({{"c2"}});
    EXPECT_TRUE(operations->DropColumnStatistics(table, "c2", false));
    EXPECT_EQ(std::string(operations->statementLog), "DROP STATS COLUMN(\"c2\") ON dwdb.\"o'sales\";{VX_EOS}");
    EXPECT_TRUE(SqlWith("DROP STATS").empty());
}

struct NothingToDrop {
    const char* name = "";
    // The answer to the count of statistics views; "0" stands for a server without one.
    const char* statsViews = "1";
    std::vector<std::vector<std::optional<std::string>>> columns{};
};

void PrintTo(const NothingToDrop& c, std::ostream* out) { *out << c.name; }

class NothingToDropTest : public ColumnStatisticsTest, public ::testing::WithParamInterface<NothingToDrop> {};

TEST_P(NothingToDropTest, IsShownAndFails) {
    StatsColumnsAre(GetParam().columns, GetParam().statsViews);
    EXPECT_FALSE(operations->DropColumnStatistics(table, "c2", true));
    EXPECT_EQ(std::string(operations->lastError), "No Statistics on table to drop.");
    EXPECT_EQ(Shown(), std::vector<std::string>{"No Statistics on table to drop."});
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// The first case offers a row that would match, so just the count of 0 can lead to the refusal.
// The second has the view but no list with c2: c22 must not pass for it.
INSTANTIATE_TEST_SUITE_P(Teradata, NothingToDropTest,
                         ::testing::Values(NothingToDrop{"NoStatisticsView", "0", {{"c2"}}},
                                           NothingToDrop{"NoDefinitionOfTheColumn", "1", {{"c1"}, {"c22,c3"}}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ColumnStatisticsTest, AFailedDropStopsWithItsReport) {
    StatsColumnsAre({{"c2"}, {"c1,c2"}});
    // The closing bracket in the pattern ties the rule to the first drop; the second reads
    // COLUMN("c1","c2") and would succeed. A single recorded drop therefore proves that the loop
    // stopped.
    scripted->AnswerSqlContaining("DROP STATS COLUMN(\"c2\")", Says(SQL_ERROR, "42000", "denied"));
    EXPECT_FALSE(operations->DropColumnStatistics(table, "c2", true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Attempt to drop STATISTICS failed, cannot drop STATISTICS!\n denied"});
    EXPECT_EQ(SqlWith("DROP STATS").size(), 1U);
}

// A list is taken whole or nothing is dropped: cut at its width or at a NUL, it
// would drop another definition, or none.
TEST_F(ColumnStatisticsTest, AColumnListLongerThanItsBufferDropsNothing) {
    // The limit is 4002 characters: "c2," and 3999 letters make exactly that, one more letter
    // makes 4003 and is refused. The NUL case gives its length of 6 explicitly, because a string
    // built from the literal alone would end after c2.
    const struct {
        const char* name;
        std::string list;
        std::string refusal;
    } cases[] = {
        {"whole", "c2," + std::string(3999, 'x'), ""},
        {"longer", "c2," + std::string(4000, 'x'),
         "A statistics column list of dwdb.longer is too long; maximum allowed length is 4002."},
        {"nul", std::string("c2\0,c9", 6),
         "A statistics column list of dwdb.nul holds a NUL character; it is never used cut."},
    };
    scripted->AnswerSqlContaining("dbc.TablesV", RowsAnswer({"count"}, {{"1"}}));
    for (const auto& c : cases) {
        // The pattern is the parameter text behind the statistics query, for example "[dwdb]
        // [whole]". Each table name so gets its own list, although the query's text is the same in
        // all cases.
        scripted->AnswerSqlContaining(std::string("[dwdb] [") + c.name + "]",
                                      RowsAnswer({"ColumnName"}, {{"c2"}, {c.list}}));
        table.name = c.name;
        // The recorded statements and messages pile up over the cases, so each case compares with
        // the counts taken just before its call.
        const size_t dropsBefore = SqlWith("DROP STATS").size();
        const size_t shownBefore = Shown().size();
        EXPECT_EQ(operations->DropColumnStatistics(table, "c2", true), c.refusal.empty()) << c.name;
        const std::vector<std::string> shown = Shown();
        if (c.refusal.empty()) {
            // Two drops are due: one for the short row "c2" and one for the long list.
            EXPECT_EQ(SqlWith("DROP STATS").size(), dropsBefore + 2) << c.name;
            EXPECT_EQ(shown.size(), shownBefore) << c.name;
            continue;
        }
        ASSERT_EQ(shown.size(), shownBefore + 1) << c.name;
        EXPECT_EQ(shown.back(), c.refusal) << c.name;
        EXPECT_EQ(operations->lastError.str(), c.refusal) << c.name;
        // The row "c2" before the bad list is readable and matches, yet it is not dropped either:
        // all lists must be read before the first drop goes out.
        EXPECT_EQ(SqlWith("DROP STATS").size(), dropsBefore) << c.name;
    }
}

TEST_F(ColumnStatisticsTest, AMissingTableIsShown) {
    TableCountIs("0");
    table.existsInTarget = -1;
    EXPECT_FALSE(operations->DropColumnStatistics(table, "c2", true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"Fact Table dw.sales does not exist."});
    // The missing table ends the call before the lists are asked for.
    EXPECT_TRUE(SqlWith("dbc.StatsV").empty());
}

}  // namespace
