// Primary and clustered indexes, distribution, index owners and the indexes due for processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"

#include "_COMMON/VxlIndexList.h"

namespace {

using VxlTest::ObjectMetadataTest;

// Runs the index readers of the metadata object against each test database and checks what they
// return for rows the tests insert. SetUp stores one fact table and one load table with their
// columns, which feed the primary-index, clustered-index, distribution and owner tests. The
// rebuild test puts its own index headers under a third owner key and reads them through
// DueIndexes, which also fixes the current date. In the statements, @n stands for the key that
// Key(n) returns, so inserted rows and expected keys line up.
constexpr VxlTest::KeyRange kIndexesKeys = VxlTest::RepositoryKeys("IndexesTest");

// Noon of a local date, so that the date is the same in every time zone rule.
std::time_t LocalNoon(int year, int month, int day) {
    std::tm tm{};
    // A tm counts years from 1900 and months from 0, so 1 March 2024 is stored as 124, 2, 1.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies on that date; a fixed
    // 0 would move summer dates by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class IndexesTest : public ObjectMetadataTest {
protected:
    IndexesTest() : ObjectMetadataTest(kIndexesKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(@1, 'IDX_FACT', 5), (@2, 'IDX_LOAD', 8)");
        // The 'Y' serves two tests: it is read as unique = 1 for the primary index, and it is the
        // distribution code that the Netezza case does not recognise.
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_primary_index_unique) VALUES (@1, 'Y')");
        db->Execute("INSERT INTO vx_load_tab (lt_obj_key) VALUES (@2)");
        // The marks run against the key order: column 1 is marked '2' and column 2 is marked '1',
        // so only sorting by the mark gives "first,second". The other four columns hold values
        // that must not count as a mark.
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_primary_index_ind) VALUES "
                    "(@1, @1, 'second', '2'), (@2, @1, 'first', '1'), (@3, @1, 'not_n', 'N'), "
                    "(@4, @1, 'not_0', '0'), (@5, @1, 'not_blank', ' '), (@6, @1, 'not_null', NULL)");
    }

    // Reads the indexes of owner key 3 as if the current time were now, and returns their names in
    // list order. A failed read is reported with EXPECT_TRUE, because the fatal ASSERT macros
    // cannot be used in a function that returns a value.
    std::vector<std::string> DueIndexes(std::time_t now, bool dueOnly = true) {
        // The clock stays in meta after this call returns, so it has to hold its own copy of the
        // time.
        meta.dueDateClock = [now] { return now; };
        structVxlObject object;
        structVxlIndexList list;
        list.objKey = kIndexesKeys.Key(3);
        EXPECT_TRUE(meta.GetIndexesToProcess(object, false, list, false, dueOnly, true)) << meta.lastError.str();
        std::vector<std::string> names;
        for (int i = 0; i < list.count; ++i) {
            names.push_back(list.indexNames[i].str());
        }
        return names;
    }
};

TEST_P(IndexesTest, PrimaryIndexFromHeaderOrMarkedColumns) {
    const int fact = static_cast<int>(Orlevant::ObjectType::FactTable);
    const int load = static_cast<int>(Orlevant::ObjectType::LoadTable);
    // Starting at -1 makes it visible whether a call really wrote a value, since 0 and 1 are both
    // valid answers.
    int key = -1, hasIndex = -1, unique = -1;
    CString name, columns;
    if (IsPostgreSql()) {  // the marked-column query of a Teradata repository uses TRIM(BOTH FROM ...)
        ASSERT_TRUE(meta.GetPrimaryIndex(fact, kIndexesKeys.Key(1), key, name, hasIndex, unique, columns, 0))
            << meta.lastError.str();
        EXPECT_EQ(key, 0);
        EXPECT_EQ(hasIndex, 1);
        EXPECT_EQ(unique, 1);
        EXPECT_EQ(columns, "first,second");

        ASSERT_TRUE(meta.GetPrimaryIndex(load, kIndexesKeys.Key(2), key, name, hasIndex, unique, columns, 7));
        EXPECT_EQ(hasIndex, 7);  // nothing marked: the caller's default
        EXPECT_EQ(columns, "");
    }
    // This header contradicts the table on purpose: not unique against the table's 'Y', and with
    // columns other than the marked ones. The results below therefore show that a header row wins
    // over the marked columns.
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_unique, "
                "ih_active) VALUES (@11, @1, 'PI_FACT', 'P', 'N', 'N')");
    // Inserted in reverse, so "a,b" can only come from ordering by ic_column_no.
    db->Execute("INSERT INTO vx_index_col (ic_index_key, ic_column, ic_column_no) VALUES "
                "(@11, 'b', 2), (@11, 'a', 1)");
    // The default passed is 1, yet hasIndex must come back as 0: the default does not cover up an
    // inactive header.
    ASSERT_TRUE(meta.GetPrimaryIndex(fact, kIndexesKeys.Key(1), key, name, hasIndex, unique, columns, 1))
        << meta.lastError.str();
    EXPECT_EQ(key, kIndexesKeys.Key(11));
    EXPECT_EQ(name, "PI_FACT");
    EXPECT_EQ(hasIndex, 0);  // listed, but not active
    EXPECT_EQ(unique, 0);
    EXPECT_EQ(columns, "a,b");
}

TEST_P(IndexesTest, ClusteredIndexAndDistribution) {
    const int fact = static_cast<int>(Orlevant::ObjectType::FactTable);
    const int load = static_cast<int>(Orlevant::ObjectType::LoadTable);
    int key = -1, hasIndex = -1;
    CString name, description, columns;
    ASSERT_TRUE(meta.GetClusteredIndex(DbPdw, fact, kIndexesKeys.Key(1), key, hasIndex, name, description, columns));
    // Without any index header, the fact table is still described as having a clustered
    // columnstore index on this target, while the load table below reports none.
    EXPECT_EQ(description, "Clustered Columnstore Index");
    EXPECT_EQ(hasIndex, 1);
    EXPECT_EQ(key, -1);  // not written without an index
    ASSERT_TRUE(meta.GetClusteredIndex(DbPdw, load, kIndexesKeys.Key(2), key, hasIndex, name, description, columns));
    EXPECT_EQ(hasIndex, 0);

    // The inactive index has the lower key, so picking the first by key would return the wrong
    // one. The mixed case of 'ColumnStore=TRUE;' must still be understood.
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_active, ih_clustered_ind, "
                "ih_index_options) VALUES (@12, @1, 'CI_OLD', 'N', 'Y', 'columnstore=false;'), "
                "(@13, @1, 'CI_FACT', 'Y', 'Y', 'ColumnStore=TRUE;')");
    db->Execute("INSERT INTO vx_index_col (ic_index_key, ic_column, ic_column_no) VALUES (@13, 'c', 1)");
    ASSERT_TRUE(meta.GetClusteredIndex(DbPdw, fact, kIndexesKeys.Key(1), key, hasIndex, name, description, columns));
    EXPECT_EQ(key, kIndexesKeys.Key(13));  // the active one first
    EXPECT_EQ(name, "CI_FACT");
    EXPECT_EQ(description, "Clustered Columnstore Index");
    EXPECT_EQ(columns, "c");
    // Swapping the active flags makes CI_OLD the index that is read, and its columnstore=false
    // turns the description into the plain one.
    db->Execute("UPDATE vx_index_header SET ih_active = 'N' WHERE ih_index_key = @13");
    db->Execute("UPDATE vx_index_header SET ih_active = 'Y' WHERE ih_index_key = @12");
    ASSERT_TRUE(meta.GetClusteredIndex(DbPdw, fact, kIndexesKeys.Key(1), key, hasIndex, name, description, columns));
    EXPECT_EQ(description, "Clustered Index");

    CString kind = "unchanged", distribution = "unchanged";
    ASSERT_TRUE(meta.GetDistribution(DbNetezza, fact, kIndexesKeys.Key(1), kind, distribution));
    EXPECT_EQ(kind, "Random (Round-Robin)");  // the code 'Y' means nothing to Netezza
    EXPECT_EQ(distribution, "");
    if (IsPostgreSql()) {
        // With the flag cleared, the distribution is taken from the marked columns, in the order
        // of their marks.
        db->Execute("UPDATE vx_fact_tab SET ft_primary_index_unique = NULL WHERE ft_obj_key = @1");
        ASSERT_TRUE(meta.GetDistribution(DbPdw, fact, kIndexesKeys.Key(1), kind, distribution)) << meta.lastError.str();
        EXPECT_EQ(kind, "Hash");
        EXPECT_EQ(distribution, "first,second");
    }
}

TEST_P(IndexesTest, IndexOwnerIsReadAsTheTable) {
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name) VALUES (@14, @1, 'IX')");
    structVxlObject object;
    // The key goes in as that of an index and comes back as that of the table owning it.
    object.objKey = kIndexesKeys.Key(14);
    ASSERT_TRUE(meta.GetIndexOwner(object)) << meta.lastError.str();
    EXPECT_EQ(object.objKey, kIndexesKeys.Key(1));
    EXPECT_EQ(object.name, "IDX_FACT");
    EXPECT_TRUE(object.loaded);

    structVxlObject unknown;
    // No index has this key; the failed call must leave the caller's key as it was.
    unknown.objKey = kIndexesKeys.Key(99);
    EXPECT_FALSE(meta.GetIndexOwner(unknown));
    EXPECT_EQ(unknown.objKey, kIndexesKeys.Key(99));
}

TEST_P(IndexesTest, RebuildSchedulesFallDueByLocalDate) {
    // The frequencies vary in case and trailing blanks ('daily', 'MONDAY', 'Friday  ') and must
    // match all the same. 'predrop' has the frequency Never but is due on every tested date
    // because of its pre-drop flag. The inactive and the primary index must stay out of the list
    // although they are daily.
    db->Execute("INSERT INTO vx_index_header (ih_index_key, ih_obj_key, ih_index_name, ih_index_type, ih_active, "
                "ih_pre_drop_flag, ih_rebuild_freq, ih_clustered_ind) VALUES "
                "(@21, @3, 'daily', 'N', 'Y', 'N', 'daily', 'Y'), "
                "(@22, @3, 'friday', 'N', 'Y', 'N', 'Friday  ', 'N'), "
                "(@23, @3, 'monday', 'N', 'Y', 'N', 'MONDAY', 'N'), "
                "(@24, @3, 'start', 'N', 'Y', 'N', 'Start Month', 'N'), "
                "(@25, @3, 'end', 'N', 'Y', 'N', 'End Month', 'N'), "
                "(@26, @3, 'never', 'N', 'Y', 'N', 'Never', 'N'), "
                "(@27, @3, 'predrop', 'N', 'Y', 'Y', 'Never', 'N'), "
                "(@28, @3, 'inactive', 'N', 'N', 'N', 'Daily', 'N'), "
                "(@29, @3, 'primary', 'P', 'Y', 'N', 'Daily', 'N'), "
                "(@30, @3, '', 'N', 'Y', 'N', 'Daily', 'N')");
    using Names = std::vector<std::string>;
    // Sorts from the second name on, so a clustered index that is not in front still shows up as a
    // difference. The list must hold at least one name.
    const auto sorted = [](Names names) {
        std::sort(names.begin() + 1, names.end());  // the clustered index comes first
        return names;
    };
    // Each date triggers a different mix. 1 March 2024 is both a Friday and the start of a month,
    // so two schedules fall due together; 29 February checks that the end of the month follows the
    // leap year.
    const struct {
        const char* date;
        std::time_t now;
        Names due;
    } cases[] = {
        {"Friday the first", LocalNoon(2024, 3, 1), {"daily", "friday", "predrop", "start"}},
        {"Thursday the last, leap year", LocalNoon(2024, 2, 29), {"daily", "end", "predrop"}},
        {"Monday in the month", LocalNoon(2024, 3, 4), {"daily", "monday", "predrop"}},
        {"Sunday the last", LocalNoon(2024, 3, 31), {"daily", "end", "predrop"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(DueIndexes(c.now)), c.due) << c.date;
    }
    // With dueOnly off, the same Monday also lists the schedules that are not due, even 'never'.
    EXPECT_EQ(sorted(DueIndexes(LocalNoon(2024, 3, 4), false)),
              (Names{"daily", "end", "friday", "monday", "never", "predrop", "start"}));

    // By index key nothing filters: not active, primary, not due.
    structVxlObject object;
    structVxlIndexList list;
    // Here objKey holds an index key instead of an owner key, which goes with the true passed as
    // second argument below.
    list.objKey = kIndexesKeys.Key(28);
    ASSERT_TRUE(meta.GetIndexesToProcess(object, true, list, true, true, true));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.indexKeys[0], static_cast<unsigned>(kIndexesKeys.Key(28)));
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, IndexesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
