// The copy and move of object-type rows.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RepositoryAccess/VxlObjectType.h"

namespace {

structVxlObjectType FullRow() {
    structVxlObjectType row;
    row.typeKey = 201;
    row.description = "Hub of sales";
    row.options = "OBJCOLOR=255;";
    row.objectColor = 255;
    row.objectTextColor = 7;
    row.subType = CString("Hub");
    row.targetKey = 3;
    row.targetSet = 4;
    row.autoAddKey = true;
    row.autoAddKeyType = CString("abcde");
    row.autoAddKeyTransformation = CString("x+1");
    row.apiType = 2;
    row.foreignKeyIndexWanted = false;
    row.foreignKeyIndexType = CString("BITMAP");
    return row;
}

TEST(ObjectTypeRecordTest, MovingAnObjectTypeRowLeavesTheSourcesOptionalValuesNull) {
    structVxlObjectType source = FullRow();
    const structVxlObjectType moved(std::move(source));
    EXPECT_EQ(moved.objectColor, 255);
    EXPECT_EQ(moved.subType, CString("Hub"));
    EXPECT_EQ(moved.foreignKeyIndexType, CString("BITMAP"));
    EXPECT_EQ(moved.foreignKeyIndexWanted, false);
    // Texts and numbers are copied, the optional values taken over.
    EXPECT_EQ(source.typeKey, 201);
    EXPECT_EQ(source.description, "Hub of sales");
    EXPECT_EQ(source.options, "OBJCOLOR=255;");
    EXPECT_FALSE(source.objectColor || source.objectTextColor || source.subType || source.targetKey ||
                 source.targetSet || source.autoAddKey || source.autoAddKeyType || source.autoAddKeyTransformation ||
                 source.apiType || source.foreignKeyIndexWanted || source.foreignKeyIndexType);
}

TEST(ObjectTypeRecordTest, CopiesAndGrowingListsKeepEveryValue) {
    std::vector<structVxlObjectType> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(FullRow());
    }
    const structVxlObjectType copy = rows.front();
    const std::vector<structVxlObjectType>& grown = rows;
    for (const structVxlObjectType* row : {&grown.front(), &grown.back(), &copy}) {
        EXPECT_EQ(row->autoAddKeyTransformation, CString("x+1"));
        EXPECT_EQ(row->targetSet, 4);
        EXPECT_EQ(row->description, "Hub of sales");
    }
}

}  // namespace
