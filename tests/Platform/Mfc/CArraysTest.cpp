// Checked access of the collection classes.
#include "Platform/Mfc/CArrays.h"

#include <gtest/gtest.h>

// With a size of 34 the valid indexes are 0 to 33, so 34 and -1 are the nearest refused ones. An
// empty array refuses even 0, with an exception that can be caught as std::invalid_argument.
TEST(CArraysTest, OutOfRangeAccessThrowsInvalidArgument) {
    CStringArray names;
    names.SetSize(34);
    names.SetAt(14, "Group");
    EXPECT_EQ(names.GetAt(14), "Group");
    EXPECT_THROW(names.GetAt(34), CInvalidArgException);
    EXPECT_THROW(names.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(names.SetAt(34, "x"), CInvalidArgException);
    EXPECT_THROW(CStringArray().GetAt(0), std::invalid_argument);
}

TEST(CArraysTest, AddInsertRemove) {
    CUIntArray keys;
    EXPECT_EQ(keys.Add(5), 0);
    EXPECT_EQ(keys.Add(7), 1);
    keys.InsertAt(1, 6);
    // Growing from 5, 6, 7 fills the gap with zero: 5, 6, 7, 0, 9.
    keys.SetAtGrow(4, 9);
    EXPECT_EQ(keys.GetSize(), 5);
    EXPECT_EQ(keys[1], 6u);
    EXPECT_EQ(keys[3], 0u);
    keys.RemoveAt(0, 2);
    EXPECT_EQ(keys[0], 7u);
    // Three elements remain, so removing two from index 2 would run past the end.
    EXPECT_THROW(keys.RemoveAt(2, 2), CInvalidArgException);
}
