// A column rename followed through joins, OLAP sources and indexes, and object timestamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "_COMMON/VxlRelationship.h"
#include "RepositoryAccess/VxlColumnRename.h"
#include "TableAway.h"
#include "RepositorySuite.h"

namespace {

using VxlTest::TableAway;

// Runs a column rename, timestamp updates and the creation of a relationship through CVxlMetaCom
// on real test repositories, and checks the outcome through the fixture's own connection, db.
// ArrangeReferences writes rows into the suite's key range, Rename performs the rename the tests
// share, and Rows and References read the names back for comparison. In SQL and in expected texts
// "@n" stands for key n of that range. Failures are forced by taking a table away or by using up
// the statements of meta, and one test lets two users work at once on two threads.
constexpr VxlTest::KeyRange kRenamePropagationKeys = VxlTest::RepositoryKeys("RenamePropagationTest");

// The same object that the SQL texts call @1.
constexpr int kRenamePropagationObject = kRenamePropagationKeys.Key(1);
// This key lies outside the "@" notation and is written as a plain 81 in the rows. That is enough
// because the joins are matched by object key and column key together.
constexpr int kRenamePropagationColumn = 81;

// The table sales_fact (@1) whose column cust_id (81) becomes customer_id, with
// neighbours that differ by what "_" would match as a wildcard: the table
// sales1fact and the column cust1id must keep their names.
class RenamePropagationTest : public VxlTest::RepositorySuite {
protected:
    RenamePropagationTest() : RepositorySuite(kRenamePropagationKeys) {}


    // Deletes by key range only, so rows with keys outside the suite's range are left alone. A
    // test that writes to a further table needs a line for it here.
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
        // Reaches joins whose own key is outside the range while their parent object is inside it,
        // such as one stored by CreateRelationship; the delete by tj_join_key above would leave
        // those behind.
        db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_col_key BETWEEN @1 AND @99");
        db->Execute("DELETE FROM vx_dim_col WHERE dc_col_key BETWEEN @1 AND @99");
    }

    // Every kind of row that refers to a column by name or key, each with
    // neighbours that must stay as they are.
    void ArrangeReferences() {
        // Join @1 holds 'stale' as its parent name but has object @1 and column 81, so it is
        // renamed. Join @3 holds the right name on both sides but has columns 82 and 83, so it
        // keeps it.
        db->Execute("INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_col_key, tj_parent_column, "
                    "tj_child_obj_key, tj_child_col_key, tj_child_column) VALUES "
                    "(@1, @1, 81, 'stale', @2, 91, 'cust_id'), "
                    "(@2, @2, 92, 'cust_id', @1, 81, 'cust_id'), "
                    "(@3, @1, 82, 'cust_id', @1, 83, 'cust_id')");
        // Rows @1 and @4 match, the second only when letter case is ignored. Row @2 differs in the
        // table name and row @3 in the column name, each by a "1" where the renamed one has "_".
        db->Execute("INSERT INTO vx_olap_dim (od_obj_key, od_source_table, od_source_column) VALUES "
                    "(@1, 'sales_fact', 'cust_id'), (@2, 'sales1fact', 'cust_id'), "
                    "(@3, 'sales_fact', 'cust1id'), (@4, 'Sales_Fact', 'CUST_ID')");
        db->Execute("INSERT INTO vx_olap_dim_att_src (odas_att_key, odas_table, odas_column) VALUES "
                    "(@1, 'SALES_FACT', 'CUST_ID'), (@2, 'sales1fact', 'cust_id'), (@3, 'sales_fact', 'cust1id')");
        db->Execute("INSERT INTO vx_olap_mgp (om_mgp_key, om_source_table) VALUES "
                    "(@11, 'sales_fact'), (@12, 'Sales_Fact'), (@13, 'sales1fact')");
        // These rows carry no table name; they belong to a table only through their measure group
        // in vx_olap_mgp. Group @13 sits on sales1fact, so its 'cust_id' stays, while group @11
        // has one column to rename and one to keep.
        db->Execute("INSERT INTO vx_olap_mgp_dim (omd_mgp_key, omd_mgp_column) VALUES "
                    "(@11, 'cust_id'), (@12, 'Cust_Id'), (@13, 'cust_id'), (@11, 'cust1id')");
        db->Execute("INSERT INTO vx_olap_mgp_mea (omm_mgp_key, omm_source_column) VALUES "
                    "(@11, 'CUST_ID'), (@13, 'cust_id'), (@12, 'cust1id')");
        // Index @22 belongs to object @2 and has a column of the same name, so an update by column
        // name alone would wrongly change it.
        db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES "
                    "(@21, @1, 'ix_sales'), (@22, @2, 'ix_other')");
        db->Execute("INSERT INTO vx_index_col (ic_index_key, ic_obj_key, ic_column) VALUES "
                    "(@21, @1, 'cust_id'), (@22, @2, 'cust_id'), (@21, @1, 'cust1id')");
    }

    // The empty first argument leaves the table names without a schema prefix. An empty result
    // means success, otherwise it lists the step that failed.
    std::vector<structVxlColumnRename> Rename(const char* newName = "customer_id") {
        return meta.PropagateColumnRename("", kRenamePropagationObject, "sales_fact", kRenamePropagationColumn,
                                          "cust_id", newName);
    }

    // Every name of every reference row of the suite, in a fixed order.
    std::vector<std::string> References() {
        std::vector<std::string> rows;
        for (const char* sql : {
                 "SELECT tj_join_key, tj_parent_column, tj_child_column FROM vx_table_joins",
                 "SELECT od_obj_key, od_source_column FROM vx_olap_dim",
                 "SELECT odas_att_key, odas_column FROM vx_olap_dim_att_src",
                 "SELECT omd_mgp_key, omd_mgp_column FROM vx_olap_mgp_dim",
                 "SELECT omm_mgp_key, omm_source_column FROM vx_olap_mgp_mea",
                 "SELECT ic_index_key, ic_column FROM vx_index_col",
             }) {
            const std::string query = sql;
            // Takes the first selected column as the key: "SELECT " is 7 characters long, so for
            // vx_olap_dim the comma at position 17 gives 10 characters, "od_obj_key". A query
            // added to the list must therefore start with its key column.
            const std::string key = query.substr(7, query.find(',') - 7);
            // Sorting by both columns makes two snapshots comparable, also where one key has
            // several rows, as measure group @11 does.
            for (const std::string& row :
                 Rows(query + " WHERE " + key + " BETWEEN @1 AND @99 ORDER BY 1, 2")) {
                // The text after "FROM " is the bare table name because the WHERE part was added
                // to a separate string. As a prefix it keeps rows with equal keys in different
                // tables apart.
                rows.push_back(query.substr(query.find("FROM ") + 5) + ":" + row);
            }
        }
        return rows;
    }

    // The rows of a query, each as its columns joined with "|".
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        for (const VxlTest::Row& row : db->Query(sql)) {
            std::string text;
            for (const auto& value : row) {
                // The bar is added once text holds something, so a query of several columns has to
                // put one that is never empty first; the callers here put the key there. A NULL
                // appears as "<NULL>" and so differs from an empty text.
                text += (text.empty() ? "" : "|") + value.value_or("<NULL>");
            }
            rows.push_back(text);
        }
        return rows;
    }

    CVxlMetaCom meta;
};

using RenamePropagationTexts = std::vector<std::string>;

::testing::AssertionResult NoFailures(const std::vector<structVxlColumnRename>& failures) {
    // Returns an assertion result instead of a bool so that a failed check prints the table,
    // column and message of what went wrong.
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
        // Written with "@n" keys, which are filled in before the comparison below, since the rows
        // read back hold real numbers.
        RenamePropagationTexts expected;
    } kinds[] = {
        // Joins by key, both sides, whatever name they held.
        {"join parents", "vx_table_joins", "tj_join_key", "tj_parent_column",
         {"@1|customer_id", "@2|cust_id", "@3|cust_id"}},
        {"join children", "vx_table_joins", "tj_join_key", "tj_child_column",
         {"@1|cust_id", "@2|customer_id", "@3|cust_id"}},
        // Whatever the letter case of the table and column names, as in the other OLAP sources.
        {"dimension sources", "vx_olap_dim", "od_obj_key", "od_source_column",
         {"@1|customer_id", "@2|cust_id", "@3|cust1id", "@4|customer_id"}},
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
        RenamePropagationTexts expected;
        for (const std::string& row : kind.expected) {
            // Turns "@1|customer_id" into the form Rows returns, with the real key in front of the
            // bar.
            expected.push_back(kRenamePropagationKeys.Fill(row));
        }
        // The order by key and then name fixes the order of the expected rows: for group @11,
        // cust1id comes before customer_id because "1" sorts before "o".
        EXPECT_EQ(Rows("SELECT " + key + ", " + name + " FROM " + kind.table + " WHERE " + key +
                       " BETWEEN @1 AND @99 ORDER BY " + key + ", " + name),
                  expected)
            << kind.what;
    }
}

TEST_P(RenamePropagationTest, NamesWithQuotesAndNoReferencesAreNoFailure) {
    // Nothing is arranged yet, so the updates find no row to change. That must not be reported as
    // a failure.
    EXPECT_TRUE(NoFailures(Rename()));
    ArrangeReferences();
    ASSERT_TRUE(NoFailures(Rename("o'brien")));
    // Index @21 also has the column cust1id, which the pattern leaves out, so exactly one row is
    // expected.
    EXPECT_EQ(Rows("SELECT ic_column FROM vx_index_col WHERE ic_index_key = @21 AND ic_column LIKE 'o%'"),
              RenamePropagationTexts{"o'brien"});
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = @1"),
              RenamePropagationTexts{"o'brien"});
}

TEST_P(RenamePropagationTest, AFailedStatementIsListedAndNoReferenceIsRenamed) {
    // Each step's table missing in turn, the last step's first: every step before it
    // has run by then.
    const std::string failed = "An update statement failed during propagation ";
    const struct {
        const char* away;
        // The table the failed step was to update, which need not be the one taken away: without
        // vx_index_header the step for vx_index_col fails, because it needs the header to find the
        // object's indexes.
        const char* table;
        const char* column;
        // Only the start is compared. For a measure group the message opens with "Key(" and a
        // number that depends on which group came first.
        std::string messageStart;
    } cases[] = {
        {"vx_index_header", "vx_index_col ", "ic_column", failed},
        {"vx_olap_mgp_mea", "vx_olap_mgp_mea ", "omm_source_column", failed},
        // The first measure group's statement, with its key in front.
        {"vx_olap_mgp_dim", "vx_olap_mgp_dim ", "omd_mgp_column", "Key("},
        // The measure groups cannot be read.
        {"vx_olap_mgp", "vx_olap_mgp_dim ", "omd_mgp_column", failed},
        {"vx_olap_dim_att_src", "vx_olap_dim_att_src ", "odas_column", failed},
    };
    ArrangeReferences();
    // Taken once, before the first failure. A case that left some names changed would also show in
    // the cases after it.
    const std::vector<std::string> before = References();
    for (const auto& c : cases) {
        std::vector<structVxlColumnRename> failures;
        {
            // The inner scope gives the table back before References runs, as that reads several
            // of the tables taken away here.
            TableAway away(*db, c.away);
            failures = Rename();
        }
        ASSERT_EQ(failures.size(), 1u) << c.away;
        EXPECT_EQ(failures[0].repositoryTable, c.table) << c.away;
        EXPECT_EQ(failures[0].column, c.column) << c.away;
        // Cuts the message to the length of the expected start; what the database adds behind it
        // is not checked.
        EXPECT_EQ(failures[0].message.Left(static_cast<int>(c.messageStart.size())), c.messageStart.c_str())
            << c.away << ": " << failures[0].message.str();
        // The steps before the failed one had already changed their rows, so equality here shows
        // that those changes were undone as well.
        EXPECT_EQ(References(), before) << c.away;
    }
    // With every table back the same rename goes through whole.
    EXPECT_TRUE(NoFailures(Rename()));
    // Guards the comparisons above: if References saw no difference after a successful rename, its
    // equality after a failed one would prove nothing.
    EXPECT_NE(References(), before);
}

// A relationship created while the column it joins is renamed, by another user with
// connections of its own: its join ends under the column's new name, or its
// creation fails saying so; never under the name the column no longer has.
TEST_P(RenamePropagationTest, ARelationshipCreatedDuringARenameNeverKeepsTheOldName) {
    // The same keys as @31 and @32 in the SQL texts.
    constexpr int kSalesColumn = kRenamePropagationKeys.Key(31);
    constexpr int kCustomerKey = kRenamePropagationKeys.Key(32);
    // The types 5 and 6 are repeated in the relationship the second user creates and have to agree
    // with it.
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'sales_fact', 5), "
                "(@2, 'customer_dim', 6)");
    db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name) VALUES (@31, @1, 1, 'x')");
    db->Execute("INSERT INTO vx_dim_col (dc_col_key, dc_obj_key, dc_order, dc_col_name) "
                "VALUES (@32, @2, 1, 'customer_key')");
    const std::string renamedColumn = "SELECT COUNT(*) FROM vx_table_joins WHERE tj_parent_col_key = @31";
    // The first round commits the new name, so each round begins by deleting the joins and giving
    // the column its old name back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        db->Execute("DELETE FROM vx_table_joins WHERE tj_parent_obj_key = @1");
        db->Execute("UPDATE vx_fact_col SET fc_col_name = 'cust_id' WHERE fc_col_key = @31");
        // Forty joins, with keys @40 to @79, exist before the rename and must all follow it. They
        // also give the final count its base.
        for (int join = 0; join < 40; ++join) {
            db->Execute("INSERT INTO vx_table_joins (tj_join_key, tj_parent_obj_key, tj_parent_col_key, "
                        "tj_parent_column, tj_child_obj_key, tj_child_col_key, tj_child_column) VALUES (" +
                        std::to_string(kRenamePropagationKeys.Key(40 + join)) +
                        ", @1, @31, 'cust_id', @2, @32, 'customer_key')");
        }
        // Two signals order the threads: propagated tells the creator that the names are changed
        // but not yet committed, and creatorDone tells the renamer that it may commit without
        // waiting any longer.
        std::promise<void> propagated;
        std::promise<void> creatorDone;
        std::future<void> created = creatorDone.get_future();
        auto renamer = std::async(std::launch::async, [&] {
            CVxlMetaCom user;
            MetaStatement statement(user);
            // Opened before the column's own row is changed, so that this change and the
            // propagation that follows both wait for the one Commit below.
            MetaTransaction transaction(statement);
            CString sql;
            sql.Format("UPDATE vx_fact_col SET fc_col_name = 'customer_id' WHERE fc_col_key = %d", kSalesColumn);
            std::string outcome;
            // The propagation runs only if the column itself was renamed. An outcome that stays
            // empty means that nothing has failed so far.
            if (!transaction.Started() || !statement.Execute(sql, "rename")) {
                outcome = "the column was not renamed: " + user.lastError.str();
            } else if (const auto failures = user.PropagateColumnRename("", kRenamePropagationObject, "sales_fact",
                                                                         kSalesColumn, "cust_id", "customer_id");
                       !failures.empty()) {
                outcome = "the rename failed: " + failures[0].message.str();
            }
            // Set after a failure too, since the creator waits for it without a time limit and
            // would otherwise never finish.
            propagated.set_value();
            // The other user is given the time to create its relationship while the
            // rename is not committed; it either does or waits for the commit.
            created.wait_for(std::chrono::seconds(2));
            // Nothing is committed once a step has failed, and the first failure stays the
            // reported outcome.
            if (outcome.empty() && !transaction.Commit("commit")) {
                outcome = "the rename did not commit: " + user.lastError.str();
            }
            return outcome;
        });
        auto creator = std::async(std::launch::async, [&] {
            CVxlMetaCom user;
            CString unused;
            int found = 0;
            // Connected before the rename starts, so that only the creation meets it.
            user.GetTableAttribute(kRenamePropagationObject, 4, unused, found);
            structVxlRelationship relationship;
            relationship.parentObjectType = 5;
            relationship.parentObjectKey = kRenamePropagationObject;
            relationship.childObjectType = 6;
            relationship.childObjectKey = kRenamePropagationKeys.Key(2);
            relationship.parentTable = "sales_fact";
            relationship.childTable = "customer_dim";
            // Carries the old name on purpose, as a user would who read the column before the
            // rename. The key kSalesColumn is what still identifies it.
            relationship.joins.push_back({0, kSalesColumn, kCustomerKey, "cust_id", "customer_key"});
            propagated.get_future().wait();
            const bool ok = user.CreateRelationship(relationship);
            // Signalled whether or not the creation succeeded, so that a refused creation does not
            // make the renamer sit out its two seconds.
            creatorDone.set_value();
            return ok ? std::string() : user.lastError.str();
        });
        // Both results are collected before the rows are counted, because get waits for its thread
        // to end.
        EXPECT_EQ(renamer.get(), "");
        const std::string refusal = creator.get();
        // Covers the forty earlier joins and the new one alike: none may carry a parent name other
        // than the new one.
        EXPECT_EQ(db->Scalar(renamedColumn + " AND tj_parent_column <> 'customer_id'"), "0");
        // Forty joins from before, plus one if the creation succeeded. A refused creation must
        // leave no row behind.
        EXPECT_EQ(db->Scalar(renamedColumn), refusal.empty() ? "41" : "40");
        if (!refusal.empty()) {
            // The refusal has to name the column as it is now called.
            EXPECT_NE(refusal.find("customer_id"), std::string::npos) << refusal;
        }
    }
}

TEST_P(RenamePropagationTest, NoStatementIsNotSuccess) {
    ArrangeReferences();
    std::vector<std::unique_ptr<MetaStatement>> held;
    // Each MetaStatement stays alive in held and occupies one place of meta's pool, so Rename
    // finds none free.
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        held.push_back(std::make_unique<MetaStatement>(meta));
    }
    const std::vector<structVxlColumnRename> failures = Rename();
    // No statement could run here, so an empty list would look like a completed rename. One entry
    // with the reason is expected instead.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, "No Statements available for meta connectivity. Please contact Support.");
    held.clear();
    EXPECT_EQ(Rows("SELECT od_source_column FROM vx_olap_dim WHERE od_obj_key = @1"),
              RenamePropagationTexts{"cust_id"});
}

TEST_P(RenamePropagationTest, TimestampsOfEachKindOfObject) {
    // The rows are inserted without timestamps, so a check that counts 1 afterwards can only be
    // due to the update.
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key) VALUES (@21, @1)");
    db->Execute("INSERT INTO vx_cube_tab (ct_obj_key) VALUES (@31)");
    db->Execute("INSERT INTO vx_olap_cube (oc_obj_key) VALUES (@32)");
    // The second fact table is the neighbour: it shows below that the update is limited to the
    // object's key.
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key) VALUES (@1), (@2)");
    using enum Orlevant::ObjectType;
    const struct {
        Orlevant::ObjectType type;
        int key;
        const char* check;  // true when the object's timestamps are set
    } cases[] = {
        {Index, kRenamePropagationKeys.Key(21),
         "SELECT COUNT(*) FROM vx_index_header WHERE ih_index_key = @21 AND ih_rebuilt IS NOT NULL"},
        {Cube, kRenamePropagationKeys.Key(31),
         "SELECT COUNT(*) FROM vx_cube_tab WHERE ct_obj_key = @31 AND ct_updated IS NOT NULL"},
        {OlapCube, kRenamePropagationKeys.Key(32),
         "SELECT COUNT(*) FROM vx_olap_cube WHERE oc_obj_key = @32 AND oc_modified_dt IS NOT NULL"},
        {FactTable, kRenamePropagationKeys.Key(1),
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
    // Must still be without a timestamp after object @1 of the same type was updated.
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_fact_tab WHERE ft_obj_key = @2 AND ft_dbcreated_dt IS NULL"), "1");

    // Stays away until the end of the test, where the destructor gives it back. The cube's row
    // existed and was updated above, so only the missing table can make this call fail.
    TableAway away(*db, "vx_cube_tab");
    structVxlObject cube;
    cube.objType = static_cast<int>(Cube);
    cube.objKey = kRenamePropagationKeys.Key(31);
    EXPECT_FALSE(meta.UpdateMetaTimestamps(cube));
    EXPECT_EQ(meta.lastError, "Attempt to update Meta Timestamps has failed!\n");
}

// Runs the suite once per configured data source and puts the source's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Databases, RenamePropagationTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
