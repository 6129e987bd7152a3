// Procedure information and update-procedure modification on a SQL Server repository we cannot run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"

#include "_COMMON/VxlProcedureInfo.h"

namespace {

using Cell = std::optional<std::string>;
using VxlTest::RowsAnswer;
using VxlTest::ScriptedAnswer;

// One header row of the procedure query: header, target connection, target and
// the connection's database.
std::vector<Cell> HeaderRow(Cell targetKey, Cell database, Cell schema) {
    return {"5",  "load p", "",       "P",  "0",  "3",  "9",  "2",  "2",  targetKey, database, schema,
            "",   "",       "",       "",   "",   "",   "",   "",   "Generated", "", "CDB"};
}

class ProcedureInfoStatementsTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // The header query of the key answers the row.
    void AnswerHeader(int key, std::vector<Cell> row) {
        scripted->AnswerSqlContaining("vx_user_adm  ON ph_user_key = ua_user_key WHERE ph_obj_key = " +
                                          std::to_string(key) + " ",
                                      {SQL_SUCCESS, {{{}, {std::move(row)}}}});
    }
};

struct NameCase {
    const char* name;
    int key;
    std::vector<Cell> row;
    const char* sqlName;
    const char* callName;
};

const NameCase kNameCases[] = {
    // The target's database is empty: the connection's, then two points before the name.
    {"database without schema", 5, HeaderRow("4", "", ""), "CDB..load p", "load p"},
    // No target: SQL Server's current schema.
    {"no target", 6, HeaderRow(std::nullopt, std::nullopt, std::nullopt), "CDB.dbo.load p", "dbo.load p"},
    {"database and schema", 7, HeaderRow("4", "WH", "stg "), "WH.stg.load p", "stg.load p"},
};

TEST_F(ProcedureInfoStatementsTest, SqlServerNamesAndCallNames) {
    for (const NameCase& item : kNameCases) {
        AnswerHeader(item.key, item.row);
        structVxlProcedureInfo info;
        info.procKey = item.key;
        ASSERT_TRUE(meta->GetProcedureInfo(info)) << item.name << ": " << meta->lastError.str();
        EXPECT_EQ(info.procSqlName.str(), item.sqlName) << item.name;
        EXPECT_EQ(info.callName.str(), item.callName) << item.name;
    }
}

TEST_F(ProcedureInfoStatementsTest, ANameIsLookedUpAsABoundValue) {
    scripted->AnswerSqlContaining("WHERE ph_name = ? ", {SQL_SUCCESS, {{{}, {HeaderRow("4", "WH", "stg")}}}});
    structVxlProcedureInfo info;
    info.procName = "x' OR '1'='1";
    ASSERT_TRUE(meta->GetProcedureInfo(info)) << meta->lastError.str();
    const std::vector<std::string> queries = RecordedSqlContaining("ph_name");
    ASSERT_EQ(queries.size(), 2u);  // the header and its attribute
    for (const std::string& sql : queries) {
        EXPECT_NE(sql.find("WHERE ph_name = ? ;"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("OR"), std::string::npos) << sql;
    }
}

// Whether the procedure runs on its own connection is its setting's one letter:
// a setting holding more, or a NUL after its "Y", is refused rather than read as
// "Y"; a setting that cannot be asked for is no.
TEST_F(ProcedureInfoStatementsTest, TheOwnConnectionSettingIsReadWholeOrRefused) {
    const struct {
        const char* name;
        std::optional<ScriptedAnswer> setting;
        bool read;
        bool useProcConnection;
        std::string lastError;
    } cases[] = {
        {"Y", RowsAnswer({"ta_ind_1"}, {{"Y"}}), true, true, ""},
        {"no setting row", RowsAnswer({"ta_ind_1"}, {}), true, false, ""},
        {"the setting cannot be asked for", std::nullopt, true, false, ""},
        {"a NUL after the letter", RowsAnswer({"ta_ind_1"}, {{std::string("Y\0N", 3)}}), false, false,
         "The own connection flag of procedure 5: The value of ta_ind_1 in row 1 holds a NUL character; it is "
         "never used cut."},
        {"two letters", RowsAnswer({"ta_ind_1"}, {{"YN"}}), false, false,
         "The own connection flag of procedure 5 is too long; maximum allowed length is 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerHeader(5, HeaderRow("4", "WH", "stg"));
        ScriptedAnswer setting = c.setting ? *c.setting : ScriptedAnswer{SQL_ERROR, {}};
        setting.times = 1;
        scripted->AnswerSqlContaining("SELECT ta_ind_1 ", setting);
        structVxlProcedureInfo info;
        info.procKey = 5;
        meta->lastError.Empty();
        EXPECT_EQ(meta->GetProcedureInfo(info), c.read) << meta->lastError.str();
        EXPECT_EQ(info.useProcConnection, c.useProcConnection);
        if (!c.read) {
            EXPECT_EQ(meta->lastError.str(), c.lastError);
        }
    }
}

TEST_F(ProcedureInfoStatementsTest, SqlServersFirstDayMeansNeverUpdated) {
    const char* const kQuery = "SELECT ph.ph_updated FROM dbo.vx_pro_header ph JOIN dbo.vx_fact_tab abc ON "
                               "abc.ft_update_key = ph.ph_obj_key WHERE abc.ft_obj_key = 7;";
    scripted->AnswerSqlContaining("WHERE abc.ft_obj_key = 7;", {SQL_SUCCESS, {{{}, {{"1900-01-01 00:00:00"}}}}});
    scripted->AnswerSqlContaining("WHERE abc.ft_obj_key = 8;", {SQL_SUCCESS, {{{}, {{"2026-01-01 00:00:00"}}}}});
    const int fact = static_cast<int>(Orlevant::ObjectType::FactTable);
    EXPECT_FALSE(meta->IsUpdateProcedureModified(fact, 7));
    EXPECT_TRUE(meta->IsUpdateProcedureModified(fact, 8));
    EXPECT_EQ(RecordedSqlContaining("ph.ph_updated").front(), kQuery);
}

}  // namespace
