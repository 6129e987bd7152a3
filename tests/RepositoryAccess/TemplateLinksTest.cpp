// Template links on real repositories: stored pairs, source mappings, users of a template.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositorySuite.h"

namespace {

using Orlevant::CVxlTemplateCom;
using Orlevant::MakeTemplateUsage;
using Orlevant::TemplateLinkEntry;
using Orlevant::TemplateLinkSet;
using Orlevant::TemplateObjectLinks;
using Orlevant::TemplatePointer;
using Orlevant::TemplateUsage;
using VxlTest::Row;
using enum Orlevant::ObjectType;

// As in the SQL below, @51 and Key(51) are the same key. Rows are mostly stored by placeholder and
// then addressed through the constants.
constexpr VxlTest::KeyRange kTemplateLinksKeys = VxlTest::RepositoryKeys("TemplateLinksTest");

// The link functions take the object type as a number, not as the enumeration.
int TemplateLinksTypeNumber(Orlevant::ObjectType type) { return static_cast<int>(type); }

constexpr int kTemplateLinksTable = kTemplateLinksKeys.Key(51);
constexpr int kOtherTable = kTemplateLinksKeys.Key(52);
constexpr int kTemplateLinksConnection = kTemplateLinksKeys.Key(53);
// A source mapping has its own key and tables; it is not a row of vx_obj_object.
constexpr int kTemplateLinksMapping = kTemplateLinksKeys.Key(54);
constexpr int kTemplateLinksTemplate = kTemplateLinksKeys.Key(61);
constexpr int kTemplateLinksOtherTemplate = kTemplateLinksKeys.Key(62);

// The same character means different usages under the two kinds. A '3' stored for a table reads as
// ObjectUsage, a '3' stored for a connection as DefaultUsage, and looking up the wrong kind finds
// nothing.
TemplateUsage ObjectUsage(wchar_t code) { return MakeTemplateUsage(code, TemplateUsage::KindProcedureOrScript); }
TemplateUsage DefaultUsage(wchar_t code) { return MakeTemplateUsage(code, TemplateUsage::KindDefaultTemplate); }

// Rows go in and are checked as raw SQL through db, while the calls under test go through meta.
// Each side therefore checks the other: hand-written rows must read as the right usages, and
// written links must give the right columns. Tables and connections keep their links in
// vx_table_attributes, source mappings in vx_source_mapping_att.
class TemplateLinksTest : public VxlTest::RepositorySuite {
protected:
    TemplateLinksTest() : RepositorySuite(kTemplateLinksKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES "
                    "(@51, 'LINKED_TABLE', 5), (@52, 'OTHER_TABLE', 5), (@53, 'LINKED_CONNECTION', 11)");
        db->Execute("INSERT INTO vx_source_mapping_tab (smt_source_mapping_key, smt_parent_obj_key, smt_table_name) "
                    "VALUES (@54, @51, 'LINKED_MAPPING')");
        // The keys come from the loop, so they are put into the text as numbers instead of
        // placeholders. Each template needs both its object row and its header row.
        for (const int key : {kTemplateLinksTemplate, kTemplateLinksOtherTemplate}) {
            const std::string k = std::to_string(key);
            db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (" + k + ", 'T" + k +
                        "', 4)");
            db->Execute("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (" + k + ", 'T" + k +
                        "', '6')");
        }
    }
    void TearDown() override {
        // Only one test creates this index, but it would outlast that test and reject later
        // inserts for the same two keys. IF EXISTS makes the drop harmless for the others.
        db->Execute("DROP INDEX IF EXISTS vx_test_link_clash");
        RepositorySuite::TearDown();
    }
    // The range starts at 50, below the first key used here. The mapping tables are cleared by the
    // single mapping key.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @50 AND @99");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @50 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @50 AND @99");
        db->Execute("DELETE FROM vx_source_mapping_tab WHERE smt_source_mapping_key = @54");
        db->Execute("DELETE FROM vx_source_mapping_att WHERE sma_source_mapping_key = @54");
    }

    // Returns the first three pairs as stored and the code of the fourth, so a null in the last
    // column shows that no fourth pair follows. An empty result means the object has no link row.
    std::vector<Row> LinkRow(int key) {
        return db->Query("SELECT ta_ind_1, ta_val_1, ta_ind_2, ta_val_2, ta_ind_3, ta_val_3, ta_ind_4 "
                         "FROM vx_table_attributes WHERE ta_type = 'L' AND ta_obj_key = " +
                         std::to_string(key));
    }
    // Expects the read to succeed even when there are no links; an object without links is not an
    // error.
    TemplateObjectLinks Read(int key, int type) {
        TemplateObjectLinks links;
        EXPECT_TRUE(CVxlTemplateCom::ReadTemplateLinks(&meta, key, type, links)) << meta.lastError.str();
        return links;
    }

    // Shared by all calls of a test. lastError carries over from call to call, so tests that check
    // it set it first.
    CVxlMetaCom meta;
};

TEST_P(TemplateLinksTest, StoredPairsReadAsUsagesOfTheObjectsKind) {
    // The pairs fill slots 1 to 4 and then 12. The gap between them must not end the reading, so
    // '8' in slot 12 is still found.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1, ta_ind_2, ta_val_2, "
                "ta_ind_3, ta_val_3, ta_ind_4, ta_val_4, ta_ind_12, ta_val_12) VALUES (@51, 'L', '3', @61, "
                "'6', @62, '7', NULL, '9', 0, '8', @62)");
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                "VALUES (@53, 'L', '3', @61)");
    // A mapping has no codes, only two columns: the update template reads as usage '1', the custom
    // template as '2'. The 0 in the update column means no template, which leaves only '2'.
    db->Execute("INSERT INTO vx_source_mapping_att (sma_source_mapping_key, sma_update_template_key, "
                "sma_custom_template_key) VALUES (@54, 0, @62)");
    // '6' is no usage of a table, '7' and '9' have no template: all are skipped.
    EXPECT_EQ(Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable)),
              (TemplateObjectLinks{{ObjectUsage(L'3'), kTemplateLinksTemplate},
                                   {ObjectUsage(L'8'), kTemplateLinksOtherTemplate}}));
    EXPECT_EQ(Read(kTemplateLinksConnection, TemplateLinksTypeNumber(Connection)),
              (TemplateObjectLinks{{DefaultUsage(L'3'), kTemplateLinksTemplate}}));
    EXPECT_EQ(Read(kTemplateLinksMapping, TemplateLinksTypeNumber(SourceMapping)),
              (TemplateObjectLinks{{ObjectUsage(L'2'), kTemplateLinksOtherTemplate}}));
    // An index holds no links of its own: nothing is read.
    EXPECT_TRUE(Read(kTemplateLinksTable, TemplateLinksTypeNumber(Index)).empty());
    TemplateObjectLinks links;
    // Key 0 is refused with false, unlike the index above, whose read succeeds and gives no links.
    EXPECT_FALSE(CVxlTemplateCom::ReadTemplateLinks(&meta, 0, TemplateLinksTypeNumber(FactTable), links));

    const TemplatePointer found =
        CVxlTemplateCom::FindLinkedTemplate(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                            ObjectUsage(L'3'));
    ASSERT_TRUE(found) << meta.lastError.str();
    EXPECT_EQ(found->GetKey(), kTemplateLinksTemplate);
    // The table does have a '3', but as a procedure or script; the default kind does not match it.
    // An empty usage, tried next, finds nothing either.
    EXPECT_FALSE(CVxlTemplateCom::FindLinkedTemplate(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                     DefaultUsage(L'3')));
    EXPECT_FALSE(CVxlTemplateCom::FindLinkedTemplate(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                     TemplateUsage{}));

    // Every user of the template is listed with its usage.
    const TemplatePointer used = CVxlTemplateCom::CreateFromKey(&meta, kTemplateLinksOtherTemplate);
    ASSERT_TRUE(used);
    TemplateLinkSet users;
    ASSERT_TRUE(used->GetTemplateLinks(users)) << meta.lastError.str();
    // Two users, although the template's key is stored three times: the '6' pair of the table does
    // not count, because it is no usage of a table.
    EXPECT_EQ(users.size(), 2u);
    EXPECT_TRUE(
        users.contains(TemplateLinkEntry{ObjectUsage(L'8'), TemplateLinksTypeNumber(FactTable), kTemplateLinksTable}));
    EXPECT_TRUE(users.contains(
        TemplateLinkEntry{ObjectUsage(L'2'), TemplateLinksTypeNumber(SourceMapping), kTemplateLinksMapping}));
    // The same call with the set already filled returns false, so false does not mean that the
    // template has no users.
    EXPECT_FALSE(used->GetTemplateLinks(users));

    // The next write of the object no longer carries the pairs that were skipped.
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'1'), kTemplateLinksTemplate))
        << meta.lastError.str();
    // The rewrite packs the valid pairs together in usage order: the new '1' first, then '3', and
    // '8' moved from slot 12 to slot 3. The empty fourth code shows that '6', '7' and '9' are
    // gone.
    EXPECT_EQ(LinkRow(kTemplateLinksTable),
              (std::vector<Row>{{"1", kTemplateLinksKeys.KeyText(61), "3", kTemplateLinksKeys.KeyText(61), "8",
                                 kTemplateLinksKeys.KeyText(62), std::nullopt}}));
}

// A write replaces the whole set: the stored '9' is not among the new links and must disappear.
TEST_P(TemplateLinksTest, WritingReplacesTheObjectsRowInUsageOrder) {
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                "VALUES (@51, 'L', '9', @61)");
    // Listed out of order on purpose; the row is expected as '1', '3', '8'.
    const TemplateObjectLinks links{{ObjectUsage(L'8'), kTemplateLinksTemplate},
                                    {ObjectUsage(L'1'), kTemplateLinksOtherTemplate},
                                    {ObjectUsage(L'3'), kTemplateLinksTemplate}};
    ASSERT_TRUE(
        CVxlTemplateCom::WriteTemplateLinks(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable), links))
        << meta.lastError.str();
    EXPECT_EQ(LinkRow(kTemplateLinksTable),
              (std::vector<Row>{{"1", kTemplateLinksKeys.KeyText(62), "3", kTemplateLinksKeys.KeyText(61), "8",
                                 kTemplateLinksKeys.KeyText(61), std::nullopt}}));
    EXPECT_EQ(Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable)), links);

    // No links means no row at all, not a row with empty slots.
    ASSERT_TRUE(
        CVxlTemplateCom::WriteTemplateLinks(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable), {}));
    EXPECT_TRUE(LinkRow(kTemplateLinksTable).empty());
    EXPECT_FALSE(CVxlTemplateCom::WriteTemplateLinks(&meta, 0, TemplateLinksTypeNumber(FactTable), links));
    // A source mapping holds only its two procedure templates; nothing is run.
    meta.lastError = "untouched";
    // Usage '3' has no column in a mapping. The marker in lastError would be overwritten by a
    // failing statement, so finding it unchanged shows that the refusal came earlier.
    EXPECT_FALSE(CVxlTemplateCom::WriteTemplateLinks(&meta, kTemplateLinksMapping,
                                                     TemplateLinksTypeNumber(SourceMapping), {{ObjectUsage(L'3'), 1}}));
    EXPECT_EQ(meta.lastError, "untouched");
}

// A usage no object stores is refused with the old links kept: one whose code is
// wider than the stored character would be written as the usage of its low byte
// ('1' for U+0131), one of a quote or backslash as no usage at all.
TEST_P(TemplateLinksTest, AUsageNoObjectStoresIsRefusedWithTheOldLinksKept) {
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                "VALUES (@51, 'L', '3', @61)");
    // Taken once before the loop: every refused code must leave exactly this row.
    const std::vector<Row> before = LinkRow(kTemplateLinksTable);
    for (const std::uint16_t code : {std::uint16_t{0x131}, std::uint16_t{'\''}, std::uint16_t{'\\'}}) {
        SCOPED_TRACE(code);
        // Built directly from the number, so the odd code reaches the writer as it is.
        const TemplateUsage usage{code, TemplateUsage::KindProcedureOrScript};
        // Cleared on each pass, so the message checked below comes from this call and not from the
        // previous code.
        meta.lastError = "";
        EXPECT_FALSE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                      usage, kTemplateLinksOtherTemplate));
        // The code appears as a decimal number: 0x131 as 305, the quote as 39 and the backslash as
        // 92.
        EXPECT_EQ(meta.lastError.str(), "Template usage " + std::to_string(code) +
                                            " of kind 1 is not one an object can store; its template links were "
                                            "not written.");
        EXPECT_EQ(LinkRow(kTemplateLinksTable), before);
    }
}

TEST_P(TemplateLinksTest, AFailedRewriteKeepsTheOldLinks) {
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                "VALUES (@51, 'L', '3', @61)");
    // Another object's row already holds the value the new row would: the insert fails.
    db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_val_1) VALUES (@52, 'X', @62)");
    // A partial unique index, limited to the two objects so that no other row is affected. It
    // holds template 61 for the table and 62 for the other object; relinking the table to 62 would
    // make a duplicate, which the database rejects.
    db->Execute("CREATE UNIQUE INDEX vx_test_link_clash ON vx_table_attributes (ta_val_1) "
                "WHERE ta_obj_key IN (@51, @52)");
    EXPECT_FALSE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                  ObjectUsage(L'3'), kTemplateLinksOtherTemplate));
    // The failed replacement must be undone as a whole, leaving the old pair in slot 1 and nothing
    // else. A table left without a row would have lost its links to a failed write.
    EXPECT_EQ(LinkRow(kTemplateLinksTable),
              (std::vector<Row>{{"3", kTemplateLinksKeys.KeyText(61), std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt}}));
}

// The steps build on one another: each starts from the row the previous one left, so they cannot
// be reordered.
TEST_P(TemplateLinksTest, SettingLinksRelinksAndUnlinksATemplate) {
    std::unique_ptr<structVxlTemplate> linked;
    // A template that cannot be read is not linked.
    EXPECT_FALSE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                  ObjectUsage(L'3'), kTemplateLinksKeys.Key(99), &linked));
    // The refusal must not leave an empty row behind.
    EXPECT_TRUE(LinkRow(kTemplateLinksTable).empty());

    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'3'), kTemplateLinksTemplate, &linked))
        << meta.lastError.str();
    // The out record is filled when a new template is linked, which saves the caller a second read
    // of that template.
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->key, kTemplateLinksTemplate);
    EXPECT_EQ(Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable)),
              (TemplateObjectLinks{{ObjectUsage(L'3'), kTemplateLinksTemplate}}));

    // The same template again writes nothing and leaves the out record alone.
    linked.reset();
    // Adds a '9' pair by plain SQL, so that the following steps can show that changing '3' leaves
    // other usages alone.
    db->Execute("UPDATE vx_table_attributes SET ta_ind_2 = '9', ta_val_2 = @62 WHERE ta_obj_key = @51");
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'3'), kTemplateLinksTemplate, &linked));
    EXPECT_FALSE(linked);
    // Column 2 of LinkRow is ta_ind_2, the code of the pair added by hand.
    EXPECT_EQ(LinkRow(kTemplateLinksTable).at(0).at(2), "9");

    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'3'), kTemplateLinksOtherTemplate, &linked));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->key, kTemplateLinksOtherTemplate);
    EXPECT_EQ(Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable)),
              (TemplateObjectLinks{{ObjectUsage(L'3'), kTemplateLinksOtherTemplate},
                                   {ObjectUsage(L'9'), kTemplateLinksOtherTemplate}}));

    // Template key 0 means unlink and counts as success. A negative key is refused, as the end of
    // this test shows.
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'3'), 0, &linked));
    // The record still held the other template from the step before, so unlinking clears it.
    // Setting the same template again, in contrast, leaves it alone.
    EXPECT_FALSE(linked);
    EXPECT_EQ(Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable)),
              (TemplateObjectLinks{{ObjectUsage(L'9'), kTemplateLinksOtherTemplate}}));

    // Removing needs exactly the held template.
    TemplateObjectLinks links = Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable));
    // '9' holds the other template, so this removal does not match. It still returns true, and the
    // one link stays both in the caller's copy and in the row.
    ASSERT_TRUE(CVxlTemplateCom::RemoveTemplateLink(&meta, links, kTemplateLinksTable,
                                                    TemplateLinksTypeNumber(FactTable),
                                                    {ObjectUsage(L'9'), kTemplateLinksTemplate}));
    EXPECT_EQ(links.size(), 1u);
    ASSERT_TRUE(CVxlTemplateCom::RemoveTemplateLink(&meta, links, kTemplateLinksTable,
                                                    TemplateLinksTypeNumber(FactTable),
                                                    {ObjectUsage(L'9'), kTemplateLinksOtherTemplate}));
    // Removing the last link removes the row too.
    EXPECT_TRUE(LinkRow(kTemplateLinksTable).empty());

    // One bad value at a time, with the rest valid: object key 0, an empty usage, a negative
    // template key.
    for (const auto& [key, usage, templateKey] :
         {std::tuple{0, ObjectUsage(L'3'), kTemplateLinksTemplate},
          std::tuple{kTemplateLinksTable, TemplateUsage{}, kTemplateLinksTemplate},
          std::tuple{kTemplateLinksTable, ObjectUsage(L'3'), -1}}) {
        EXPECT_FALSE(
            CVxlTemplateCom::SetTemplateLink(&meta, key, TemplateLinksTypeNumber(FactTable), usage, templateKey));
    }
}

TEST_P(TemplateLinksTest, SourceMappingsKeepTheirTemplatesInTheirAttributeRow) {
    if (!IsPostgreSql()) {
        // SQLite has no MERGE: the failure comes back through the central check.
        EXPECT_FALSE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksMapping,
                                                      TemplateLinksTypeNumber(SourceMapping), ObjectUsage(L'1'),
                                                      kTemplateLinksTemplate));
        // The first 50 characters are exactly this sentence; whatever the driver adds after it
        // differs and is not compared.
        EXPECT_EQ(meta.lastError.Left(50), "Attempt to update template link record has failed!");
        return;
    }
    // Arrange stores no attribute row for the mapping, so this first link has to create it and the
    // second has to update it. A second insert would give two rows, and the query below expects
    // one holding both templates.
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksMapping, TemplateLinksTypeNumber(SourceMapping),
                                                 ObjectUsage(L'1'), kTemplateLinksTemplate))
        << meta.lastError.str();
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksMapping, TemplateLinksTypeNumber(SourceMapping),
                                                 ObjectUsage(L'2'), kTemplateLinksOtherTemplate))
        << meta.lastError.str();
    EXPECT_EQ(db->Query("SELECT sma_update_template_key, sma_custom_template_key FROM vx_source_mapping_att "
                        "WHERE sma_source_mapping_key = @54"),
              (std::vector<Row>{{kTemplateLinksKeys.KeyText(61), kTemplateLinksKeys.KeyText(62)}}));
    // Unlinking the update template must leave the custom one in the same row untouched.
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksMapping, TemplateLinksTypeNumber(SourceMapping),
                                                 ObjectUsage(L'1'), 0));
    EXPECT_EQ(Read(kTemplateLinksMapping, TemplateLinksTypeNumber(SourceMapping)),
              (TemplateObjectLinks{{ObjectUsage(L'2'), kTemplateLinksOtherTemplate}}));
}

// The template is used by two objects of different types and under different kinds, while the
// table also links another template. A forced delete has to find both uses and leave that other
// link in place.
TEST_P(TemplateLinksTest, DeletingAUsedTemplateNeedsForceAndUnlinksItFirst) {
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'3'), kTemplateLinksTemplate));
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksTable, TemplateLinksTypeNumber(FactTable),
                                                 ObjectUsage(L'9'), kTemplateLinksOtherTemplate));
    ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinksConnection, TemplateLinksTypeNumber(Connection),
                                                 DefaultUsage(L'4'), kTemplateLinksTemplate));
    TemplatePointer item = CVxlTemplateCom::CreateFromKey(&meta, kTemplateLinksTemplate);
    ASSERT_TRUE(item);
    // 1 reports that the template is in use; nothing may have been deleted, which the header count
    // confirms.
    EXPECT_EQ(item->Delete(false), 1);
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_tem_header WHERE th_obj_key = @61"), "1");

    EXPECT_EQ(item->Delete(true), 0) << meta.lastError.str();
    // Only the deleted template's '3' is gone from the table; '9' belongs to the other template
    // and stays.
    EXPECT_EQ(Read(kTemplateLinksTable, TemplateLinksTypeNumber(FactTable)),
              (TemplateObjectLinks{{ObjectUsage(L'9'), kTemplateLinksOtherTemplate}}));
    EXPECT_TRUE(Read(kTemplateLinksConnection, TemplateLinksTypeNumber(Connection)).empty());
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_tem_header WHERE th_obj_key = @61"), "0");
}

// The function's result becomes part of each test's name, so it must differ between data sources
// and contain only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Databases, TemplateLinksTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
