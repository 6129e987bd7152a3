// The statements of the target readers and writers on a repository we cannot run (SQL Server, schema "dbo.").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"

#include "RepositoryAccess/VxlConnectionTargetEntry.h"
#include "_COMMON/VxlConnection.h"

namespace {

class TargetStatementsTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // Runs every target and list operation once, with a quote in each caller's text.
    void RunEveryOperation() {
        // Every query finds no row.
        scripted->AnswerSqlContaining("SELECT", {SQL_SUCCESS, {{{"c"}, {}}}});
        structVxlTarget target;
        target.targetKey = 5;
        meta->GetTarget(target);
        meta->SelectTarget(5, target);
        target.name = kQuoted;
        target.database = kQuoted;
        target.attributes.owner = "own";
        meta->UpdateTarget(target);
        meta->UpdateProcedureTarget(7, 5);
        structVxlObject object;
        object.objKey = 8;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.targetKey = 5;
        object.name = kQuoted;
        meta->UpdateObjectTarget(object);
        int key = 0;
        meta->GetTargetConnectKey(5, key);
        CString user, password, dataSource;
        int dbType = 0, architecture = 0;
        meta->GetTargetConnectionInfo(5, user, password, dataSource, dbType, architecture);
        meta->GetObjectTargetKey(8, key);
        meta->CountConnectionTargets(3, key);
        std::vector<int> keys;
        meta->GetTabularObjectKeys(keys, 5);
        meta->GetObjectTargetColor(0, kQuoted);
        std::vector<structVxlConnectionTargetEntry> list;
        meta->GetConnectionTargetList(list);
        meta->GetDatabaseConnectionTargetList(list, true, true);
        std::vector<structVxlTarget> targets;
        std::vector<int> counts;
        meta->GetConnectionTargets(3, targets, counts);
    }

    static constexpr const char* kQuoted = "x' OR 'a'='a";
};

// Each repository table, wherever a statement names it, has the schema in front.
::testing::AssertionResult TablesHaveTheSchema(const std::string& sql) {
    for (const char* table : {"vx_dbc_target", "vx_obj_object", "vx_dbc_connect", "vx_pro_header", "vx_index_header"}) {
        for (size_t at = sql.find(table); at != std::string::npos; at = sql.find(table, at + 1)) {
            if (at < 4 || sql.compare(at - 4, 4, "dbo.") != 0) {
                return ::testing::AssertionFailure() << table << " without its schema in: " << sql;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TargetStatementsTest, StatementsAreQualifiedTranslatedAndFreeOfCallersTexts) {
    RunEveryOperation();
    std::string all;
    for (const std::string& sql : scripted->RecordedSql()) {
        if (sql.find("VxWrk") != std::string::npos || sql.find("vx_") == std::string::npos) {
            continue;  // error rows and connection set-up
        }
        all += sql + "\n";
        EXPECT_TRUE(TablesHaveTheSchema(sql));
        EXPECT_EQ(sql.find("%VX"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("OR 'a'"), std::string::npos) << sql;
        EXPECT_EQ(sql.back(), ';') << sql;
    }
    // the later statements of each operation ran too
    for (const char* part : {"dt_name = ?", "vx_pro_header SET ph_connect_key", "dbo.vx_index_header",
                             "oo_name = ?", "UseCount", "dc_db_type_ind = 12"}) {
        EXPECT_NE(all.find(part), std::string::npos) << part;
    }
}

}  // namespace
