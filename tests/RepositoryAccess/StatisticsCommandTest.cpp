// Statistics commands (stored, substituted or generated per database type) and tablespaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "CStringBytes.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"
#include "RepositoryAccess/VxlTypeTablespaces.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"

namespace {

using VxlTest::ObjectMetadataTest;
using enum Orlevant::ObjectType;

constexpr VxlTest::KeyRange kStatisticsCommandKeys = VxlTest::RepositoryKeys("StatisticsCommandTest");

// One object on one database type asked for one action, and the command expected.
struct CommandCase {
    int dbType;
    Orlevant::ObjectType objectType;
    int action;
    const char* expected;
};

// The table SALES (@50) of schema dw, and its index IX_SALES (@51), whose owner
// is read from the repository as the fact table @52 OWNER.
class StatisticsCommandTest : public ObjectMetadataTest {
protected:
    StatisticsCommandTest() : ObjectMetadataTest(kStatisticsCommandKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        ClearRows();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@52, 'OWNER', 5)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@52)");
        db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) "
                    "VALUES (@51, @52, 'IX_SALES')");
    }
    void TearDown() override {
        ClearRows();
        ObjectMetadataTest::TearDown();
    }
    // The default commands (object key 0) and the type rows are shared: only ours go.
    void ClearRows() {
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = 0 AND ta_type = 'S'");
        db->Execute("DELETE FROM vx_obj_type WHERE ot_type_key IN (5, 6, 10)");
    }

    static structVxlObject Object(Orlevant::ObjectType objectType, int dbType, const char* name = nullptr) {
        structVxlObject object;
        const bool isIndex = objectType == Index;
        object.objType = static_cast<int>(objectType);
        object.objKey = isIndex ? kStatisticsCommandKeys.Key(51) : kStatisticsCommandKeys.Key(50);
        object.name = name != nullptr ? name : isIndex ? "IX_SALES" : "SALES";
        object.sqlName = isIndex ? object.name : "dw." + object.name;
        object.schema = "dw";
        object.dbType = dbType;
        object.effectiveDbType = dbType;
        return object;
    }

    // The command, or "refused: <last error>" when the method returned false.
    std::string Command(const structVxlObject& object, int action) {
        CString command = "not emptied";
        if (!meta.GetStatisticsCommand(object, action, command)) {
            return "refused: " + meta.lastError.str();
        }
        return command.str();
    }

    void ExpectCommands(const std::vector<CommandCase>& cases) {
        for (const CommandCase& c : cases) {
            EXPECT_EQ(Command(Object(c.objectType, c.dbType), c.action), c.expected)
                << DatabaseTypeName(c.dbType).str() << " type " << static_cast<int>(c.objectType) << " action "
                << c.action;
        }
    }
};

TEST_P(StatisticsCommandTest, GeneratedPerDatabaseTypeAndAction) {
    ExpectCommands({
        {DbSqlServer, FactTable, 11, "UPDATE STATISTICS dw.SALES WITH FULLSCAN "},
        {DbSqlServer, FactTable, 14, "UPDATE STATISTICS dw.SALES WITH SAMPLE 3 PERCENT "},
        {DbSqlServer, Index, 13, "UPDATE STATISTICS OWNER IX_SALES WITH FULLSCAN "},
        {DbSqlServer, Index, 12, "UPDATE STATISTICS OWNER IX_SALES WITH SAMPLE 3 PERCENT "},
        // DB2 runs them through ADMIN_CMD; the full form keeps its two blanks before WITH.
        {DbDb2, FactTable, 11,
         "CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE dw.SALES  WITH DISTRIBUTION AND DETAILED INDEXES ALL ')"},
        {DbDb2, FactTable, 12, "CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE dw.SALES ')"},
        {DbDb2, Index, 14, "CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE OWNER FOR INDEXES IX_SALES')"},
        {DbTeradata, FactTable, 13, "COLLECT STATISTICS ON dw.SALES "},
        {DbTeradata, FactTable, 12, "refused: Quick Statistics/Analyze (Sampling) not available for Teradata Tables"},
        {DbTeradata, Index, 12, "COLLECT STATISTICS USING SAMPLE ON IX_SALES "},
        {DbOracle, FactTable, 11, "ANALYZE TABLE dw.SALES COMPUTE STATISTICS "},
        {DbOracle, Index, 12, "ANALYZE INDEX IX_SALES ESTIMATE STATISTICS SAMPLE 3 PERCENT "},
        {DbOracle, FactTable, 13,
         "BEGIN dbms_stats.gather_table_stats(ownname=>'dw', tabname=>'SALES' , cascade=>TRUE); END;"},
        {DbOracle, FactTable, 14,
         "BEGIN dbms_stats.gather_table_stats(ownname=>'dw', tabname=>'SALES' ,estimate_percent=>'3' , "
         "cascade=>TRUE); END;"},
        // An action outside 11-14 is the package form without a sample.
        {DbOracle, FactTable, 0,
         "BEGIN dbms_stats.gather_table_stats(ownname=>'dw', tabname=>'SALES' , cascade=>TRUE); END;"},
        // The index's owner is the table's schema, which the owner lookup leaves empty here.
        {DbOracle, Index, 14,
         "BEGIN dbms_stats.gather_index_stats(ownname=>'', indname=>'IX_SALES' ,estimate_percent=>'3' ); END;"},
        {DbNetezza, FactTable, 11, "GENERATE STATISTICS ON dw.SALES "},
        {DbNetezza, Index, 14, "refused: Quick Statistics/Analyze (Sampling) not available for Netezza Tables"},
        {DbGreenplum, FactTable, 13, "ANALYZE dw.SALES "},
        {DbGreenplum, FactTable, 12, "refused: Quick Statistics/Analyze (Sampling) not available for Greenplum Tables"},
        {DbParAccel, FactTable, 14, "refused: Quick Statistics/Analyze (Sampling) not available for ParAccel Tables"},
        // No command for these, and no failure.
        {DbPdw, FactTable, 11, ""},
        {DbHive, FactTable, 12, ""},
        {DbTabular, Index, 13, ""},
    });
}

TEST_P(StatisticsCommandTest, NamesCannotBreakOutOfTheGeneratedStatement) {
    // Inside the statistics package's literals a quote is doubled.
    EXPECT_EQ(Command(Object(FactTable, DbOracle, "O'SALES"), 13),
              "BEGIN dbms_stats.gather_table_stats(ownname=>'dw', tabname=>'O''SALES' , cascade=>TRUE); END;");
    // A bare index name that is no plain identifier is quoted as one: on SQL Server in
    // brackets, for under SET QUOTED_IDENTIFIER OFF T-SQL reads "..." as a string literal.
    EXPECT_EQ(Command(Object(Index, DbSqlServer, "IX; DROP TABLE x"), 11),
              "UPDATE STATISTICS OWNER [IX; DROP TABLE x] WITH FULLSCAN ");
    EXPECT_EQ(Command(Object(Index, DbDb2, "IX\"Q"), 11),
              "CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE OWNER FOR INDEXES \"IX\"\"Q\"')");
}

// The statistics package's literals are Oracle's own literal form: a name that no
// literal carries (a NUL, where the driver would end the statement) is refused, never cut.
TEST_P(StatisticsCommandTest, NamesNoLiteralCarriesAreRefused) {
    structVxlObject object = Object(FactTable, DbOracle);
    object.name = VxlTest::CStringBytes(std::string_view("SA\0LES", 6));
    const std::string command = Command(object, 13);
    EXPECT_EQ(command.rfind("refused: ", 0), 0u) << command;
    EXPECT_NE(command.find("The object's name holds a NUL character"), std::string::npos) << command;
    // Nor does a name of the statement: the driver would end the statement at it.
    object.effectiveDbType = DbGreenplum;
    object.typeName = "Fact Table";
    object.sqlName = VxlTest::CStringBytes(std::string_view("dw.SA\0LES", 9));
    EXPECT_EQ(Command(object, 11).rfind("refused: Fact Table SA has a name that is not an identifier of Greenplum", 0),
              0u)
        << Command(object, 11);
}

// A part of a table's qualified name that is no plain identifier is quoted as one;
// plain parts and parts the target's encapsulation already encloses stay as they are.
TEST_P(StatisticsCommandTest, QualifiedTableNamesAreQuotedPartByPart) {
    const struct {
        int dbType;
        int action;
        const char* sqlName;
        const char* expected;
    } cases[] = {
        {DbSqlServer, 11, "dw.SALES; DROP TABLE x", "UPDATE STATISTICS dw.[SALES; DROP TABLE x] WITH FULLSCAN "},
        {DbSqlServer, 13, "dw.S]Q", "UPDATE STATISTICS dw.[S]]Q] WITH FULLSCAN "},
        {DbSqlServer, 14, "D..SALES", "UPDATE STATISTICS D..SALES WITH SAMPLE 3 PERCENT "},
        {DbDb2, 12, "dw.S\"Q", "CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE dw.\"S\"\"Q\" ')"},
        {DbOracle, 11, "my dw.SALES", "ANALYZE TABLE \"my dw\".SALES COMPUTE STATISTICS "},
        {DbOracle, 12, "\"my.dw\".SALES", "ANALYZE TABLE \"my.dw\".SALES ESTIMATE STATISTICS SAMPLE 3 PERCENT "},
        {DbTeradata, 13, "dw.SALES--", "COLLECT STATISTICS ON dw.\"SALES--\" "},
        {DbNetezza, 11, "dw.SALES)", "GENERATE STATISTICS ON dw.\"SALES)\" "},
        {DbGreenplum, 13, "dw.SALES;", "ANALYZE dw.\"SALES;\" "},
    };
    for (const auto& c : cases) {
        structVxlObject table = Object(FactTable, c.dbType);
        table.sqlName = c.sqlName;
        EXPECT_EQ(Command(table, c.action), c.expected) << c.sqlName;
    }
}

// The generated command writes every name under the live server's rules, the index's
// table (which the repository looks up itself) included: past the limit it is refused.
TEST_P(StatisticsCommandTest, NamesPastTheLiveLimitAreRefusedTheIndexsTableToo) {
    // A DB2 server whose driver answers 4 for SQL_MAX_TABLE_NAME_LEN (the live limit,
    // which may be shorter than the documented one): the index's table OWNER is one past it.
    NameRules live = DocumentedNameRules(DbDb2);
    live.tableLimit.most = 4;
    structVxlObject index = Object(Index, DbDb2);
    index.typeName = "Index";
    CString command = "not emptied";
    EXPECT_FALSE(meta.GetStatisticsCommand(index, 14, command, &live));
    EXPECT_EQ(meta.lastError.str(),
              "Index IX_SALES has a name that is more than a name of DB2 can be (OWNER is a name of 5 bytes, more "
              "than the 4 that DB2 keeps): OWNER; nothing was changed");
    EXPECT_TRUE(command.IsEmpty()) << command.str();
    live.tableLimit.most = 5;
    EXPECT_TRUE(meta.GetStatisticsCommand(index, 14, command, &live)) << meta.lastError.str();
    EXPECT_EQ(command, "CALL SYSPROC.ADMIN_CMD('RUNSTATS ON TABLE OWNER FOR INDEXES IX_SALES')");
    // A table's own name on PostgreSQL's limit: 64 bytes are one past it.
    const std::string name64(64, 's');
    const NameRules greenplum = DocumentedNameRules(DbGreenplum);
    structVxlObject table = Object(FactTable, DbGreenplum, name64.c_str());
    EXPECT_FALSE(meta.GetStatisticsCommand(table, 11, command, &greenplum));
    EXPECT_NE(meta.lastError.Find("a name of 64 bytes, more than the 63"), -1) << meta.lastError.str();
}

TEST_P(StatisticsCommandTest, StoredCommandsWinAndAreSubstituted) {
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_5, ta_text_6, ta_text_7, ta_text_8, "
                "ta_text_9, ta_text_10, ta_text_11, ta_text_12) VALUES "
                "(0, 'S', 'default analyze', 'default quick', 'default stats', 'default quick stats', "
                "'index analyze', 'index quick', 'index stats', 'index quick stats'), "
                "(@50, 'S', '  own analyze $TABLE$  ', '   ', NULL, 'it''s own', "
                "'never read', NULL, NULL, NULL), "
                "(@51, 'S', NULL, 'index own quick', NULL, NULL, NULL, NULL, NULL, NULL)");
    ExpectCommands({
        {DbOracle, FactTable, 11, "own analyze SALES"},  // the object's own row, trimmed and substituted
        {DbOracle, FactTable, 12, "default quick"},      // blanks count as none
        {DbOracle, FactTable, 13, "default stats"},      // NULL counts as none
        {DbOracle, FactTable, 0, "default stats"},       // any other action reads "Statistics"
        {DbOracle, Index, 12, "index own quick"},        // an index's own row: the table columns
        {DbOracle, Index, 11, "index analyze"},          // its default: the index columns
        {DbOracle, Index, 14, "index quick stats"},
        {DbDb2, FactTable, 14, "CALL SYSPROC.ADMIN_CMD('it''s own')"},  // stored commands are wrapped too
        {DbTeradata, FactTable, 12, "default quick"},                   // a stored sampled command is never refused
    });
}

TEST_P(StatisticsCommandTest, IndexWithoutOwnerFailsEvenWithAStoredCommand) {
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_5) VALUES (@53, 'S', 'stored')");
    structVxlObject orphan = Object(Index, DbOracle);
    orphan.objKey = kStatisticsCommandKeys.Key(53);
    CString command;
    EXPECT_FALSE(meta.GetStatisticsCommand(orphan, 11, command));
    EXPECT_EQ(orphan.objKey, kStatisticsCommandKeys.Key(53));  // the caller's record stays as it was
}

TEST_P(StatisticsCommandTest, TablespacesOfTheTableLikeTypes) {
    db->Execute("INSERT INTO vx_obj_type (ot_type_key, ot_tablespace, ot_index_tablespace) VALUES "
                "(5, ' FACT_TS ', 'FACT_IX '), (6, NULL, NULL), (10, 'INDEX_TS', 'INDEX_IX')");
    std::vector<structVxlTypeTablespaces> rows = meta.GetTablespaces();
    std::sort(rows.begin(), rows.end(),
              [](const auto& left, const auto& right) { return left.objectTypeKey < right.objectTypeKey; });
    ASSERT_EQ(rows.size(), 2u) << meta.lastError.str();  // indexes are not asked for
    EXPECT_EQ(rows[0].objectTypeKey, static_cast<int>(FactTable));
    EXPECT_EQ(rows[0].tablespace, "FACT_TS");
    EXPECT_EQ(rows[0].indexTablespace, "FACT_IX");
    EXPECT_EQ(rows[1].objectTypeKey, static_cast<int>(Dimension));
    EXPECT_EQ(rows[1].tablespace, "");
    EXPECT_EQ(rows[1].indexTablespace, "");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, StatisticsCommandTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
