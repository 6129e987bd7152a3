// Business-key and history columns of a table: read as name lists, written back as key types, all or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ObjectMetadataFixture.h"

namespace {

using VxlTest::ObjectMetadataTest;
using VxlTest::Row;

// Writes and reads the key roles of a dimension's columns on each test database and compares the
// stored rows after every step. SetUp stores eight columns, some already with a role, and KeyRoles
// returns the roles of all of them, so a test sees unwanted changes as well as wanted ones. One
// test installs a trigger that makes the database itself reject a column, to show that a write
// failing half way is undone. That trigger belongs to the shared table, so it is dropped both
// before and after each test.
constexpr VxlTest::KeyRange kKeyColumnsKeys = VxlTest::RepositoryKeys("KeyColumnsTest");

using enum Orlevant::ObjectType;

// The metadata calls take the object type as a plain int, and a scoped enum does not convert by
// itself.
int KeyColumnsTypeNumber(Orlevant::ObjectType type) { return static_cast<int>(type); }

class KeyColumnsTest : public ObjectMetadataTest {
protected:
    KeyColumnsTest() : ObjectMetadataTest(kKeyColumnsKeys) {}

    void SetUp() override {
        ObjectMetadataTest::SetUp();
        // A run that ended early may have left the trigger in the database, where it would disturb
        // this test's updates.
        DropRefusal();
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'DIM_KEYS', 6)");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key) VALUES (@1)");
        // "code" is the business key so far; "artificial" is the artificial key.
        db->Execute(
            "INSERT INTO vx_dim_col (dc_col_key, dc_obj_key, dc_order, dc_col_name, dc_key_type, "
            "dc_business_key_ind) VALUES "
            "(@1, @1, 1, 'artificial', '1', NULL), (@2, @1, 2, 'code', 'A', '0'), "
            "(@3, @1, 3, 'id', NULL, NULL), (@4, @1, 4, 'name', ' ', NULL), "
            "(@5, @1, 5, 'valid_from', NULL, NULL), (@6, @1, 6, 'valid_to', NULL, NULL), "
            "(@7, @1, 7, 'is_current', '3', NULL), (@8, @1, 8, 'refused', NULL, NULL)");
    }
    void TearDown() override {
        DropRefusal();
        ObjectMetadataTest::TearDown();
    }

    // Makes the database refuse to give the column "refused" the business-key role.
    void RefuseBusinessKeyOfColumnRefused() {
        // Both variants reject only an update that gives the column "refused" the key type 'A'.
        // Resetting roles and writing other columns still work, so the failure comes after part of
        // the write is done. PostgreSQL needs a separate trigger function; SQLite takes the body
        // in the trigger itself.
        if (IsPostgreSql()) {
            db->Execute("CREATE FUNCTION vxt7_refuse_key() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.dc_col_name = 'refused' AND NEW.dc_key_type = 'A' THEN "
                        "RAISE EXCEPTION 'key refused'; END IF; RETURN NEW; END $$");
            db->Execute("CREATE TRIGGER vxt7_refuse_key BEFORE UPDATE ON vx_dim_col FOR EACH ROW "
                        "EXECUTE FUNCTION vxt7_refuse_key()");
        } else {
            db->Execute("CREATE TRIGGER vxt7_refuse_key BEFORE UPDATE ON vx_dim_col "
                        "WHEN NEW.dc_col_name = 'refused' AND NEW.dc_key_type = 'A' "
                        "BEGIN SELECT RAISE(ABORT, 'key refused'); END");
        }
    }
    void DropRefusal() {
        if (IsPostgreSql()) {
            // The trigger depends on the function, so PostgreSQL would refuse to drop the function
            // first.
            db->Execute("DROP TRIGGER IF EXISTS vxt7_refuse_key ON vx_dim_col");
            db->Execute("DROP FUNCTION IF EXISTS vxt7_refuse_key()");
        } else {
            db->Execute("DROP TRIGGER IF EXISTS vxt7_refuse_key");
        }
    }

    // (name, key type, business-key indicator) of every column, in column order.
    std::vector<Row> KeyRoles() {
        // Sorting by dc_order keeps the rows in a fixed order, so whole results can be compared
        // with ==.
        return db->Query("SELECT dc_col_name, dc_key_type, dc_business_key_ind FROM vx_dim_col "
                         "WHERE dc_obj_key = @1 ORDER BY dc_order");
    }
};

TEST_P(KeyColumnsTest, BusinessKeyIsSetReadAndReset) {
    // The indicator follows the position in the caller's list, not the column order: name is first
    // and gets "0", id is second and gets "1", although id comes before name in the table.
    ASSERT_TRUE(meta.SetBusinessKey(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), "  name , id,, "))
        << meta.lastError.str();
    // The old key is reset; the empty part uses up no indicator.
    EXPECT_EQ(KeyRoles(), (std::vector<Row>{{"artificial", "1", std::nullopt},
                                            {"code", std::nullopt, std::nullopt},
                                            {"id", "A", "1"},
                                            {"name", "A", "0"},
                                            {"valid_from", std::nullopt, std::nullopt},
                                            {"valid_to", std::nullopt, std::nullopt},
                                            {"is_current", "3", std::nullopt},
                                            {"refused", std::nullopt, std::nullopt}}));
    CString names = "left over";
    ASSERT_TRUE(meta.GetBusinessKeyColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), names, false))
        << meta.lastError.str();
    // With false as last argument the names come in column order.
    EXPECT_EQ(names, "id, name");
    ASSERT_TRUE(meta.GetBusinessKeyColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), names, true))
        << meta.lastError.str();
    // With true they come in the order of their indicators, which is the order in which they were
    // given.
    EXPECT_EQ(names, "name, id");

    ASSERT_TRUE(meta.SetBusinessKey(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), ""))
        << meta.lastError.str();
    ASSERT_TRUE(meta.GetBusinessKeyColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), names, false));
    EXPECT_EQ(names, "");
}

TEST_P(KeyColumnsTest, IndicatorsRunFromDigitsToLetters) {
    std::string list;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "k" + std::to_string(i);
        // Keys and order numbers run from 21 to 32, behind the eight columns of SetUp, so the
        // query below returns k1 to k12 in the order of the list.
        db->Execute("INSERT INTO vx_dim_col (dc_col_key, dc_obj_key, dc_order, dc_col_name) VALUES (" +
                    std::to_string(kKeyColumnsKeys.Key(20 + i)) + ", @1, " + std::to_string(20 + i) + ", '" + name +
                    "')");
        list += name + ",";
    }
    ASSERT_TRUE(meta.SetBusinessKey(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), list.c_str()))
        << meta.lastError.str();
    std::vector<Row> expected;
    // The tenth name gets "9", and the eleventh goes on with "a".
    for (const char* indicator : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b"}) {
        expected.push_back({indicator});
    }
    EXPECT_EQ(db->Query("SELECT dc_business_key_ind FROM vx_dim_col WHERE dc_obj_key = @1 "
                        "AND dc_key_type = 'A' ORDER BY dc_order"),
              expected);
}

TEST_P(KeyColumnsTest, RefusedOrFailedWritesChangeNothing) {
    std::string tooMany;
    // Ten digits and 26 letters make 36 indicators, so 37 names are one too many.
    for (int i = 0; i < 37; ++i) {
        tooMany += "c" + std::to_string(i) + ",";
    }
    struct Case {
        const char* name;
        std::string names;
        bool refusedByDatabase;
    };
    // In three of the cases "id" is a valid first name, so a write that was not undone would show
    // up as a changed role of that column. The case with the trigger stands last because the
    // trigger stays in place until the test ends.
    const Case cases[] = {
        {"a quote in a name", "id, x' OR 'a'='a", false},
        {"a blank inside a name", "id, two words", false},
        {"more names than indicators", tooMany, false},
        {"the database refuses the second name", "id, refused", true},
    };
    const std::vector<Row> before = KeyRoles();
    for (const Case& c : cases) {
        if (c.refusedByDatabase) {
            RefuseBusinessKeyOfColumnRefused();
        }
        // Emptied so that the message checked below must come from this call and not from the case
        // before.
        meta.lastError.Empty();
        EXPECT_FALSE(meta.SetBusinessKey(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), c.names.c_str()))
            << c.name;
        EXPECT_FALSE(meta.lastError.IsEmpty()) << c.name;
        // This also covers the old key: "code" must still hold its role, although setting a new
        // key resets it.
        EXPECT_EQ(KeyRoles(), before) << c.name;
    }
}

TEST_P(KeyColumnsTest, TypesWithoutKeyRolesReadAndWriteNothing) {
    // The variables start with text, so the empty results show that the calls clear them rather
    // than leave them alone.
    CString names = "left over";
    EXPECT_TRUE(meta.GetBusinessKeyColumns(KeyColumnsTypeNumber(LoadTable), kKeyColumnsKeys.Key(1), names, false));
    EXPECT_EQ(names, "");
    CString current = "x", start = "y", end = "z";
    EXPECT_TRUE(
        meta.GetHistoryColumns(KeyColumnsTypeNumber(LoadTable), kKeyColumnsKeys.Key(1), true, current, start, end));
    EXPECT_EQ(current + start + end, "");
    // The start name contains a quote, which the business-key write refuses for a dimension. Here
    // the call succeeds, because a load table has no key roles to write.
    EXPECT_TRUE(
        meta.SetHistoryColumns(KeyColumnsTypeNumber(LoadTable), kKeyColumnsKeys.Key(1), true, "", "x' OR 'a'='a", ""));
}

TEST_P(KeyColumnsTest, HistoryColumnsTakeOnlyColumnsWithoutAnotherRole) {
    const std::vector<Row> before = KeyRoles();
    // The range writes compare key types with TRIM(BOTH FROM ...) on this repository
    // type; SQLite lacks it, so there the write fails half way and must undo its reset.
    if (!IsPostgreSql()) {
        EXPECT_FALSE(meta.SetHistoryColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), true, "",
                                            "valid_from", "valid_to"));
        EXPECT_EQ(KeyRoles(), before);
        return;
    }
    // " valid_from " must be trimmed before it can match. "code" is asked to be the range end but
    // already has the role 'A', so it is passed over without an error. "is_current" is ignored,
    // because ranges are being written.
    ASSERT_TRUE(meta.SetHistoryColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), true, "is_current",
                                       " valid_from ", "code"))
        << meta.lastError.str();
    // The current flag is cleared, the business key keeps its role, and the range
    // columns take the business-key indicator "Y".
    EXPECT_EQ(KeyRoles(), (std::vector<Row>{{"artificial", "1", "Y"},
                                            {"code", "A", "0"},
                                            {"id", std::nullopt, std::nullopt},
                                            {"name", " ", std::nullopt},
                                            {"valid_from", "5", "Y"},
                                            {"valid_to", std::nullopt, std::nullopt},
                                            {"is_current", std::nullopt, std::nullopt},
                                            {"refused", std::nullopt, std::nullopt}}));
    CString current = "x", start, end = "left over";
    ASSERT_TRUE(
        meta.GetHistoryColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), true, current, start, end))
        << meta.lastError.str();
    // Empty because the range write cleared the '3' that "is_current" had from SetUp.
    EXPECT_EQ(current, "");
    EXPECT_EQ(start, "valid_from");
    // No column took the end role, so the earlier content must be cleared.
    EXPECT_EQ(end, "");

    // Now the other way round: flags are written and the range roles have to go. "name" holds a
    // blank as its key type, which counts as empty, so it can take the flag; "code" is passed over
    // again.
    ASSERT_TRUE(meta.SetHistoryColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), false,
                                       "is_current, name,code", "", ""))
        << meta.lastError.str();
    ASSERT_TRUE(
        meta.GetHistoryColumns(KeyColumnsTypeNumber(Dimension), kKeyColumnsKeys.Key(1), false, current, start, end))
        << meta.lastError.str();
    EXPECT_EQ(current, "name, is_current");  // both without indicator, so in column order
    // valid_from has lost its '5', since a history write resets both kinds of history role.
    EXPECT_EQ(db->Scalar("SELECT dc_key_type FROM vx_dim_col WHERE dc_col_key = @5"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, KeyColumnsTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
