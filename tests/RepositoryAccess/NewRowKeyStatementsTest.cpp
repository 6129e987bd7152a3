// The key of a new target or hierarchy on repository types we cannot run, each engine answering as it does,
// and a write that fails inside its transaction.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "ScriptedRepositoryFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

using VxlTest::ScriptedAnswer;

// A single row of one column; an empty optional is NULL.
ScriptedAnswer OneValue(std::optional<std::string> value) { return {SQL_SUCCESS, {{{"c"}, {{std::move(value)}}}}}; }

struct NewRowKeyCase {
    const char* name;
    int dbType;
    const char* dbmsName;  // what the engine's driver gives as SQL_DBMS_NAME
    // What the engine answers to a read of its session's generated key after the
    // INSERT, in a statement of its own.
    std::vector<std::pair<std::string, ScriptedAnswer>> sessionKeyAnswers;
    std::vector<std::string> targetStatements;     // on vx_dbc_target, in order
    std::vector<std::string> hierarchyStatements;  // on vx_hie_header and vx_hie_link, in order
};

// The sequence's CURRVAL when this session took no value from it: the INSERT's
// unqualified name reached the user's own sequence, not the schema's.
ScriptedAnswer NoCurrentValue(const std::string& sequence) {
    return {SQL_ERROR, {}, -1, "HY000", 8002,
            "[Oracle][ODBC][Ora]ORA-08002: sequence DBO." + sequence + ".CURRVAL is not yet defined in this session"};
}

const NewRowKeyCase kCases[] = {
    {"SQL Server: SCOPE_IDENTITY in a batch of its own is NULL",
     DbSqlServer,
     "Microsoft SQL Server",
     {{"SCOPE_IDENTITY", OneValue(std::nullopt)}},
     {"INSERT INTO dbo.vx_dbc_target (dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, dt_work_dir, "
      "dt_tgt_attributes) VALUES (?, 7, ?, ?, ?, ?, ?);",
      "SELECT MAX(dt_target_key) FROM dbo.vx_dbc_target WHERE dt_connect_key = 7 AND dt_name = ?;"},
     {"INSERT INTO dbo.vx_hie_header (hh_obj_key, hh_name, hh_description, hh_maintained_ind, hh_table_schema, "
      "hh_table_name) VALUES (9, ?, ?, 'N', NULL, NULL);",
      "SELECT MAX(hh_hie_key) FROM dbo.vx_hie_header WHERE hh_obj_key = 9 AND hh_name = ?;",
      "INSERT INTO dbo.vx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) VALUES "
      "(31, 9, 11, 12);"}},
    {"Oracle: the schema's sequence has no current value in this session",
     DbOracle,
     "Oracle",
     {{"vx_dbc_target_seq.currval", NoCurrentValue("VX_DBC_TARGET_SEQ")},
      {"vx_hierarchy_seq.currval", NoCurrentValue("VX_HIERARCHY_SEQ")}},
     {"INSERT INTO dbo.vx_dbc_target (dt_target_key, dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, "
      "dt_work_dir, dt_tgt_attributes) VALUES (vx_dbc_target_seq.nextval, ?, 7, ?, ?, ?, ?, ?)",
      "SELECT MAX(dt_target_key) FROM dbo.vx_dbc_target WHERE dt_connect_key = 7 AND dt_name = ?"},
     {"INSERT INTO dbo.vx_hie_header (hh_hie_key, hh_obj_key, hh_name, hh_description, hh_maintained_ind, "
      "hh_table_schema, hh_table_name) VALUES (vx_hierarchy_seq.nextval, 9, ?, ?, 'N', NULL, NULL)",
      "SELECT MAX(hh_hie_key) FROM dbo.vx_hie_header WHERE hh_obj_key = 9 AND hh_name = ?",
      "INSERT INTO dbo.vx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) VALUES "
      "(31, 9, 11, 12)"}},
    {"DB2: the session's identity value",
     DbDb2,
     "DB2/LINUXX8664",
     {{"IDENTITY_VAL_LOCAL", OneValue("31")}},
     {"INSERT INTO dbo.vx_dbc_target (dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, dt_work_dir, "
      "dt_tgt_attributes) VALUES (?, 7, ?, ?, ?, ?, ?);",
      "SELECT MAX(dt_target_key) FROM dbo.vx_dbc_target WHERE dt_connect_key = 7 AND dt_name = ?;"},
     {"INSERT INTO dbo.vx_hie_header (hh_obj_key, hh_name, hh_description, hh_maintained_ind, hh_table_schema, "
      "hh_table_name) VALUES (9, ?, ?, 'N', NULL, NULL);",
      "SELECT MAX(hh_hie_key) FROM dbo.vx_hie_header WHERE hh_obj_key = 9 AND hh_name = ?;",
      "INSERT INTO dbo.vx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) VALUES "
      "(31, 9, 11, 12);"}},
    {"Teradata: NULL into the identity column",
     DbTeradata,
     "Teradata",
     {},
     {"INSERT INTO dbo.vx_dbc_target (dt_target_key, dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, "
      "dt_work_dir, dt_tgt_attributes) VALUES (NULL, ?, 7, ?, ?, ?, ?, ?);",
      "SELECT MAX(dt_target_key) FROM dbo.vx_dbc_target WHERE dt_connect_key = 7 AND dt_name = ?;"},
     {"INSERT INTO dbo.vx_hie_header (hh_hie_key, hh_obj_key, hh_name, hh_description, hh_maintained_ind, "
      "hh_table_schema, hh_table_name) VALUES (NULL, 9, ?, ?, 'N', NULL, NULL);",
      "SELECT MAX(hh_hie_key) FROM dbo.vx_hie_header WHERE hh_obj_key = 9 AND hh_name = ?;",
      "INSERT INTO dbo.vx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) VALUES "
      "(31, 9, 11, 12);"}},
};

void PrintTo(const NewRowKeyCase& c, std::ostream* os) { *os << c.name; }

class NewRowKeyStatementsTest : public VxlTest::ScriptedRepositoryTest,
                                public ::testing::WithParamInterface<NewRowKeyCase> {
protected:
    void SetUp() override {
        ScriptedRepositoryTest::SetUp();
        const NewRowKeyCase& c = GetParam();
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", c.dbType, 1);
        scripted->SetInfoText(SQL_DBMS_NAME, c.dbmsName);
        for (const auto& [query, answer] : c.sessionKeyAnswers) {
            scripted->AnswerSqlContaining(query, answer);
        }
        // Inside the transaction that wrote it, the new row is there to be read.
        for (const char* readBack : {"MAX(dt_target_key)", "MAX(hh_hie_key)"}) {
            scripted->AnswerSqlContaining(readBack, OneValue("31"));
        }
    }
};

TEST_P(NewRowKeyStatementsTest, NewTargetGetsTheKeyOfItsRow) {
    structVxlTarget target;
    target.name = "t'x";
    target.connection.connectKey = 7;
    int key = 0;
    ASSERT_TRUE(meta->CreateTarget(target, key)) << meta->lastError.str();
    EXPECT_EQ(key, 31);
    EXPECT_EQ(RecordedSqlContaining("vx_dbc_target"), GetParam().targetStatements);
}

TEST_P(NewRowKeyStatementsTest, NewHierarchyLinksGoToItsRow) {
    ASSERT_TRUE(meta->CopyHierarchy(9, "Geo's", "about", {{11, 12}})) << meta->lastError.str();
    EXPECT_EQ(RecordedSqlContaining("vx_hie_"), GetParam().hierarchyStatements);
}

INSTANTIATE_TEST_SUITE_P(RepositoryTypes, NewRowKeyStatementsTest, ::testing::ValuesIn(kCases));

class FailedWriteInTransactionTest : public VxlTest::ScriptedRepositoryTest {};

// The rollback runs on the failing statement's slot while the slot is still taken;
// the slot is given back after it, never before.
TEST_F(FailedWriteInTransactionTest, KeepsItsSlotUntilTheRollback) {
    scripted->SetInfoText(SQL_DBMS_NAME, "Microsoft SQL Server");
    const auto createTarget = [&] {
        structVxlTarget target;
        target.name = "t";
        target.connection.connectKey = 7;
        int key = 0;
        return meta->CreateTarget(target, key);
    };
    const struct {
        const char* name;
        const char* failing;
        std::function<bool()> write;
    } cases[] = {
        {"new target's insert", "INSERT INTO dbo.vx_dbc_target", createTarget},
        {"new target's key read-back", "MAX(dt_target_key)", createTarget},
        {"new hierarchy's key read-back", "MAX(hh_hie_key)",
         [&] { return meta->CopyHierarchy(9, "geo", "", {{11, 12}}); }},
        {"hierarchy delete of the copier", "DELETE FROM dbo.vx_hie_link",
         [&] { return CVxlHierarchyCopier::CreateForDimension(meta.get(), 9)->DeleteHierarchy(31, 9); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAnswer failed{SQL_ERROR, {}, -1, "42000", 1, "refused"};
        failed.times = 1;
        scripted->AnswerSqlContaining(c.failing, failed);
        EXPECT_FALSE(c.write());
        const std::vector<std::string> trail = scripted->RecordedClosesAndTransactionEnds();
        ASSERT_GE(trail.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(trail.end() - 2, trail.end()),
                  (std::vector<std::string>{"rollback", "close"}));
        for (int slot = 0; slot < MetaPoolSize; ++slot) {
            EXPECT_FALSE(meta->stmtInUse[slot]) << "slot " << slot;
        }
    }
}

}  // namespace
