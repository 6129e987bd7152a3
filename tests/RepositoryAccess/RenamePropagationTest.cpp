// A column rename followed through joins, OLAP sources and indexes, and object timestamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlColumnRename.h"
#include "TableAway.h"
#include "RepositorySuite.h"

namespace {

using VxlTest::TableAway;

constexpr VxlTest::KeyRange kKeys = VxlTest::RepositoryKeys("RenamePropagationTest");

constexpr int kObject = kKeys.Key(1);
constexpr int kColumn = 81;

// The table sales_fact (@1) whose column cust_id (81) becomes customer_id, with
// neighbours that differ by what "_" would match as a wildcard: the table
// sales1fact and the column cust1id must keep their names.
class RenamePropagationTest : public VxlTest::RepositorySuite {
protected:
    RenamePropagationTest() : RepositorySuite(kKeys) {}


    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_joins WHERE tj_join_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_olap_dim WHERE od_obj_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_olap_dim_att_src WHERE odas_att_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_olap_mgp WHERE om_mgp_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_olap_mgp_dim WHERE omd_mgp_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_olap_mgp_mea WHERE omm_mgp_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_index_col WHERE ic_index_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_cube_tab WHERE ct_obj_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_olap_cube WHERE oc_obj_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN @1 AND @99");
    }

    // Every kind of row that refers to a column by name or key, each with
    // neighbours that must stay as they are.
    void ArrangeReferences() {
        db->Execute("INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_col_key, tj_parent_column, "
                    "tj_child_obj_key, tj_child_col_key, tj_child_column) VALUES "
                    "(@1, @1, 81, 'stale', @2, 91, 'cust_id'), "
                    "(@2, @2, 92, 'cust_id', @1, 81, 'cust_id'), "
                    "(@3, @1, 82, 'cust_id', @1, 83, 'cust_id')");
        db->Execute("INSERT INTO vx_olap_dim (od_obj_key, od_source_table, od_source_column) VALUES "
                    "(@1, 'sales_fact', 'cust_id'), (@2, 'sales1fact', 'cust_id'), "
                    "(@3, 'sales_fact', 'cust1id')");
        db->Execute("INSERT INTO vx_olap_dim_att_src (odas_att_key, odas_table, odas_column) VALUES "
                    "(@1, 'SALES_FACT', 'CUST_ID'), (@2, 'sales1fact', 'cust_id'), (@3, 'sales_fact', 'cust1id')");
        db->Execute("INSERT INTO vx_olap_mgp (om_mgp_key, om_source_table) VALUES "
                    "(@11, 'sales_fact'), (@12, 'Sales_Fact'), (@13, 'sales1fact')");
        db->Execute("INSERT INTO vx_olap_mgp_dim (omd_mgp_key, omd_mgp_column) VALUES "
                    "(@11, 'cust_id'), (@12, 'Cust_Id'), (@13, 'cust_id'), (@11, 'cust1id')");
        db->Execute("INSERT INTO vx_olap_mgp_mea (omm_mgp_key, omm_source_column) VALUES "
                    "(@11, 'CUST_ID'), (@13, 'cust_id'), (@12, 'cust1id')");
        db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES "
                    "(@21, @1, 'ix_sales'), (@22, @2, 'ix_other')");
        db->Execute("INSERT INTO vx_index_col (ic_index_key, ic_obj_key, ic_column) VALUES "
                    "(@21, @1, 'cust_id'), (@22, @2, 'cust_id'), (@21, @1, 'cust1id')");
    }

    std::vector<structVxlColumnRename> Rename(const char* newName = "customer_id") {
        return meta.PropagateColumnRename("", kObject, "sales_fact", kColumn, "cust_id", newName);
    }

    // The rows of a query, each as its columns joined with "|".
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        for (const VxlTest::Row& row : db->Query(sql)) {
            std::string text;
            for (const auto& value : row) {
                text += (text.empty() ? "" : "|") + value.value_or("<NULL>");
            }
            rows.push_back(text);
        }
        return rows;
    }

    CVxlMetaCom meta;
};

using Texts = std::vector<std::string>;

::testing::AssertionResult NoFailures(const std::vector<structVxlColumnRename>& failures) {
    if (failures.empty()) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const auto& failure : failures) {
        result << failure.repositoryTable.str() << failure.column.str() << ": " << failure.message.str() << "\n";
    }
    return result;
}

TEST_P(RenamePropagationTest, ReachesEveryKindOfReferenceAndNoNeighbour) {
    ArrangeReferences();
    ASSERT_TRUE(NoFailures(Rename()));

    // Each kind of reference as "key|name" rows, ours only, after the rename.
    const struct {
        const char* what;
        const char* table;
        const char* key;
        const char* name;
        Texts expected;
    } kinds[] = {
        // Joins by key, both sides, whatever name they held.
        {"join parents", "vx_table_joins", "tj_join_key", "tj_parent_column",
         {"@1|customer_id", "@2|cust_id", "@3|cust_id"}},
        {"join children", "vx_table_joins", "tj_join_key", "tj_child_column",
         {"@1|cust_id", "@2|customer_id", "@3|cust_id"}},
        {"dimension sources", "vx_olap_dim", "od_obj_key", "od_source_column",
         {"@1|customer_id", "@2|cust_id", "@3|cust1id"}},
        {"attribute sources", "vx_olap_dim_att_src", "odas_att_key", "odas_column",
         {"@1|customer_id", "@2|cust_id", "@3|cust1id"}},
        // Both measure groups on the table, whatever the letter case of its name.
        {"measure-group dimensions", "vx_olap_mgp_dim", "omd_mgp_key", "omd_mgp_column",
         {"@11|cust1id", "@11|customer_id", "@12|customer_id", "@13|cust_id"}},
        {"measures", "vx_olap_mgp_mea", "omm_mgp_key", "omm_source_column",
         {"@11|customer_id", "@12|cust1id", "@13|cust_id"}},
        // Only the object's own indexes.
        {"index columns", "vx_index_col", "ic_index_key", "ic_column",
         {"@21|cust1id", "@21|customer_id", "@22|cust_id"}},
    };
    for (const auto& kind : kinds) {
        const std::string key = kind.key;
        const std::string name = kind.name;
        Texts expected;
        for (const std::string& row : kind.expected) {
            expected.push_back(kKeys.Fill(row));
        }
        EXPECT_EQ(Rows("SELECT " + key + ", " + name + " FROM " + kind.table + " WHERE " + key +
                       " BETWEEN @1 AND @99 ORDER BY " + key + ", " + name),
                  expected)
            << kind.what;
    }
}

TEST_P(RenamePropagationTest, NamesWithQuotesAndNoReferencesAreNoFailure) {
    EXPECT_TRUE(NoFailures(Rename()));
    ArrangeReferences();
    ASSERT_TRUE(NoFailures(Rename("o'brien")));
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = @21 AND ic_column LIKE 'o%'"),
              Texts{"o'brien"});
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = @1"), Texts{"o'brien"});
}

TEST_P(RenamePropagationTest, FailedStatementsAreListedAndTheOthersStillRun) {
    ArrangeReferences();
    std::vector<structVxlColumnRename> failures;
    {
        TableAway away(*db, "vx_olap_dim_att_src");
        TableAway awayToo(*db, "vx_olap_mgp_dim");
        failures = Rename();
    }
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].repositoryTable, "vx_olap_dim_att_src ");
    EXPECT_EQ(failures[0].column, "odas_column");
    EXPECT_EQ(failures[0].message.Left(46), "An update statement failed during propagation ");
    // One entry per measure group, in key order of the fetch.
    std::vector<std::string> groups;
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(failures[i].repositoryTable, "vx_olap_mgp_dim ");
        EXPECT_EQ(failures[i].column, "omd_mgp_column");
        groups.push_back(failures[i].message.Left(15).str());
    }
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{kKeys.Fill("Key(@11) - An "), kKeys.Fill("Key(@12) - An ")}));
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = @1"), Texts{"customer_id"});
    EXPECT_EQ(Rows("SELECT omm_source_column FROM vx_olap_mgp_mea WHERE omm_mgp_key = @11"), Texts{"customer_id"});
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = @21 AND ic_column LIKE 'customer%'"),
              Texts{"customer_id"});
}

TEST_P(RenamePropagationTest, UnreadableMeasureGroupsAndNoStatementAreNotSuccess) {
    ArrangeReferences();
    std::vector<structVxlColumnRename> failures;
    {
        TableAway away(*db, "vx_olap_mgp");
        failures = Rename();
    }
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].repositoryTable, "vx_olap_mgp_dim ");
    EXPECT_EQ(failures[0].message.Left(46), "An update statement failed during propagation ");
    EXPECT_EQ(failures[1].repositoryTable, "vx_olap_mgp_mea ");
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = @21 AND ic_column LIKE 'customer%'"),
              Texts{"customer_id"});

    std::vector<std::unique_ptr<MetaStatement>> held;
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        held.push_back(std::make_unique<MetaStatement>(meta));
    }
    failures = meta.PropagateColumnRename("", kObject, "sales_fact", kColumn, "customer_id", "cust_id");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, "No Statements available for meta connectivity. Please contact Support.");
    held.clear();
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = @1"), Texts{"customer_id"});
}

TEST_P(RenamePropagationTest, TimestampsOfEachKindOfObject) {
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key) VALUES (@21, @1)");
    db->Execute("INSERT INTO vx_cube_tab (ct_obj_key) VALUES (@31)");
    db->Execute("INSERT INTO vx_olap_cube (oc_obj_key) VALUES (@32)");
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@1), (@2)");
    using enum Orlevant::ObjectType;
    const struct {
        Orlevant::ObjectType type;
        int key;
        const char* check;  // true when the object's timestamps are set
    } cases[] = {
        {Index, kKeys.Key(21),
         "SELECT COUNT(*) FROM vx_index_header WHERE ih_index_key = @21 AND ih_rebuilt IS NOT NULL"},
        {Cube, kKeys.Key(31), "SELECT COUNT(*) FROM vx_cube_tab WHERE ct_obj_key = @31 AND ct_updated IS NOT NULL"},
        {OlapCube, kKeys.Key(32),
         "SELECT COUNT(*) FROM vx_olap_cube WHERE oc_obj_key = @32 AND oc_modified_dt IS NOT NULL"},
        {FactTable, kKeys.Key(1),
         "SELECT COUNT(*) FROM vx_fact_tab WHERE ft_obj_key = @1 AND ft_dbcreated_dt IS NOT NULL "
         "AND ft_dbcreated_dt = ft_dbmodified_dt"},
    };
    for (const auto& c : cases) {
        structVxlObject object;
        object.objType = static_cast<int>(c.type);
        object.objKey = c.key;
        EXPECT_TRUE(meta.UpdateMetaTimestamps(object)) << object.objType << ": " << meta.lastError.str();
        EXPECT_EQ(db->Scalar(c.check), "1") << object.objType;
    }
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_fact_tab WHERE ft_obj_key = @2 AND ft_dbcreated_dt IS NULL"), "1");

    TableAway away(*db, "vx_cube_tab");
    structVxlObject cube;
    cube.objType = static_cast<int>(Cube);
    cube.objKey = kKeys.Key(31);
    EXPECT_FALSE(meta.UpdateMetaTimestamps(cube));
    EXPECT_EQ(meta.lastError, "Attempt to update Meta Timestamps has failed!\n");
}

INSTANTIATE_TEST_SUITE_P(Databases, RenamePropagationTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
