// Hierarchies read and copied from source tables into dimensions and OLAP dimensions on real repositories.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "ObjectMetadataFixture.h"
#include "RepositoryAccess/CVxlHierarchyCopier.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositorySuite.h"
#include "RepositoryAccess/VxlHierarchy.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using Orlevant::ObjectType;

// Copies and reads hierarchies on real databases and checks the result by querying the tables
// directly. Arrange lays down two stage tables, a dimension and an OLAP dimension with hierarchies
// that partly clash by name; the tests then call CVxlMetaCom or the copier itself and compare rows
// through db. All rows hang on one key range: Key(n) in C++ and @n in SQL text or in Fill are the
// same number, so offsets can be followed from the fixture to the expectations. Tests that break
// the schema or add a probe index restore it before they check anything.
constexpr VxlTest::KeyRange kHierarchyCopyKeys = VxlTest::RepositoryKeys("HierarchyCopyTest");

// These four are @1 to @4 in the SQL. Offsets 5 and 6 serve as the cubes' object keys and have no
// row in vx_obj_object; 5 is also the object that the limit test fills with hierarchies.
constexpr int kStageA = kHierarchyCopyKeys.Key(1);
constexpr int kStageB = kHierarchyCopyKeys.Key(2);
constexpr int kDimension = kHierarchyCopyKeys.Key(3);
constexpr int kOlapDimension = kHierarchyCopyKeys.Key(4);

// A column name as long as the repository allows.
const std::string kLongName(64, 'w');

// Brings together the suite's database session db, used to arrange and inspect rows, and meta, the
// object under test.
class HierarchyCopyTest : public VxlTest::RepositorySuite {
protected:
    // The suite gets the same range as the constants above; otherwise @n in the SQL and Key(n) in
    // the code would drift apart.
    HierarchyCopyTest() : RepositorySuite(kHierarchyCopyKeys) {}

    // Many tests count on the exact rows here, so a new source hierarchy or column changes the
    // expected counts and name lists further down.
    void Arrange() override {
        meta.targetOperations = &targets;
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key, oo_target_key) VALUES "
                    "(@1, 'STAGE_A', 7, 0), (@2, 'stage_b', 7, 0), (@3, 'DIM_GEO', 6, 0), "
                    "(@4, 'OLAP_GEO', 24, 0)");
        db->Execute("INSERT INTO vx_stage_tab (st_obj_key) VALUES (@1), (@2)");
        db->Execute("INSERT INTO vx_dim_tab (dt_obj_key) VALUES (@3)");
        // The name city exists in both stage tables (@13 and @21), and two names are awkward on
        // purpose: one of 64 characters and one with a quote.
        db->Execute("INSERT INTO vx_stage_col (sc_col_key, sc_obj_key, sc_col_name, sc_order) VALUES "
                    "(@11, @1, 'region', 1), (@12, @1, 'country', 2), (@13, @1, 'city', 3), "
                    "(@14, @1, '" + kLongName + "', 4), (@15, @1, 'o''clock', 5), "
                    "(@21, @2, 'city', 1), (@22, @2, 'street', 2)");
        // The dimension's source tables are STAGE_A (in two spellings) and stage_b; its
        // own name and a column without a source table add none.
        db->Execute("INSERT INTO vx_dim_col (dc_col_key, dc_obj_key, dc_col_name, dc_src_table, dc_src_column, "
                    "dc_order) VALUES "
                    "(@31, @3, 'dim_region', 'STAGE_A', 'region', 1), "
                    "(@32, @3, 'dim_country', 'stage_a', 'country', 2), "
                    "(@33, @3, 'dim_city', 'stage_b', 'city', 3), "
                    "(@34, @3, 'dim_street', 'STAGE_B', 'street', 4), "
                    "(@35, @3, 'dim_key', NULL, NULL, 5), "
                    "(@36, @3, 'dim_self', 'dim_geo', 'dim_key', 6), "
                    "(@37, @3, 'dim_long', 'STAGE_A', '" + kLongName + "', 7), "
                    "(@38, @3, 'dim_time', 'STAGE_A', 'o''clock', 8)");
        // Source hierarchies, as (parent, child) links; Gone's column has no row any more.
        AddHierarchy(kHierarchyCopyKeys.Key(41), kStageA, "Geography",
                     {{kHierarchyCopyKeys.Key(11), kHierarchyCopyKeys.Key(12)},
                      {kHierarchyCopyKeys.Key(12), kHierarchyCopyKeys.Key(13)}});
        // A hierarchy without links is still copied; it gives a header and nothing below it.
        AddHierarchy(kHierarchyCopyKeys.Key(42), kStageA, "Flat", {});
        // Offset 99 is a column key that is never inserted, so this link cannot be mapped and the
        // hierarchy is skipped by both kinds of copy.
        AddHierarchy(kHierarchyCopyKeys.Key(43), kStageA, "Gone",
                     {{kHierarchyCopyKeys.Key(11), kHierarchyCopyKeys.Key(99)}});
        // The dimension has a column for the 64-character name (@37), but the OLAP dimension has
        // no such attribute, so this one is copied to the first and skipped for the second.
        AddHierarchy(kHierarchyCopyKeys.Key(44), kStageA, "Long",
                     {{kHierarchyCopyKeys.Key(11), kHierarchyCopyKeys.Key(14)}});
        // Puts a quote both in the hierarchy's name and, through @15, in the name of a column that
        // has to be looked up.
        AddHierarchy(kHierarchyCopyKeys.Key(45), kStageA, "Clock's",
                     {{kHierarchyCopyKeys.Key(11), kHierarchyCopyKeys.Key(15)}});
        // Same name as @41 in the other stage table. The dimension draws on both tables but may
        // end up with a single Geography, the one from STAGE_A.
        AddHierarchy(kHierarchyCopyKeys.Key(46), kStageB, "Geography",
                     {{kHierarchyCopyKeys.Key(21), kHierarchyCopyKeys.Key(22)}});
        AddHierarchy(kHierarchyCopyKeys.Key(47), kStageB, "Streets",
                     {{kHierarchyCopyKeys.Key(21), kHierarchyCopyKeys.Key(22)}});
        // The dimension's own hierarchies: geography clashes with the sources' Geography.
        AddHierarchy(kHierarchyCopyKeys.Key(51), kDimension, "geography",
                     {{kHierarchyCopyKeys.Key(31), kHierarchyCopyKeys.Key(32)}});
        // Shares no name with a source hierarchy, so it must survive each copy. Its link to @33
        // also serves as the existing row in the failed replacement of the dimension's Geography.
        AddHierarchy(kHierarchyCopyKeys.Key(52), kDimension, "Keep",
                     {{kHierarchyCopyKeys.Key(31), kHierarchyCopyKeys.Key(33)}});

        // Names STAGE_A alone, so stage_b's hierarchies do not reach the OLAP dimension even
        // though its source dimension @3 uses both tables.
        db->Execute("INSERT INTO vx_olap_dim (od_obj_key, od_dim_name, od_src_dim_key, od_source_table) VALUES "
                    "(@4, 'Geo', @3, 'STAGE_A')");
        // A stage column finds its attribute by oda_att_name: @11 region gives @61, @12 country
        // @62, @13 city @63 and @15 o'clock @64.
        db->Execute("INSERT INTO vx_olap_dim_att (oda_att_key, oda_obj_key, oda_att_name, oda_as_att_name, "
                    "oda_description) VALUES (@61, @4, 'region', 'Region', 'The region''s name'), "
                    "(@62, @4, 'country', 'Country', 'Country'), (@63, @4, 'city', 'City', 'City'), "
                    "(@64, @4, 'o''clock', 'Clock', 'Time')");
        // Two cubes use the dimension, which lets a test tell a link to the first cube from links
        // to both: three new hierarchies give 3 links, not 6.
        db->Execute("INSERT INTO vx_olap_cube_dim (ocd_cube_dim_key, ocd_obj_key, ocd_dim_key) VALUES "
                    "(@71, @5, @4), (@72, @6, @4)");
        // GEOGRAPHY differs from the source's Geography in case alone and still counts as a clash;
        // Other has no counterpart and stays.
        db->Execute("INSERT INTO vx_olap_dim_hie (odh_hie_key, odh_obj_key, odh_src_hie_key, odh_hie_name, "
                    "odh_as_hie_name, odh_description, odh_order) VALUES "
                    "(@81, @4, 0, 'GEOGRAPHY', 'GEOGRAPHY', 'old', 0), (@82, @4, 0, 'Other', 'Other', '', 0)");
        // Both old hierarchies get exactly one level here and one cube link below, which is why
        // later checks expect a count of 1 per table for a hierarchy that was kept.
        db->Execute("INSERT INTO vx_olap_dim_hie_level (odhl_level_key, odhl_hie_key, odhl_obj_key, odhl_att_key, "
                    "odhl_level_number) VALUES (@91, @81, @4, @61, 1), (@92, @82, @4, @61, 1)");
        db->Execute("INSERT INTO vx_olap_cube_dim_hie (ocdh_hie_key, ocdh_dim_key, ocdh_cube_dim_key, ocdh_obj_key) "
                    "VALUES (@81, @4, @71, @5), (@82, @4, @71, @5)");
    }

    // Deletes by owning object or dimension instead of by row key, since the copies create
    // hierarchies and levels under keys of their own and the limit test uses offsets from 100 up.
    // All of these still belong to objects within @0 to @99.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_hie_link WHERE hl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_hie_header WHERE hh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_stage_tab WHERE st_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dim_tab WHERE dt_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_stage_col WHERE sc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_dim_col WHERE dc_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_dim WHERE od_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_dim_att WHERE oda_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_dim_hie WHERE odh_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_dim_hie_level WHERE odhl_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_cube_dim WHERE ocd_dim_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_olap_cube_dim_hie WHERE ocdh_dim_key BETWEEN @0 AND @99");
    }

    // Writes one header and one row per link. The description is always "about " plus the name,
    // which lets the tests recognise a copied description; an empty link list leaves just the
    // header.
    void AddHierarchy(int key, int object, const std::string& name, const std::vector<std::pair<int, int>>& links) {
        db->Execute("INSERT INTO vx_hie_header (hh_hie_key, hh_obj_key, hh_name, hh_description) VALUES (" +
                    std::to_string(key) + ", " + std::to_string(object) + ", '" + Quoted(name) + "', 'about " +
                    Quoted(name) + "')");
        for (const auto& [parent, child] : links) {
            db->Execute("INSERT INTO vx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) "
                        "VALUES (" + std::to_string(key) + ", " + std::to_string(object) + ", " +
                        std::to_string(parent) + ", " + std::to_string(child) + ")");
        }
    }
    // Doubles each quote for use inside an SQL literal. In "Clock's" the quote is at 5; after the
    // insert the pair fills 5 and 6, and the search goes on at 7. Advancing by less than 2 would
    // find the same quote again and never end.
    static std::string Quoted(std::string text) {
        for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) {
            text.insert(at, 1, '\'');
        }
        return text;
    }
    // A missing value reads as "<NULL>", so a check against a number fails with readable text.
    std::string Value(const std::string& sql) { return db->Scalar(sql).value_or("<NULL>"); }
    // Every row of sql, its columns joined by "|" and its rows by "; ".
    std::string Rows(const std::string& sql) {
        // No rows give an empty string, which is how the tests see a hierarchy without links.
        std::string text;
        for (const VxlTest::Row& row : db->Query(sql)) {
            text += text.empty() ? "" : "; ";
            for (std::size_t i = 0; i < row.size(); ++i) {
                // NULL gets its own marker, so it stays distinct from an empty text such as the
                // description of Other, which shows as nothing between two bars.
                text += (i == 0 ? "" : "|") + row[i].value_or("<NULL>");
            }
        }
        return text;
    }
    // The (parent, child) links of the dimension's hierarchy of that name.
    std::string DimensionLinks(const std::string& name) {
        // Requires the object key on both header and link, so a link filed under another object
        // would be missed. The ordering makes the joined text comparable, and the name is matched
        // in exact case: "Geography" does not find the old "geography".
        return Rows("SELECT hl_parent_col_key, hl_child_col_key FROM vx_hie_link JOIN vx_hie_header ON "
                    "hl_hie_key = hh_hie_key WHERE hh_obj_key = @3 AND hl_obj_key = @3 AND hh_name = '" +
                    Quoted(name) + "' ORDER BY hl_parent_col_key, hl_child_col_key");
    }

    // Copies into the object and checks the count and source tables it reports.
    void CopyAndExpect(int objectKey, ObjectType objectType, int expectedCount,
                       const std::vector<std::string>& expectedTables) {
        // Starts at a value no copy can report, so an unset count is noticed.
        int count = -1;
        std::vector<CString> sourceTables;
        // A failure here leaves this helper only; the calling test goes on with its own checks.
        ASSERT_TRUE(meta.CopyHierarchiesToTargets(objectKey, static_cast<int>(objectType), count, sourceTables))
            << meta.lastError.str();
        EXPECT_EQ(count, expectedCount);
        std::vector<std::string> tables;
        for (const CString& table : sourceTables) {
            tables.push_back(table.str());
        }
        // The order counts too: the tables are expected in the order of the dimension's columns,
        // with different spellings of one table reported once.
        EXPECT_EQ(tables, expectedTables);
    }

    // Makes the replacement of the clashing hierarchy fail after its first rows and
    // checks that the clash is still there with all its rows.
    void ExpectFailedReplacementsKeepTheirClashes() {
        struct Case {
            const char* name;
            int objectKey;
            ObjectType objectType;
            const char* blocker;  // a row the probe index lets stand alone
            const char* probe;    // a unique index the replacement's later rows break
            std::vector<const char*> kept;  // counts of the clashing hierarchy's rows, each 1
        };
        // In the first case the index covers links to @33, and Keep already has one. Geography's
        // first link goes to @32 and passes; its second goes to @33 and breaks the index. In the
        // second case the arranged levels are all number 1, so the blocker, filed under the unused
        // hierarchy @98, is the one indexed row, and the next level 2 written for @4 fails.
        const Case cases[] = {
            {"dimension: Geography's second link fails", kDimension, ObjectType::Dimension, nullptr,
             "CREATE UNIQUE INDEX vx_hiecopy_probe ON vx_hie_link (hl_child_col_key) WHERE hl_obj_key = @3 AND "
             "hl_child_col_key = @33",
             {"vx_hie_header WHERE hh_hie_key = @51 AND hh_name = 'geography'",
              "vx_hie_link WHERE hl_hie_key = @51"}},
            {"OLAP dimension: a second level fails", kOlapDimension, ObjectType::OlapDimension,
             "INSERT INTO vx_olap_dim_hie_level (odhl_level_key, odhl_hie_key, odhl_obj_key, odhl_att_key, "
             "odhl_level_number) VALUES (@93, @98, @4, @62, 2)",
             "CREATE UNIQUE INDEX vx_hiecopy_probe ON vx_olap_dim_hie_level (odhl_obj_key) WHERE odhl_obj_key = @4 "
             "AND odhl_level_number = 2",
             {"vx_olap_dim_hie WHERE odh_hie_key = @81 AND odh_hie_name = 'GEOGRAPHY'",
              "vx_olap_dim_hie_level WHERE odhl_hie_key = @81", "vx_olap_cube_dim_hie WHERE ocdh_hie_key = @81"}},
        };
        // Both cases run in one test on the same rows, so the first must leave nothing behind that
        // the second would trip over.
        for (const Case& c : cases) {
            if (c.blocker != nullptr) {
                db->Execute(c.blocker);
            }
            // Has to follow the blocker and precede the copy; the index is valid on the rows
            // present now and fails on a later insert.
            db->Execute(c.probe);
            int count = -1;
            std::vector<CString> sourceTables;
            const bool copied =
                meta.CopyHierarchiesToTargets(c.objectKey, static_cast<int>(c.objectType), count, sourceTables);
            // Dropped before the checks, because the next case creates an index of the same name.
            db->Execute("DROP INDEX vx_hiecopy_probe");
            EXPECT_FALSE(copied) << c.name;
            for (const char* rows : c.kept) {
                // Each count is 1 if the old rows were kept or restored; 0 would mean that the
                // clash was deleted although its replacement failed.
                EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM ") + rows), "1") << c.name << ": " << rows;
            }
        }
    }

    // Declared before meta, which holds a pointer to it: members are destroyed in reverse order,
    // so the pointer stays valid for meta's whole life.
    VxlTest::NoTargetServices targets;
    CVxlMetaCom meta;
};

// STAGE_A offers five hierarchies and stage_b two. Gone drops out for its missing column and
// stage_b's Geography for its repeated name, which leaves the 5 expected.
TEST_P(HierarchyCopyTest, DimensionTakesTheHierarchiesOfItsSourceTables) {
    // A clash whose source hierarchy is skipped goes all the same.
    AddHierarchy(kHierarchyCopyKeys.Key(53), kDimension, "GONE",
                 {{kHierarchyCopyKeys.Key(31), kHierarchyCopyKeys.Key(32)}});
    // Geography comes from STAGE_A only; Gone's column is gone, so it is skipped.
    CopyAndExpect(kDimension, ObjectType::Dimension, 5, {"STAGE_A", "stage_b"});
    // Six rows: the five copies and Keep. The name now reads Geography, in the source's spelling,
    // and GONE is absent with no successor.
    EXPECT_EQ(Rows("SELECT hh_name, hh_description FROM vx_hie_header WHERE hh_obj_key = @3 ORDER BY hh_name"),
              "Clock's|about Clock's; Flat|about Flat; Geography|about Geography; Keep|about Keep; "
              "Long|about Long; Streets|about Streets");
    // Columns are matched by source column name across the dimension: STAGE_A's city (@13) lands
    // on @33, whose source table is stage_b. So 11 to 12 to 13 becomes 31 to 32 to 33.
    EXPECT_EQ(DimensionLinks("Geography"), kHierarchyCopyKeys.Fill("@31|@32; @32|@33"));
    // From stage_b's link @21 to @22, city to street, which the dimension holds as @33 and @34.
    EXPECT_EQ(DimensionLinks("Streets"), kHierarchyCopyKeys.Fill("@33|@34"));
    EXPECT_EQ(DimensionLinks("Long"), kHierarchyCopyKeys.Fill("@31|@37"));
    EXPECT_EQ(DimensionLinks("Clock's"), kHierarchyCopyKeys.Fill("@31|@38"));
    EXPECT_EQ(DimensionLinks("Flat"), "");
    // The clashing hierarchies went with their links; the other stays.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_hie_header WHERE hh_hie_key = @51"), "0");
    // Looks for links left without a header, which the lookup by name above could not show.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_hie_link WHERE hl_obj_key = @3 AND hl_hie_key NOT IN "
                    "(SELECT hh_hie_key FROM vx_hie_header)"),
              "0");
    EXPECT_EQ(DimensionLinks("Keep"), kHierarchyCopyKeys.Fill("@31|@33"));
}

// Of STAGE_A's five hierarchies, Gone and Long cannot be mapped, so 3 remain.
TEST_P(HierarchyCopyTest, OlapDimensionTakesTheHierarchiesOfItsSourceTable) {
    // Long has no attribute of its column's name and is skipped.
    CopyAndExpect(kOlapDimension, ObjectType::OlapDimension, 3, {"STAGE_A"});
    // The last column ties each copy to its source hierarchy; Other keeps its 0 and its empty
    // description, so it was not rewritten.
    EXPECT_EQ(Rows("SELECT odh_hie_name, odh_as_hie_name, odh_description, odh_src_hie_key FROM vx_olap_dim_hie "
                   "WHERE odh_obj_key = @4 ORDER BY odh_hie_name"),
              kHierarchyCopyKeys.Fill("Clock's|Clock's|about Clock's|@45; Flat|Flat|about Flat|@42; "
                                      "Geography|Geography|about Geography|@41; Other|Other||0"));
    // Name, alias and description of a level come from the attribute, not from the stage column,
    // and the order repeats the level number.
    EXPECT_EQ(Rows("SELECT odhl_level_number, odhl_att_key, odhl_level_name, odhl_as_level_name, odhl_description, "
                   "odhl_hide_if, odhl_order FROM vx_olap_dim_hie_level JOIN vx_olap_dim_hie ON "
                   "odhl_hie_key = odh_hie_key WHERE odh_hie_name = 'Geography' AND odh_obj_key = @4 "
                   "ORDER BY odhl_level_number"),
              kHierarchyCopyKeys.Fill(
                  "1|@61|region|Region|The region's name|Never|1; 2|@62|country|Country|Country|Never|2; "
                  "3|@63|city|City|City|Never|3"));
    // One cube link per new hierarchy, to the first cube only; Flat has no levels.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_olap_cube_dim_hie JOIN vx_olap_dim_hie ON ocdh_hie_key = odh_hie_key "
                    "WHERE ocdh_dim_key = @4 AND odh_hie_name IN ('Geography', 'Flat', 'Clock''s') AND "
                    "ocdh_enabled_ind = 'T' AND ocdh_optimized = 'FullyOptimized'"),
              "3");
    // Flat gets its header and cube link without a level row, so an empty level list must not make
    // the write fail.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_olap_dim_hie_level JOIN vx_olap_dim_hie ON odhl_hie_key = odh_hie_key "
                    "WHERE odh_hie_name = 'Flat'"),
              "0");
    // GEOGRAPHY went from every table; Other stays with its level and cube link.
    for (const char* table : {"vx_olap_dim_hie WHERE odh_hie_key", "vx_olap_dim_hie_level WHERE odhl_hie_key",
                              "vx_olap_cube_dim_hie WHERE ocdh_hie_key"}) {
        // The same two checks run on header, levels and cube links, since a replacement that
        // missed one table would leave rows pointing at a deleted hierarchy.
        EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM ") + table + " = @81"), "0") << table;
        EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM ") + table + " = @82"), "1") << table;
    }
}

// Calls the mapping step alone, without writing, to pin down how a set of links becomes one
// ordered list of levels.
TEST_P(HierarchyCopyTest, LinksGiveTheLevelsInParentChildOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> links;  // source (parent, child) columns, as key offsets
        std::vector<int> levels;                 // attributes, as key offsets
    };
    // Attributes 61, 62 and 63 belong to columns 11, 12 and 13. The order of the links does not
    // matter for a chain. With two children of 11, the later one, 13, stands directly behind the
    // parent and pushes 12 back, giving 61, 63, 62. A repeated link adds no level.
    const Case cases[] = {
        {"chain in order", {{11, 12}, {12, 13}}, {61, 62, 63}},
        {"chain backwards", {{12, 13}, {11, 12}}, {61, 62, 63}},
        {"two children of one parent", {{11, 12}, {11, 13}}, {61, 63, 62}},
        {"repeated link", {{11, 12}, {11, 12}}, {61, 62}},
    };
    const auto copier = CVxlHierarchyCopier::CreateForOlapDimension(&meta, kOlapDimension);
    // Done first, as in the test of the failing write below, so that the copier knows its source
    // table before it maps or inserts.
    ASSERT_TRUE(copier->LoadOlapSourceTable()) << meta.lastError.str();
    structVxlObject source;
    source.objKey = kStageA;
    source.objType = static_cast<int>(ObjectType::StageTable);
    for (const Case& c : cases) {
        structVxlHierarchyLinks links;
        for (const auto& [parent, child] : c.links) {
            // Slots are filled from 1, hence the increment before use. The initialiser takes the
            // child before the parent, the reverse of the pairs in the cases: {12, 13} is stored
            // as child 13, parent 12.
            links.slots[++links.count] = {0, kStageA, kHierarchyCopyKeys.Key(child), kHierarchyCopyKeys.Key(parent)};
        }
        std::vector<int> expected;
        for (const int level : c.levels) {
            expected.push_back(kHierarchyCopyKeys.Key(level));
        }
        std::vector<int> levels;
        EXPECT_EQ(copier->MapOlapAttribute(source, links, levels), CVxlHierarchyCopier::Outcome::Found) << c.name;
        EXPECT_EQ(levels, expected) << c.name;
    }
}

TEST_P(HierarchyCopyTest, OlapWriteThatFailsHalfWayLeavesNothing) {
    const auto copier = CVxlHierarchyCopier::CreateForOlapDimension(&meta, kOlapDimension);
    ASSERT_TRUE(copier->LoadOlapSourceTable()) << meta.lastError.str();
    // The levels go last: without their table the hierarchy and its cube link were written first.
    db->Execute("ALTER TABLE vx_olap_dim_hie_level RENAME TO vx_olap_dim_hie_level_away");
    // The attributes exist, so the missing level table is what stops the write, after the first
    // two inserts have gone through.
    const bool written = copier->InsertOlapHierarchy(kHierarchyCopyKeys.Key(41), "Lost", "lost",
                                                     {kHierarchyCopyKeys.Key(61), kHierarchyCopyKeys.Key(62)});
    // Renamed back before any check, so that the later tests and Cleanup find the table.
    db->Execute("ALTER TABLE vx_olap_dim_hie_level_away RENAME TO vx_olap_dim_hie_level");
    EXPECT_FALSE(written);
    // 28 is the length of the fixed opening; the rest of the message is left out of the
    // comparison.
    EXPECT_EQ(meta.lastError.Left(28), "Unable to insert a hierarchy");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_olap_dim_hie WHERE odh_hie_name = 'Lost'"), "0");
    // The 2 are the arranged links of @81 and @82; a third would be the link of the hierarchy that
    // failed.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_olap_cube_dim_hie WHERE ocdh_dim_key = @4"), "2");
}

TEST_P(HierarchyCopyTest, ReplacementThatFailsKeepsTheHierarchyItWouldReplace) {
    ExpectFailedReplacementsKeepTheirClashes();
}

// Sets the global before the first copy, so both replacement cases run with a 32-bit metadata
// source and must keep the old rows there as well.
TEST_P(HierarchyCopyTest, ThroughTheBridgeAFailedReplacementKeepsTheHierarchyToo) {
    MetaDsnArchitecture = static_cast<int>(Orlevant::OdbcArchitecture::Bits32);
    ExpectFailedReplacementsKeepTheirClashes();
}

TEST_P(HierarchyCopyTest, ReadersGiveHierarchiesWithTheirLinks) {
    // A link with a zero column adds nothing.
    AddHierarchy(kHierarchyCopyKeys.Key(48), kStageB, "Zero", {{0, kHierarchyCopyKeys.Key(22)}});
    auto set = std::make_unique<structVxlHierarchySet>();
    set->objectKey = kStageB;
    ASSERT_TRUE(meta.GetHierarchyInfo(*set)) << meta.lastError.str();
    // @46, @47 and @48. Entries and link slots count from 1, so entries[count] is the last one and
    // index 0 is not used.
    ASSERT_EQ(set->count, 3);
    EXPECT_EQ(set->entries[1].hierarchyKey, kHierarchyCopyKeys.Key(46));
    EXPECT_EQ(set->entries[2].name, "Streets");
    EXPECT_EQ(set->entries[2].description, "about Streets");
    ASSERT_EQ(set->entries[2].links.count, 1);
    EXPECT_EQ(set->entries[2].links.hierarchyKey, kHierarchyCopyKeys.Key(47));
    EXPECT_EQ(set->entries[2].links.slots[1].parentColumnKey, kHierarchyCopyKeys.Key(21));
    EXPECT_EQ(set->entries[2].links.slots[1].childColumnKey, kHierarchyCopyKeys.Key(22));
    EXPECT_EQ(set->entries[2].links.slots[1].objectKey, kStageB);
    // The link with parent 0 is dropped, but the hierarchy that held it is still returned.
    EXPECT_EQ(set->entries[3].links.count, 0);

    // Key 0 is refused by this reader, whereas the OLAP reader below takes it as "all dimensions".
    set->objectKey = 0;
    EXPECT_FALSE(meta.GetHierarchyInfo(*set));
    EXPECT_EQ(meta.lastError, "Invalid Key passed to Get Hierarchy Info");

    std::vector<structVxlOlapHierarchy> olap;
    ASSERT_TRUE(meta.GetOlapDimensionHierarchies(kOlapDimension, olap)) << meta.lastError.str();
    // This reader fills a vector, so here the first hierarchy is at index 0.
    ASSERT_EQ(olap.size(), 2u);
    EXPECT_EQ(olap[0].name, "GEOGRAPHY");
    // The name comes from od_dim_name, not from the object's own name OLAP_GEO.
    EXPECT_EQ(olap[0].dimensionName, "Geo");
    EXPECT_EQ(olap[0].sourceDimensionKey, kDimension);
    EXPECT_EQ(olap[1].hierarchyKey, kHierarchyCopyKeys.Key(82));
    // Key 0 reads every dimension's; ours are among them, in the same order.
    ASSERT_TRUE(meta.GetOlapDimensionHierarchies(0, olap)) << meta.lastError.str();
    // The repository may hold other dimensions, so the result is narrowed to ours. The vector
    // still held two rows from the read before; had the reader appended to it, four keys would
    // appear here.
    std::vector<int> ours;
    for (const structVxlOlapHierarchy& hierarchy : olap) {
        if (hierarchy.objectKey == kOlapDimension) {
            ours.push_back(hierarchy.hierarchyKey);
        }
    }
    EXPECT_EQ(ours, (std::vector<int>{kHierarchyCopyKeys.Key(81), kHierarchyCopyKeys.Key(82)}));
}

// Checks both limits on each side: the largest number that is read whole and the first that is
// refused with an error instead of being cut short.
TEST_P(HierarchyCopyTest, MoreHierarchiesOrLinksThanTheSetHoldsAreRefused) {
    struct Case {
        const char* name;
        int hierarchies;
        int links;
        const char* error;  // nullptr: read whole
    };
    const Case cases[] = {
        {"64 hierarchies", 64, 0, nullptr},
        {"65 hierarchies", 65, 0, "Object @5 has more than 64 hierarchies; they cannot be read."},
        {"16 links", 1, 16, nullptr},
        {"17 links", 1, 17, "Hierarchy @100 of object @5 has more than 16 links; they cannot be read."},
    };
    for (const Case& c : cases) {
        // The cases reuse keys from @100 up, so the rows of the case before have to go first.
        db->Execute("DELETE FROM vx_hie_link WHERE hl_obj_key = @5");
        db->Execute("DELETE FROM vx_hie_header WHERE hh_obj_key = @5");
        // One statement per table keeps the case fast on SQLite.
        std::string headers, links;
        // With 65 hierarchies the keys run from @100 to @164. They lie beyond @99, but they are
        // filed under @5, where Cleanup finds them.
        for (int h = 0; h < c.hierarchies; ++h) {
            const std::string key = kHierarchyCopyKeys.KeyText(100 + h);
            headers += (h == 0 ? "" : ", ") + ("(" + key + ", @5, 'h" + key + "')");
            // Link l leads from column l to l + 1, so slot l must later show parent l. Counting
            // starts at 1 because a link with a zero column would be ignored.
            for (int l = 1; l <= c.links; ++l) {
                links += (links.empty() ? "" : ", ") +
                         ("(" + key + ", @5, " + std::to_string(l) + ", " + std::to_string(l + 1) + ")");
            }
        }
        db->Execute("INSERT INTO vx_hie_header (hh_hie_key, hh_obj_key, hh_name) VALUES " + headers);
        // Without links there is no VALUES list, and the statement would be a syntax error.
        if (!links.empty()) {
            db->Execute("INSERT INTO vx_hie_link (hl_hie_key, hl_obj_key, hl_parent_col_key, hl_child_col_key) "
                        "VALUES " + links);
        }
        auto set = std::make_unique<structVxlHierarchySet>();
        set->objectKey = kHierarchyCopyKeys.Key(5);
        const bool read = meta.GetHierarchyInfo(*set);
        EXPECT_EQ(read, c.error == nullptr) << c.name;
        if (c.error != nullptr) {
            // Fill turns @5 and @100 into the real keys, as they appear in the message.
            EXPECT_EQ(meta.lastError, kHierarchyCopyKeys.Fill(c.error)) << c.name;
            continue;
        }
        EXPECT_EQ(set->count, c.hierarchies) << c.name;
        // Checks the last entry: for 64 hierarchies, entries[64] must hold @163.
        EXPECT_EQ(set->entries[set->count].hierarchyKey, kHierarchyCopyKeys.Key(100 + c.hierarchies - 1)) << c.name;
        EXPECT_EQ(set->entries[set->count].links.count, c.links) << c.name;
        // For 16 links this reads slot 16 and expects parent 16. For no links it reads slot 0,
        // which must still be 0.
        EXPECT_EQ(set->entries[set->count].links.slots[c.links].parentColumnKey, c.links) << c.name;
    }
}

TEST_P(HierarchyCopyTest, MissingSourcesFailTheCopy) {
    int count = -1;
    std::vector<CString> sourceTables;
    // An OLAP dimension without a source table.
    db->Execute("UPDATE vx_olap_dim SET od_source_table = NULL WHERE od_obj_key = @4");
    // The first of three failures that share count and sourceTables, so the checks at the end
    // cover what all of them did to the outputs.
    EXPECT_FALSE(meta.CopyHierarchiesToTargets(kOlapDimension, static_cast<int>(ObjectType::OlapDimension), count,
                                               sourceTables));
    EXPECT_EQ(meta.lastError, "Unable to load an OLAP Dimension Hierarchy");
    // Now the row itself is missing, not just its source table; the message is the same.
    db->Execute("DELETE FROM vx_olap_dim WHERE od_obj_key = @4");
    EXPECT_FALSE(meta.CopyHierarchiesToTargets(kOlapDimension, static_cast<int>(ObjectType::OlapDimension), count,
                                               sourceTables));
    EXPECT_EQ(meta.lastError, "Unable to load an OLAP Dimension Hierarchy");
    // A column whose source table is no object.
    db->Execute("UPDATE vx_dim_col SET dc_src_table = 'NO_SUCH_TABLE' WHERE dc_col_key = @35");
    // STAGE_A and stage_b can still be found, yet one unknown source table fails the whole copy
    // instead of being passed over.
    EXPECT_FALSE(
        meta.CopyHierarchiesToTargets(kDimension, static_cast<int>(ObjectType::Dimension), count, sourceTables));
    // Still the starting value: a failed copy reports neither a count nor tables.
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(sourceTables.empty());
    // geography and Keep, so the copy failed before it removed the clash or added a hierarchy.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM vx_hie_header WHERE hh_obj_key = @3"), "2");
}

// Runs every test above once per configured data source and puts the source's name into the test
// name, so a failure shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Databases, HierarchyCopyTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const auto& parameter) { return VxlTest::DataSourceName(parameter.param); });

}  // namespace
