// Default column names read from a real repository.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ObjectMetadataFixture.h"

#include "RepositoryAccess/VxlDefaultNames.h"

namespace {

using VxlTest::ObjectMetadataTest;

// Checks how GetDefaultNames turns the rows of vx_meta_names into the optional members of
// structVxlDefaultNames. Each test writes its rows with AddName, runs the read and compares the
// members, or lastError where the read has to fail. For the source system and the fact table the
// read also derives a key column, which it looks up through the objects that SetUp stores. The
// names table is emptied as a whole, not by key range, so whatever it held before a test is gone
// afterwards.
constexpr VxlTest::KeyRange kDefaultNamesKeys = VxlTest::RepositoryKeys("DefaultNamesTest");

class DefaultNamesTest : public ObjectMetadataTest {
protected:
    DefaultNamesTest() : ObjectMetadataTest(kDefaultNamesKeys) {}

    // The base SetUp runs first because the inserts go through its db. Emptying vx_meta_names
    // matters as much as filling the object tables: a row left there would set a member that a
    // test expects to be absent.
    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("DELETE FROM vx_meta_names");
        // A dimension with an artificial key, a view and a fact table without one.
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@60, 'DIM_CUSTOMER', 6)");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key, dt_short_name) VALUES (@60, 'dcus')");
        // The 'Y' marks cust_art_key as the artificial key, so a default name of DIM_CUSTOMER
        // yields that column instead of DIM_CUSTOMER_key.
        db->Execute("INSERT INTO vx_dim_col (dc_col_key, dc_obj_key, dc_col_name, dc_data_type, "
                    "dc_artificial_key_ind) VALUES (@60, @60, 'cust_art_key', 'integer', 'Y')");
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@61, 'V_CUSTOMER', 18)");
        db->Execute("INSERT INTO vx_view_tab (vt_obj_key, vt_short_name) VALUES (@61, 'vcus')");
        // FACT_BARE gets its table row but no column rows: the object is found, its key column is
        // not, and the name falls back to FACT_BARE_key.
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@62, 'FACT_BARE', 5)");
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_short_name) VALUES (@62, 'fbar')");
    }
    void TearDown() override {
        db->Execute("DELETE FROM vx_meta_names");
        ObjectMetadataTest::TearDown();
    }

    // Both values are pasted into the SQL text, so neither may hold a single quote. The prefix 'p'
    // is there to be ignored: no expected name in these tests carries it.
    void AddName(const std::string& object, const std::string& name) {
        db->Execute("INSERT INTO vx_meta_names (mn_object, mn_name, mn_prefix, mn_postfix) VALUES ('" + object +
                    "', '" + name + "', 'p', NULL)");
    }
};

// An empty table is a successful read. Callers tell a missing default by the empty member, not by
// the return value.
TEST_P(DefaultNamesTest, NoRowsLeaveEveryMemberAbsent) {
    structVxlDefaultNames names;
    ASSERT_TRUE(meta.GetDefaultNames(names)) << meta.lastError.str();
    EXPECT_FALSE(names.sourceSystem || names.factTable || names.updateTime || names.createTime ||
                 names.startDate || names.endDate || names.version || names.currentFlag || names.count ||
                 names.fileName || names.batchTable || names.loadDate || names.recordSource || names.changeHash);
}

TEST_P(DefaultNamesTest, EveryStandardColumnTakesItsRow) {
    // Rows that match no standard column must neither fail the read nor disturb a member: loadDate
    // stays loaded_on although DSS_LOAD_DATE offers another name.
    const struct {
        const char* object;
        const char* name;
    } rows[] = {
        {"dss_update_time", "upd_ts"},     {"dss_create_time", "VXL_NOT_USED_BY_DSS"},
        {"dss_start_date", "valid_from"},  {"dss_end_date", "valid_to"},
        {"dss_version", "ver"},            {"dss_current_flag", "is_current"},
        {"dss_count", "row_count"},        {"dss_file_name", "src_file"},
        {"dss_batch_table", "batch"},      {"dss_load_date", "loaded_on"},
        {"dss_record_source", "rec_src"},  {"dss_change_hash", "hash_diff"},
        // the standard name is matched with its case: this row is ignored
        {"DSS_LOAD_DATE", "shouted"},      {"dss_unknown", "whatever"},
    };
    for (const auto& row : rows) {
        AddName(row.object, row.name);
    }
    structVxlDefaultNames names;
    ASSERT_TRUE(meta.GetDefaultNames(names)) << meta.lastError.str();
    // The array holds references into names, so it reads what the call above filled in and must
    // not outlive that object.
    const struct {
        const std::optional<CString>& member;
        const char* expected;
    } plainNames[] = {
        {names.updateTime, "upd_ts"},    {names.startDate, "valid_from"}, {names.endDate, "valid_to"},
        {names.version, "ver"},          {names.currentFlag, "is_current"}, {names.fileName, "src_file"},
        {names.loadDate, "loaded_on"},   {names.recordSource, "rec_src"},  {names.changeHash, "hash_diff"},
    };
    for (const auto& plain : plainNames) {
        // Has to be fatal, since the next line dereferences the optional.
        ASSERT_TRUE(plain.member.has_value()) << plain.expected;
        EXPECT_EQ(*plain.member, plain.expected);
    }
    ASSERT_TRUE(names.createTime && names.count && names.batchTable);
    // A column marked as not used is still present: the flag is 0 and the stored marker is kept as
    // its name. An ordinary name such as row_count gets 1.
    EXPECT_EQ(names.createTime->used, 0);
    EXPECT_EQ(names.createTime->name, "VXL_NOT_USED_BY_DSS");
    EXPECT_EQ(names.count->used, 1);
    EXPECT_EQ(names.count->name, "row_count");
    EXPECT_EQ(names.batchTable->name, "batch");
    // The number column is derived, not stored: the table name batch plus "_number".
    EXPECT_EQ(names.batchTable->numberColumn, "batch_number");
    EXPECT_FALSE(names.sourceSystem || names.factTable);
}

TEST_P(DefaultNamesTest, KeyColumnsComeFromTheNamedObject) {
    // The key column is the artificial key of the object that the name refers to, or else the name
    // with "_key" added. DIM_CUSTOMER gives cust_art_key, while no_such_table gives
    // no_such_table_key and is no error. An empty name follows the same rule and leaves just
    // "_key"; for the source system it also counts as not used.
    const struct {
        const char* object;
        const char* name;
        int used;  // -1 where the member has no flag
        const char* keyColumn;
    } cases[] = {
        // not used in lower case: no lookup, the name itself with "_key"
        {"dss_source_system", "vxl_not_used_by_dss", 0, "vxl_not_used_by_dss_key"},
        {"dss_source_system", "", 0, "_key"},
        // the standard name in any case: no lookup
        {"dss_source_system", "DSS_SOURCE_SYSTEM", 1, "DSS_SOURCE_SYSTEM_key"},
        {"dss_source_system", "DIM_CUSTOMER", 1, "cust_art_key"},
        {"dss_source_system", "V_CUSTOMER", 1, "V_CUSTOMER_key"},
        {"dss_fact_table", "DIM_CUSTOMER", -1, "cust_art_key"},
        // a view is not a key-carrying type
        {"dss_fact_table", "V_CUSTOMER", -1, "V_CUSTOMER_key"},
        // a fact table without an artificial key column
        {"dss_fact_table", "FACT_BARE", -1, "FACT_BARE_key"},
        {"dss_fact_table", "no_such_table", -1, "no_such_table_key"},
        {"dss_fact_table", "", -1, "_key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " '" + c.name + "'");
        // One row at a time, so that a member can only come from the case being checked.
        db->Execute("DELETE FROM vx_meta_names");
        AddName(c.object, c.name);
        structVxlDefaultNames names;
        ASSERT_TRUE(meta.GetDefaultNames(names)) << meta.lastError.str();
        // The flag also chooses the member: cases with -1 are the dss_fact_table ones, whose
        // member has no used flag to compare.
        if (c.used >= 0) {
            ASSERT_TRUE(names.sourceSystem.has_value());
            EXPECT_EQ(names.sourceSystem->used, c.used);
            EXPECT_EQ(names.sourceSystem->name, c.name);
            EXPECT_EQ(names.sourceSystem->keyColumn, c.keyColumn);
        } else {
            ASSERT_TRUE(names.factTable.has_value());
            EXPECT_EQ(names.factTable->name, c.name);
            EXPECT_EQ(names.factTable->keyColumn, c.keyColumn);
        }
    }
}

// A name stored longer than its reader takes would, cut, name another column of
// every table generated; a cut standard column would be no standard one.
TEST_P(DefaultNamesTest, ANameStoredLongerThanItsFieldIsRefused) {
    // Each value is one character over its limit: 257 against 256 for the name, and 15 + 50 = 65
    // against 64 for the standard column. The second matches no standard column, yet it fails the
    // read instead of being skipped as dss_unknown is.
    const struct {
        std::string object;
        std::string name;
        std::string lastError;
    } cases[] = {
        {"dss_update_time", std::string(257, 'u'),
         "The default name of dss_update_time is too long; maximum allowed length is 256."},
        {"dss_update_time" + std::string(50, 'x'), "upd_ts",
         "The standard column of a default name is too long; maximum allowed length is 64."},
    };
    for (const auto& c : cases) {
        db->Execute("DELETE FROM vx_meta_names");
        try {
            AddName(c.object, c.name);
        } catch (const std::runtime_error&) {
            // PostgreSQL enforces the VARCHAR lengths and refuses the insert, which leaves nothing
            // to read. SQLite does not enforce them, so there the read itself has to refuse the
            // value.
            EXPECT_TRUE(IsPostgreSql()) << "SQLite refused to store it";
            continue;
        }
        structVxlDefaultNames names;
        // Cleared so that the text compared below can only come from this read.
        meta.lastError = "";
        EXPECT_FALSE(meta.GetDefaultNames(names)) << c.lastError;
        EXPECT_EQ(meta.lastError.str(), c.lastError);
        EXPECT_FALSE(names.updateTime.has_value());
    }
}

TEST_P(DefaultNamesTest, MissingTableFailsWithTheFetchMessage) {
    db->Execute("DROP TABLE vx_meta_names");
    structVxlDefaultNames names;
    const bool read = meta.GetDefaultNames(names);
    // The table is put back before anything is checked, because TearDown and the tests that follow
    // delete from it.
    db->Execute("CREATE TABLE vx_meta_names (mn_object VARCHAR(64) NOT NULL, mn_name VARCHAR(256), "
                "mn_prefix VARCHAR(64), mn_postfix VARCHAR(64))");
    EXPECT_FALSE(read);
    EXPECT_NE(meta.lastError.Find("Attempt to fetch default names has failed!"), -1) << meta.lastError.str();
}

// DIM_CUSTOMER needs a lookup in vx_dim_col, which is renamed away here. Falling back to
// DIM_CUSTOMER_key would name a column that the table does not have, so a failed query must not be
// treated like a lookup that found nothing.
TEST_P(DefaultNamesTest, FailedKeyColumnLookupIsAFailureNotAGuess) {
    AddName("dss_fact_table", "DIM_CUSTOMER");
    db->Execute("ALTER TABLE vx_dim_col RENAME TO vx_dim_col_away");
    structVxlDefaultNames names;
    const bool read = meta.GetDefaultNames(names);
    // Renaming back keeps the column rows and comes before the checks, so the table is in place
    // again whatever they find.
    db->Execute("ALTER TABLE vx_dim_col_away RENAME TO vx_dim_col");
    EXPECT_FALSE(read);
    // The member stays empty: a name without its key column is not handed out half filled.
    EXPECT_FALSE(names.factTable.has_value());
    EXPECT_FALSE(meta.lastError.IsEmpty());
}

// Runs every test once for each configured data source, with the database's name in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Databases, DefaultNamesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
