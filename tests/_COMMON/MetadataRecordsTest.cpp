// The column, storage and index-list records: defaults, copies and derived texts.
#include <gtest/gtest.h>

#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlIndexList.h"
#include "_COMMON/VxlStorage.h"

namespace {

TEST(MetadataRecordsTest, FreshColumnListIsEmptyWithUnknownDatabaseType) {
    const auto list = MakeColumnList();
    EXPECT_FALSE(list->loaded);
    EXPECT_EQ(list->dbType, -1);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->columns[1].colKey, 0);
    EXPECT_TRUE(list->columns[1].colName.IsEmpty());
    EXPECT_EQ(std::size(list->columns), static_cast<size_t>(structVxlColumnList::Capacity + 1));
}

TEST(MetadataRecordsTest, CopiesShareNoText) {
    auto list = MakeColumnList();
    list->count = 2;
    list->columns[2].colName = "AMOUNT";
    list->columns[2].doc[15] = "last doc";
    auto copy = CopyColumnList(*list);
    list->columns[2].colName = "CHANGED";
    list->columns[2].doc[15] = "changed";
    EXPECT_EQ(copy->count, 2);
    EXPECT_EQ(copy->columns[2].colName, "AMOUNT");
    EXPECT_EQ(copy->columns[2].doc[15], "last doc");

    structVxlStorage storage;
    EXPECT_EQ(std::size(storage.spareTexts), 4u);
    for (const CString& spare : storage.spareTexts) {
        EXPECT_TRUE(spare.IsEmpty());
    }
    storage.hive.tableProperties["skip.header"] = "1";
    storage.options.text = "IsPartitioned;";
    storage.spareTexts[0] = "first spare";
    storage.spareTexts[3] = "last spare";
    structVxlStorage storageCopy = storage;
    storage.hive.tableProperties["skip.header"] = "2";
    storage.options.text.Empty();
    storage.spareTexts[0] = "changed";
    storage.spareTexts[3].Empty();
    EXPECT_EQ(storageCopy.hive.tableProperties.at("skip.header"), "1");
    EXPECT_EQ(storageCopy.options.text, "IsPartitioned;");
    EXPECT_EQ(storageCopy.spareTexts[0], "first spare");
    EXPECT_EQ(storageCopy.spareTexts[3], "last spare");
}

TEST(MetadataRecordsTest, IndexListEntriesStayParallel) {
    structVxlIndexList list;
    list.Append(11, "IX_A", false);
    list.Append(12, "IX_B", true);
    list.Append(13, "IX_C", false);
    ASSERT_EQ(list.count, 3);
    ASSERT_EQ(list.indexKeys.GetSize(), 3);
    ASSERT_EQ(list.indexNames.GetSize(), 3);
    ASSERT_EQ(list.preDropFlags.GetSize(), 3);
    EXPECT_EQ(list.indexKeys[1], 12u);
    EXPECT_EQ(list.indexNames[1], "IX_B");
    EXPECT_EQ(list.preDropFlags[1], 1);
    EXPECT_EQ(list.preDropFlags[2], 0);
}

TEST(MetadataRecordsTest, CaseTextFollowsTheCaseFlag) {
    EXPECT_EQ(structVxlColumn::CaseTextOf("C"), "CASESPECIFIC");
    EXPECT_EQ(structVxlColumn::CaseTextOf("N"), "NOT CASESPECIFIC");
    EXPECT_EQ(structVxlColumn::CaseTextOf("U"), "UPPERCASE CASESPECIFIC");
    EXPECT_EQ(structVxlColumn::CaseTextOf("B"), "UPPERCASE NOT CASESPECIFIC");
    EXPECT_EQ(structVxlColumn::CaseTextOf("u"), "");  // the reader upper-cases first
    EXPECT_EQ(structVxlColumn::CaseTextOf("X"), "");
    EXPECT_EQ(structVxlColumn::CaseTextOf(""), "");
}

}  // namespace
