// Object-type display names, type sets and default actions.
#include "_COMMON/ObjectTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Platform/Mfc/CArrays.h"
#include "_COMMON/MetaGlobals.h"

namespace {

class ObjectTypesTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeMetaGlobals("dsn", "u", "p", "db", "", "u", 2, 1); }
};

// "2,5-9,12" -> {2, 5, 6, 7, 8, 9, 12}
std::set<int> Members(const std::string& ranges) {
    std::set<int> members;
    size_t at = 0;
    while (at < ranges.size()) {
        size_t used = 0;
        const int first = std::stoi(ranges.substr(at), &used);
        at += used;
        int last = first;
        if (at < ranges.size() && ranges[at] == '-') {
            last = std::stoi(ranges.substr(at + 1), &used);
            at += used + 1;
        }
        for (int type = first; type <= last; ++type) {
            members.insert(type);
        }
        at += at < ranges.size() ? 1 : 0;  // the comma
    }
    return members;
}

::testing::AssertionResult IsTrueExactlyFor(const std::function<bool(int)>& predicate, const std::string& ranges) {
    const std::set<int> members = Members(ranges);
    for (int type = -2; type <= 80; ++type) {
        if (predicate(type) != (members.count(type) != 0)) {
            return ::testing::AssertionFailure() << "wrong for type " << type;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(ObjectTypesTest, DisplayNames) {
    EXPECT_EQ(GetObjectTypeName(8), "Load Table");
    SetObjectTypeUserName(31, "Vault Bridge");
    EXPECT_EQ(GetObjectTypeName(31), "Vault Bridge");
    SetObjectTypeUserName(31, "Unused");
    EXPECT_EQ(GetObjectTypeName(31), "CUSTOM 1");
    SetObjectTypeUserName(31, "");
    EXPECT_EQ(GetObjectTypeName(31), "CUSTOM 1");
    // Outside 1-33 the number itself, whatever the slots hold.
    SetObjectTypeUserName(0, "Zero");
    const struct {
        int type;
        const char* name;
    } numbers[] = {{0, "0"}, {-4, "-4"}, {34, "34"}, {69, "69"}, {33, ""}};
    for (const auto& c : numbers) {
        EXPECT_EQ(GetObjectTypeName(c.type), c.name) << c.type;
    }
}

TEST_F(ObjectTypesTest, UserNames) {
    EXPECT_FALSE(HasObjectTypeUserName(0));
    EXPECT_EQ(GetObjectTypeUserName(5), "Unused");
    EXPECT_EQ(GetObjectTypeUserName(0), "");
    EXPECT_EQ(ObjectTypeFromUserName(""), 0);
    EXPECT_EQ(ObjectTypeFromUserName("Nothing"), -1);
    SetObjectTypeUserName(32, "Bridge");
    SetObjectTypeUserName(33, "Bridge");
    EXPECT_TRUE(HasObjectTypeUserName(32));
    EXPECT_EQ(ObjectTypeFromUserName("Bridge"), 32);
    EXPECT_EQ(ObjectTypeFromUserName("bridge"), -1);
    // A slot beyond the array grows it, but only 1-33 are display names.
    SetObjectTypeUserName(40, "Far");
    EXPECT_TRUE(HasObjectTypeUserName(40));
    EXPECT_EQ(GetObjectTypeUserName(40), "");
    EXPECT_EQ(ObjectTypeFromUserName("Far"), -1);
    EXPECT_THROW(HasObjectTypeUserName(-1), CInvalidArgException);
    EXPECT_THROW(SetObjectTypeUserName(-1, "x"), CInvalidArgException);
}

TEST_F(ObjectTypesTest, NamesBeforeInitialisationThrow) {
    ObjectTypeNames.RemoveAll();
    ObjectTypeUserNames.RemoveAll();
    EXPECT_THROW(GetObjectTypeName(5), CInvalidArgException);
    EXPECT_THROW(ObjectTypeFromUserName("x"), CInvalidArgException);
    EXPECT_EQ(GetObjectTypeName(69), "69");
}

TEST(ObjectTypeSetsTest, TableSetsAgreeWithTableNaming) {
    for (int type = -2; type <= 80; ++type) {
        bool hasTabTable = false;
        try {
            hasTabTable = Orlevant::GetObjectTypeTableName(type) ==
                          L"vx_" + Orlevant::GetObjectTypeTableStem(type) + L"_tab";
        } catch (const std::logic_error&) {
        }
        // Source mappings have a "_tab" table but are no object of the table kinds.
        EXPECT_EQ(IsTableBasedObjectType(type), hasTabTable && type != 69) << type;
        EXPECT_EQ(IsPhysicalTableOrIndexObjectType(type), IsPhysicalTableObjectType(type) || type == 10) << type;
        EXPECT_EQ(IsTableObjectTypeExceptJoinIndex(type), IsPhysicalTableObjectType(type) && type != 20) << type;
    }
}

TEST(ObjectTypeSetsTest, Members) {
    EXPECT_TRUE(IsTrueExactlyFor(IsPhysicalTableObjectType, "2,5-9,20-22,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsViewObjectType, "12,18"));
    EXPECT_TRUE(IsTrueExactlyFor(IsCubeObjectType, "15-16"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetA, "2,5-9,12,18,21-22,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetB, "1-2,5-10,12,18,20,22,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetC, "2,5-10,12,15,18,20,22-24,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetD, "2,5-6,9,12,15,18,20,23-24,27-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetE, "2,5-9,12-13,15,18,20-24,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetF, "5-6,9,12,18,24,26-30"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetG, "2,5-9,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetH, "5-6,27-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetJ, "6,26-27,31-32"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetK, "1-9,11-13,15,17-18,20-21,23-33"));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetL, "5-7,9,18,20-21,26-27"));
    const auto setM = [](int dbType) { return [dbType](int type) { return IsObjectTypeInSetM(dbType, type); }; };
    const auto setN = [](int dbType) { return [dbType](int type) { return IsObjectTypeInSetN(dbType, type); }; };
    EXPECT_TRUE(IsTrueExactlyFor(setM(2), "2,5-7,9,18,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(setM(12), ""));
    EXPECT_TRUE(IsTrueExactlyFor(setN(2), "2,5-7,9,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(setN(4), "2,5-7,9,18,26-32"));
    EXPECT_TRUE(IsTrueExactlyFor(setN(12), ""));
}

TEST(ObjectTypeSetsTest, ActionCodes) {
    const struct {
        const char* types;
        int action;
    } cases[] = {
        {"1,3", 7},                                    // Execute
        {"2,5-9,13,15-16,18,23-24,26-32,50", 8},      // Process
        {"10", 11},                                    // Analyze
        {"12,20", 2},                                  // Create
        {"22", 15},                                    // Initial Build
        {"69", 6},                                     // Update
    };
    std::set<int> mapped;
    for (const auto& c : cases) {
        for (int type : Members(c.types)) {
            EXPECT_EQ(ObjectTypeActionCode(type), c.action) << type;
            mapped.insert(type);
        }
    }
    for (int type = -2; type <= 80; ++type) {
        if (mapped.count(type) == 0) {
            EXPECT_EQ(ObjectTypeActionCode(type), 0) << type;
        }
    }
}
