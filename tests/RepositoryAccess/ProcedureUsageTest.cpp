// The users of a procedure, their declared parameters and clearing procedure keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "RepositoryAccess/VxlProcedureUsage.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace {

using VxlTest::ObjectMetadataTest;
using enum Orlevant::ObjectType;

// Checks how the uses of a procedure are found, cleared and mined for parameters across the fact,
// load, dimension, source mapping and attribute tables. The first fixture stores users of
// procedure @1 in a real repository, where GetProcedureUsage, UpdateProcedureKeys and
// GetProcedureParameterValues must all see the same set of references. The second fixture replaces
// the database with scripted answers to provoke a failing statement and a failing connection. "@n"
// in the SQL is key n of this range.
constexpr VxlTest::KeyRange kProcedureUsageKeys = VxlTest::RepositoryKeys("ProcedureUsageTest");

class ProcedureUsageTest : public ObjectMetadataTest {
protected:
    ProcedureUsageTest() : ObjectMetadataTest(kProcedureUsageKeys) {}

    // Procedure @1 is used in each way the usage flags can tell apart: build and update by fact
    // @11, get by @14, load by @12, update and get by dimension @13, build by source mapping @51.
    // Fact @14 also builds with procedure @2, which must never be reported or cleared for @1. The
    // name of @11 has blanks around it that the list is expected to trim.
    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(@11, '  FACT_USE ', 5), (@12, 'LOAD_USE', 8), (@13, 'DIM_USE', 6), (@14, 'FACT_OTHER', 5)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_build_key, ft_update_key, ft_get_key) VALUES "
                    "(@11, @1, @1, 0), (@14, @2, 0, @1)");
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key, lt_procedure_key) VALUES (@12, @1)");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_update_key, dt_get_key) VALUES (@13, @1, @1)");
        db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name, "
                    "smt_build_key) VALUES (@51, @11, 'SM_USE', @1)");
    }
};

using ProcedureUsage = std::tuple<int, int, std::string, bool, bool, bool, bool>;

// Brings the rows into an order of their own, by object type and then by key, so the test does not
// depend on the order in which the query returns them. Tuples also give the rows the comparison
// that the expectation needs.
std::vector<ProcedureUsage> Sorted(const std::vector<structVxlProcedureUsage>& rows) {
    std::vector<ProcedureUsage> usages;
    for (const auto& row : rows) {
        usages.emplace_back(row.objType, row.objKey, row.name.str(), row.usedAsBuildKey, row.usedAsUpdateKey,
                            row.usedAsProcedureKey, row.usedAsGetKey);
    }
    std::sort(usages.begin(), usages.end());
    return usages;
}

TEST_P(ProcedureUsageTest, ListsEveryUserWithItsKindsOfUse) {
    std::vector<structVxlProcedureUsage> rows(1);  // rows are appended to what the list holds
    ASSERT_TRUE(meta.GetProcedureUsage(kProcedureUsageKeys.Key(1), rows)) << meta.lastError.str();
    // Removes the placeholder again. This works only because the call appends and leaves the first
    // row in place; if it cleared the list, a real user would be erased here and the comparison
    // would fail.
    rows.erase(rows.begin());
    const int fact = static_cast<int>(FactTable);
    // The expected rows must stand in the order Sorted produces, ascending by type and then key.
    // The four flags are build, update, procedure and get, so the dimension's false, true, false,
    // true means update and get.
    EXPECT_EQ(Sorted(rows),
              (std::vector<ProcedureUsage>{{fact, kProcedureUsageKeys.Key(11), "FACT_USE", true, true, false, false},
                                           {fact, kProcedureUsageKeys.Key(14), "FACT_OTHER", false, false, false, true},
                                           {static_cast<int>(Dimension), kProcedureUsageKeys.Key(13), "DIM_USE", false,
                                            true, false, true},
                                           {static_cast<int>(LoadTable), kProcedureUsageKeys.Key(12), "LOAD_USE", false,
                                            false, true, false},
                                           {static_cast<int>(SourceMapping), kProcedureUsageKeys.Key(51), "SM_USE",
                                            true, false, false, false}}));

    rows.clear();
    // Nothing refers to procedure @3. That is a success with an empty list, unlike a list that
    // could not be read.
    ASSERT_TRUE(meta.GetProcedureUsage(kProcedureUsageKeys.Key(3), rows));
    EXPECT_TRUE(rows.empty());
}

TEST_P(ProcedureUsageTest, ClearsEveryKeyOfTheProcedure) {
    // The attribute row holds the procedure's key in a general value column, a reference that
    // GetProcedureUsage does not list as a user but that has to be cleared as well.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1) VALUES (@13, 'E', @1)");
    ASSERT_TRUE(meta.UpdateProcedureKeys(kProcedureUsageKeys.Key(1))) << meta.lastError.str();
    // Only columns that hold the given key become 0: fact @14 loses its get key but keeps
    // procedure @2 as its build key. The query returns texts, hence KeyText and "0".
    EXPECT_EQ(db->Query("SELECT ft_obj_key, ft_build_key, ft_update_key, ft_get_key FROM vx_fact_tab "
                        "WHERE ft_obj_key IN (@11, @14) ORDER BY ft_obj_key"),
              (std::vector<VxlTest::Row>{{kProcedureUsageKeys.KeyText(11), "0", "0", "0"},
                                         {kProcedureUsageKeys.KeyText(14), kProcedureUsageKeys.KeyText(2), "0", "0"}}));
    EXPECT_EQ(db->Scalar("SELECT lt_procedure_key FROM vx_load_tab WHERE lt_obj_key = @12"), "0");
    EXPECT_EQ(db->Query("SELECT dt_update_key, dt_get_key FROM vx_dim_tab WHERE dt_obj_key = @13"),
              (std::vector<VxlTest::Row>{{"0", "0"}}));
    EXPECT_EQ(db->Scalar("SELECT ta_val_1 FROM vx_table_attributes WHERE ta_obj_key = @13"), "0");
    std::vector<structVxlProcedureUsage> rows;
    // Asking again for the users shows the effect through the other method: of the five users
    // before, four are gone.
    ASSERT_TRUE(meta.GetProcedureUsage(kProcedureUsageKeys.Key(1), rows));
    ASSERT_EQ(rows.size(), 1u);  // source mappings keep their keys
    EXPECT_EQ(rows[0].objType, static_cast<int>(SourceMapping));
}

TEST_P(ProcedureUsageTest, ParametersOfAllUsersResolveOnceEach) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "parameter names are compared with TRIM(BOTH FROM ...), which SQLite lacks";
    }
    // A comma closes each name in a list, including the last one.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_text_1) "
                "VALUES (@11, 'P', 'vxt7a,vxt7b,')");
    // This list belongs to the source mapping and repeats a name of the fact table's list in
    // capitals.
    db->Execute("INSERT INTO vx_source_mapping_att (sma_source_mapping_key, sma_build_parameter) "
                "VALUES (@51, 'VXT7B,vxt7c,trailing')");
    // vxt7c gets no row here, so it has a name but no value to resolve to.
    db->Execute("INSERT INTO dss_parameter (dss_parameter_name, dss_parameter_value) VALUES "
                "('vxt7a', 'one'), ('vxt7b', 'two')");

    structVxlProcedureInfo info;
    info.procKey = kProcedureUsageKeys.Key(1);
    // An empty object means all users of info.procKey, so the lists of fact @11 and source mapping
    // @51 are read together.
    ASSERT_TRUE(meta.GetProcedureParameterValues(info, structVxlObject{})) << meta.lastError.str();
    // Keyed by name, the result can be compared without relying on the order in which the users
    // are visited. The map tells capitals apart, so a second entry "VXT7B" would show up.
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : info.parameters) {
        values[name.str()] = value.str();
    }
    // "VXT7B" is the same name as "vxt7b"; "trailing" has no closing comma; an
    // unknown parameter keeps its token.
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"vxt7a", "one"}, {"vxt7b", "two"}, {"vxt7c", "$Pvxt7c$"}}));

    // An object of its own reads only its own list.
    structVxlProcedureInfo own;
    structVxlObject object;
    // Key and type together select the object; own.procKey stays unset because the users of a
    // procedure are not searched here. vxt7c must be missing although the source mapping that
    // lists it has @11 as its parent.
    object.objKey = kProcedureUsageKeys.Key(11);
    object.objType = static_cast<int>(FactTable);
    ASSERT_TRUE(meta.GetProcedureParameterValues(own, object));
    ASSERT_EQ(own.parameters.size(), 2u);
    // With a single list the parameters keep the order in which the list names them.
    EXPECT_EQ(own.parameters[0].first, "vxt7a");
    EXPECT_EQ(own.parameters[1].first, "vxt7b");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ProcedureUsageTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

// Failures that no test database produces on demand.
class ScriptedProcedureKeysTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the back end is moved into the dispatcher, which owns it
    // from then on. The globals supply the prefix "dbo." that the scripted answers below match on,
    // so they have to be set before a test builds a statement.
    void SetUp() override {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        scripted = backEnd.get();
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "dbo.", "repo", DbSqlServer, 1);
    }
    // The global outlives the test, so it is emptied here to keep it from reaching later tests in
    // the same program.
    void TearDown() override { MetaIdentifierUser.Empty(); }

    // Not owned; valid as long as dispatcher lives.
    VxlTest::ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
};

TEST_F(ScriptedProcedureKeysTest, OneFailedClearIsReportedAndTheOthersStillRun) {
    // Only statements containing this text get the error; it has to include the "dbo." prefix
    // exactly as the repository code writes it.
    scripted->AnswerSqlContaining("UPDATE dbo.vx_dim_tab", {SQL_ERROR, {}, -1, "42000", 1, "no dim table"});
    CVxlMetaCom meta;
    EXPECT_FALSE(meta.UpdateProcedureKeys(7301));
    int updates = 0;
    for (const std::string& sql : scripted->RecordedSql()) {
        // rfind with position 0 can match only at the very start, so this counts statements that
        // begin with UPDATE and leaves out others that merely contain the word.
        updates += sql.rfind("UPDATE ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(updates, 10);
    // The attribute update is the last statement sent, so the run went on to its end after the
    // failure in the dimension table.
    EXPECT_NE(scripted->RecordedSql().back().find("vx_table_attributes SET ta_val_1 = 0"), std::string::npos);
}

TEST_F(ScriptedProcedureKeysTest, NoRepositoryStatementIsNoUsageList) {
    // SQLSTATE 08001 is the ODBC state for a connection that could not be established.
    scripted->FailConnect("08001", 0, "server gone");
    CVxlMetaCom meta;
    std::vector<structVxlProcedureUsage> rows;
    // False keeps a caller from taking an unread list for a procedure that nobody uses, which
    // would be true with no rows.
    EXPECT_FALSE(meta.GetProcedureUsage(7301, rows));
    EXPECT_FALSE(meta.lastError.IsEmpty());
}

}  // namespace
