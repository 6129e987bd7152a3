// A column rename followed through joins, OLAP sources and indexes, and object timestamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlColumnRename.h"
#include "TableAway.h"
#include "RepositorySuite.h"

namespace {

using VxlTest::TableAway;

constexpr int kObject = 8101;
constexpr int kColumn = 81;

// The table sales_fact (8101) whose column cust_id (81) becomes customer_id, with
// neighbours that differ by what "_" would match as a wildcard: the table
// sales1fact and the column cust1id must keep their names.
class RenamePropagationTest : public VxlTest::RepositorySuite {
protected:

    void Cleanup() override {
        db->Execute("DELETE FROM vx_table_joins WHERE tj_join_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_olap_dim WHERE od_obj_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_olap_dim_att_src WHERE odas_att_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_olap_mgp WHERE om_mgp_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_olap_mgp_dim WHERE omd_mgp_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_olap_mgp_mea WHERE omm_mgp_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_index_col WHERE ic_index_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_index_header WHERE ih_index_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_cube_tab WHERE ct_obj_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_olap_cube WHERE oc_obj_key BETWEEN 8101 AND 8199");
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key BETWEEN 8101 AND 8199");
    }

    // Every kind of row that refers to a column by name or key, each with
    // neighbours that must stay as they are.
    void ArrangeReferences() {
        db->Execute("INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_col_key, tj_parent_column, "
                    "tj_child_obj_key, tj_child_col_key, tj_child_column) VALUES "
                    "(8101, 8101, 81, 'stale', 8102, 91, 'cust_id'), "
                    "(8102, 8102, 92, 'cust_id', 8101, 81, 'cust_id'), "
                    "(8103, 8101, 82, 'cust_id', 8101, 83, 'cust_id')");
        db->Execute("INSERT INTO vx_olap_dim (od_obj_key, od_source_table, od_source_column) VALUES "
                    "(8101, 'sales_fact', 'cust_id'), (8102, 'sales1fact', 'cust_id'), "
                    "(8103, 'sales_fact', 'cust1id')");
        db->Execute("INSERT INTO vx_olap_dim_att_src (odas_att_key, odas_table, odas_column) VALUES "
                    "(8101, 'SALES_FACT', 'CUST_ID'), (8102, 'sales1fact', 'cust_id'), (8103, 'sales_fact', 'cust1id')");
        db->Execute("INSERT INTO vx_olap_mgp (om_mgp_key, om_source_table) VALUES "
                    "(8111, 'sales_fact'), (8112, 'Sales_Fact'), (8113, 'sales1fact')");
        db->Execute("INSERT INTO vx_olap_mgp_dim (omd_mgp_key, omd_mgp_column) VALUES "
                    "(8111, 'cust_id'), (8112, 'Cust_Id'), (8113, 'cust_id'), (8111, 'cust1id')");
        db->Execute("INSERT INTO vx_olap_mgp_mea (omm_mgp_key, omm_source_column) VALUES "
                    "(8111, 'CUST_ID'), (8113, 'cust_id'), (8112, 'cust1id')");
        db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES "
                    "(8121, 8101, 'ix_sales'), (8122, 8102, 'ix_other')");
        db->Execute("INSERT INTO vx_index_col (ic_index_key, ic_obj_key, ic_column) VALUES "
                    "(8121, 8101, 'cust_id'), (8122, 8102, 'cust_id'), (8121, 8101, 'cust1id')");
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
         {"8101|customer_id", "8102|cust_id", "8103|cust_id"}},
        {"join children", "vx_table_joins", "tj_join_key", "tj_child_column",
         {"8101|cust_id", "8102|customer_id", "8103|cust_id"}},
        {"dimension sources", "vx_olap_dim", "od_obj_key", "od_source_column",
         {"8101|customer_id", "8102|cust_id", "8103|cust1id"}},
        {"attribute sources", "vx_olap_dim_att_src", "odas_att_key", "odas_column",
         {"8101|customer_id", "8102|cust_id", "8103|cust1id"}},
        // Both measure groups on the table, whatever the letter case of its name.
        {"measure-group dimensions", "vx_olap_mgp_dim", "omd_mgp_key", "omd_mgp_column",
         {"8111|cust1id", "8111|customer_id", "8112|customer_id", "8113|cust_id"}},
        {"measures", "vx_olap_mgp_mea", "omm_mgp_key", "omm_source_column",
         {"8111|customer_id", "8112|cust1id", "8113|cust_id"}},
        // Only the object's own indexes.
        {"index columns", "vx_index_col", "ic_index_key", "ic_column",
         {"8121|cust1id", "8121|customer_id", "8122|cust_id"}},
    };
    for (const auto& kind : kinds) {
        const std::string key = kind.key;
        const std::string name = kind.name;
        EXPECT_EQ(Rows("SELECT " + key + ", " + name + " FROM " + kind.table + " WHERE " + key +
                       " BETWEEN 8101 AND 8199 ORDER BY " + key + ", " + name),
                  kind.expected)
            << kind.what;
    }
}

TEST_P(RenamePropagationTest, NamesWithQuotesAndNoReferencesAreNoFailure) {
    EXPECT_TRUE(NoFailures(Rename()));
    ArrangeReferences();
    ASSERT_TRUE(NoFailures(Rename("o'brien")));
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = 8121 AND ic_column LIKE 'o%'"),
              Texts{"o'brien"});
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = 8101"), Texts{"o'brien"});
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
    EXPECT_EQ(groups, (std::vector<std::string>{"Key(8111) - An ", "Key(8112) - An "}));
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = 8101"), Texts{"customer_id"});
    EXPECT_EQ(Rows("SELECT omm_source_column FROM vx_olap_mgp_mea WHERE omm_mgp_key = 8111"), Texts{"customer_id"});
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = 8121 AND ic_column LIKE 'customer%'"),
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
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = 8121 AND ic_column LIKE 'customer%'"),
              Texts{"customer_id"});

    std::vector<std::unique_ptr<MetaStatement>> held;
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        held.push_back(std::make_unique<MetaStatement>(meta));
    }
    failures = meta.PropagateColumnRename("", kObject, "sales_fact", kColumn, "customer_id", "cust_id");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, "No Statements available for meta connectivity. Please contact Support.");
    held.clear();
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = 8101"), Texts{"customer_id"});
}

TEST_P(RenamePropagationTest, TimestampsOfEachKindOfObject) {
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key) VALUES (8121, 8101)");
    db->Execute("INSERT INTO vx_cube_tab (ct_obj_key) VALUES (8131)");
    db->Execute("INSERT INTO vx_olap_cube (oc_obj_key) VALUES (8132)");
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (8101), (8102)");
    const struct {
        int type;
        int key;
        const char* check;  // true when the object's timestamps are set
    } cases[] = {
        {10, 8121, "SELECT COUNT(*) FROM vx_index_header WHERE ih_index_key = 8121 AND ih_rebuilt IS NOT NULL"},
        {15, 8131, "SELECT COUNT(*) FROM vx_cube_tab WHERE ct_obj_key = 8131 AND ct_updated IS NOT NULL"},
        {23, 8132, "SELECT COUNT(*) FROM vx_olap_cube WHERE oc_obj_key = 8132 AND oc_modified_dt IS NOT NULL"},
        {5, 8101, "SELECT COUNT(*) FROM vx_fact_tab WHERE ft_obj_key = 8101 AND ft_dbcreated_dt IS NOT NULL "
                  "AND ft_dbcreated_dt = ft_dbmodified_dt"},
    };
    for (const auto& c : cases) {
        structVxlObject object;
        object.objType = c.type;
        object.objKey = c.key;
        EXPECT_TRUE(meta.UpdateMetaTimestamps(object)) << c.type << ": " << meta.lastError.str();
        EXPECT_EQ(db->Scalar(c.check), "1") << c.type;
    }
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_fact_tab WHERE ft_obj_key = 8102 AND ft_dbcreated_dt IS NULL"), "1");

    TableAway away(*db, "vx_cube_tab");
    structVxlObject cube;
    cube.objType = 15;
    cube.objKey = 8131;
    EXPECT_FALSE(meta.UpdateMetaTimestamps(cube));
    EXPECT_EQ(meta.lastError, "Attempt to update Meta Timestamps has failed!\n");
}

INSTANTIATE_TEST_SUITE_P(Databases, RenamePropagationTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
