// Object-type display names, type sets and default actions.
#include "_COMMON/ObjectTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Platform/Mfc/CArrays.h"
#include "_COMMON/MetaGlobals.h"

namespace {

using enum Orlevant::ObjectType;

// InitializeMetaGlobals runs before each test of this fixture. The tests rename slots and even
// empty the name arrays, which are globals, so a test must not rely on names that an earlier one
// left behind.
class ObjectTypesTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeMetaGlobals("dsn", "u", "p", "db", "", "u", DbSqlServer, 1); }
};

// Consecutive type numbers: one type, a number that is no type, or the types from first to last (Through).
struct TypeRun {
    // Left implicit on purpose of use: an enumerator can stand directly in a braced list next to
    // the result of Through.
    TypeRun(Orlevant::ObjectType only) : first(static_cast<int>(only)), last(first) {}
    // Explicit, so that a bare number cannot slip into a list as if it were a type; 33 and 50 have
    // to be written as TypeRun(33) and TypeRun(50).
    explicit TypeRun(int notAType) : first(notAType), last(notAType) {}
    int first;
    // The last number is part of the run, so a single type has first equal to last.
    int last;
};

// Both ends are included, and so is every number between them. The lists below therefore depend on
// the numeric order of the enumerators: a new one placed inside a run joins each list that uses
// the run.
TypeRun Through(Orlevant::ObjectType first, Orlevant::ObjectType last) {
    TypeRun run(first);
    run.last = static_cast<int>(last);
    return run;
}

// Flattens the runs into single numbers. Runs that overlap do no harm, because the set keeps a
// number once, and a run whose last is below its first adds nothing.
std::set<int> Members(const std::vector<TypeRun>& runs) {
    std::set<int> members;
    for (const TypeRun& run : runs) {
        for (int type = run.first; type <= run.last; ++type) {
            members.insert(type);
        }
    }
    return members;
}

::testing::AssertionResult IsTrueExactlyFor(const std::function<bool(int)>& predicate,
                                            const std::vector<TypeRun>& runs) {
    // Built once before the loop, since the runs stay the same for all the numbers tried.
    const std::set<int> members = Members(runs);
    // The range starts below zero and goes past SourceMapping, which is 69, so numbers that are no
    // type are tried as well. A member outside -2 to 80 would go unchecked, so the bounds must
    // grow with the enumeration.
    for (int type = -2; type <= 80; ++type) {
        // Compares in both directions: a listed type that the predicate rejects fails, and so does
        // an unlisted number that it accepts.
        if (predicate(type) != (members.count(type) != 0)) {
            // Stops at the lowest number that differs; further differences show up only after this
            // one is resolved.
            return ::testing::AssertionFailure() << "wrong for type " << type;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(ObjectTypesTest, DisplayNames) {
    // One slot is renamed several times in this test, so each expectation depends on the
    // SetObjectTypeUserName call just before it.
    const int custom1 = static_cast<int>(Custom1);
    EXPECT_EQ(GetObjectTypeName(static_cast<int>(LoadTable)), "Load Table");
    SetObjectTypeUserName(custom1, "Vault Bridge");
    EXPECT_EQ(GetObjectTypeName(custom1), "Vault Bridge");
    // The text "Unused" marks a slot without a user name. The display name then falls back to the
    // built-in "CUSTOM 1", just as it does for an empty text.
    SetObjectTypeUserName(custom1, "Unused");
    EXPECT_EQ(GetObjectTypeName(custom1), "CUSTOM 1");
    SetObjectTypeUserName(custom1, "");
    EXPECT_EQ(GetObjectTypeName(custom1), "CUSTOM 1");
    // Outside 1-33 the number itself, whatever the slots hold; 0, -4, 33 and 34 are no type.
    SetObjectTypeUserName(0, "Zero");
    // The last case shows the edge of the range: 33 still reads its slot and gives the empty text
    // found there, while 34 is already past the slots and gives its own number as "34".
    const struct {
        int type;
        const char* name;
    } numbers[] = {{0, "0"}, {-4, "-4"}, {34, "34"}, {static_cast<int>(SourceMapping), "69"}, {33, ""}};
    for (const auto& c : numbers) {
        EXPECT_EQ(GetObjectTypeName(c.type), c.name) << c.type;
    }
}

TEST_F(ObjectTypesTest, UserNames) {
    // Slots 0, 33 and 40 hold no type.
    const int custom2 = static_cast<int>(Custom2);
    EXPECT_FALSE(HasObjectTypeUserName(0));
    // Here the slot's text comes back as it is, including the marker "Unused"; only
    // GetObjectTypeName replaces it with the built-in name.
    EXPECT_EQ(GetObjectTypeUserName(static_cast<int>(FactTable)), "Unused");
    EXPECT_EQ(GetObjectTypeUserName(0), "");
    // An empty name gives 0, while a name that no slot holds gives -1, so a caller can tell the
    // two apart.
    EXPECT_EQ(ObjectTypeFromUserName(""), 0);
    EXPECT_EQ(ObjectTypeFromUserName("Nothing"), -1);
    SetObjectTypeUserName(custom2, "Bridge");
    // Puts the same name into a second slot. The lookup below must still answer with the real type
    // and not with 33.
    SetObjectTypeUserName(33, "Bridge");
    EXPECT_TRUE(HasObjectTypeUserName(custom2));
    EXPECT_EQ(ObjectTypeFromUserName("Bridge"), custom2);
    // The lookup is case-sensitive, so "bridge" does not find "Bridge".
    EXPECT_EQ(ObjectTypeFromUserName("bridge"), -1);
    // A slot beyond the array grows it, but only 1-33 are display names.
    SetObjectTypeUserName(40, "Far");
    // The check for a user name sees the grown slot, but the getter and the reverse lookup below
    // ignore it. A true result here does not promise a readable name.
    EXPECT_TRUE(HasObjectTypeUserName(40));
    EXPECT_EQ(GetObjectTypeUserName(40), "");
    EXPECT_EQ(ObjectTypeFromUserName("Far"), -1);
    // A negative index is refused for reading and for writing; it neither grows the array nor
    // counts as an empty slot.
    EXPECT_THROW(HasObjectTypeUserName(-1), CInvalidArgException);
    EXPECT_THROW(SetObjectTypeUserName(-1, "x"), CInvalidArgException);
}

TEST_F(ObjectTypesTest, NamesBeforeInitialisationThrow) {
    // Undoes what SetUp has just filled in, so that even a valid type number has no slot to read.
    // Both arrays are emptied because the display name and the user name lookups depend on them.
    ObjectTypeNames.RemoveAll();
    ObjectTypeUserNames.RemoveAll();
    EXPECT_THROW(GetObjectTypeName(static_cast<int>(FactTable)), CInvalidArgException);
    EXPECT_THROW(ObjectTypeFromUserName("x"), CInvalidArgException);
    // 69 lies outside 1-33 and is answered with its own number, so it needs no array and works
    // even when they are empty.
    EXPECT_EQ(GetObjectTypeName(static_cast<int>(SourceMapping)), "69");
}

// Compares the predicates with the table naming functions and with each other, instead of with a
// fixed list. This suite has no fixture, so nothing here fills the name arrays first.
TEST(ObjectTypeSetsTest, TableSetsAgreeWithTableNaming) {
    for (int type = -2; type <= 80; ++type) {
        // Stays false when the naming functions throw, which is how a number without a table name
        // ends up as not table based.
        bool hasTabTable = false;
        try {
            // Holds only when the full name is the stem between "vx_" and "_tab". A type whose
            // table is named in another pattern gives false without an exception.
            hasTabTable = Orlevant::GetObjectTypeTableName(type) ==
                          L"vx_" + Orlevant::GetObjectTypeTableStem(type) + L"_tab";
        } catch (const std::logic_error&) {
        }
        // Source mappings have a "_tab" table but are no object of the table kinds.
        EXPECT_EQ(IsTableBasedObjectType(type), hasTabTable && type != static_cast<int>(SourceMapping)) << type;
        // The wider set must be the physical tables plus Index and nothing else.
        EXPECT_EQ(IsPhysicalTableOrIndexObjectType(type),
                  IsPhysicalTableObjectType(type) || type == static_cast<int>(Index))
            << type;
        // The narrower set must be the physical tables without JoinIndex. Both checks are
        // relative, so a change to IsPhysicalTableObjectType has to carry over to these two
        // predicates.
        EXPECT_EQ(IsTableObjectTypeExceptJoinIndex(type),
                  IsPhysicalTableObjectType(type) && type != static_cast<int>(JoinIndex))
            << type;
    }
}

// Pins the exact members of each set. A type added to a predicate, dropped from it or renumbered
// fails here until its list is changed to match.
TEST(ObjectTypeSetsTest, Members) {
    EXPECT_TRUE(IsTrueExactlyFor(
        IsPhysicalTableObjectType,
        {KpiFactTable, Through(FactTable, Aggregate), Through(JoinIndex, RetroCopy), Through(DataStore, Custom2)}));
    // Two separate entries and not a run, because the numbers between these two types must not
    // count as views.
    EXPECT_TRUE(IsTrueExactlyFor(IsViewObjectType, {DimensionView, View}));
    EXPECT_TRUE(IsTrueExactlyFor(IsCubeObjectType, {Through(Cube, CubeVirtual)}));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetA, {KpiFactTable, Through(FactTable, Aggregate), DimensionView, View,
                                                      Through(Retro, RetroCopy), Through(DataStore, Custom2)}));
    EXPECT_TRUE(
        IsTrueExactlyFor(IsObjectTypeInSetB, {Through(Procedure, KpiFactTable), Through(FactTable, Index),
                                              DimensionView, View, JoinIndex, RetroCopy, Through(DataStore, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetC,
                                 {KpiFactTable, Through(FactTable, Index), DimensionView, Cube, View, JoinIndex,
                                  Through(RetroCopy, OlapDimension), Through(DataStore, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetD,
                                 {KpiFactTable, Through(FactTable, Dimension), Aggregate, DimensionView, Cube, View,
                                  JoinIndex, Through(OlapCube, OlapDimension), Through(Edw3Nf, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(
        IsObjectTypeInSetE, {KpiFactTable, Through(FactTable, Aggregate), Through(DimensionView, Export), Cube, View,
                             Through(JoinIndex, OlapDimension), Through(DataStore, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetF, {Through(FactTable, Dimension), Aggregate, DimensionView, View,
                                                      OlapDimension, Through(DataStore, Link)}));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetG,
                                 {KpiFactTable, Through(FactTable, Aggregate), Through(DataStore, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetH, {Through(FactTable, Dimension), Through(Edw3Nf, Custom2)}));
    EXPECT_TRUE(
        IsTrueExactlyFor(IsObjectTypeInSetJ, {Dimension, Through(DataStore, Edw3Nf), Through(Custom1, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(
        IsObjectTypeInSetK,
        {Through(Procedure, Aggregate), Through(Connection, Export), Cube, Through(Report, View),
         Through(JoinIndex, Retro), Through(OlapCube, Custom2), TypeRun(33)}));  // 33: the last name slot, no type
    EXPECT_TRUE(IsTrueExactlyFor(IsObjectTypeInSetL, {Through(FactTable, StageTable), Aggregate, View,
                                                      Through(JoinIndex, Retro), Through(DataStore, Edw3Nf)}));
    // IsTrueExactlyFor wants a predicate with one argument, so these helpers fix the database type
    // first. The inner lambda holds dbType by value, which keeps it valid after the outer one has
    // returned.
    const auto setM = [](int dbType) { return [dbType](int type) { return IsObjectTypeInSetM(dbType, type); }; };
    const auto setN = [](int dbType) { return [dbType](int type) { return IsObjectTypeInSetN(dbType, type); }; };
    // Shared by two checks: set M on SQL Server and set N on Teradata have the same members. Set N
    // on SQL Server is this list without View.
    const std::vector<TypeRun> setMTypes = {KpiFactTable, Through(FactTable, StageTable), Aggregate, View,
                                            Through(DataStore, Custom2)};
    EXPECT_TRUE(IsTrueExactlyFor(setM(DbSqlServer), setMTypes));
    // An empty list demands false for each number tried, so no type at all belongs to set M on
    // this database type.
    EXPECT_TRUE(IsTrueExactlyFor(setM(DbTabular), {}));
    EXPECT_TRUE(IsTrueExactlyFor(
        setN(DbSqlServer), {KpiFactTable, Through(FactTable, StageTable), Aggregate, Through(DataStore, Custom2)}));
    EXPECT_TRUE(IsTrueExactlyFor(setN(DbTeradata), setMTypes));
    EXPECT_TRUE(IsTrueExactlyFor(setN(DbTabular), {}));
}

// Checks the listed types against their action code first, then requires 0 for the remaining
// numbers in the range.
TEST(ObjectTypeSetsTest, ActionCodes) {
    const struct {
        std::vector<TypeRun> types;
        int action;
    } cases[] = {
        {{Procedure, HostScript}, 7},  // Execute
        // Process; 50 is no type.
        {{KpiFactTable, Through(FactTable, Aggregate), Export, Through(Cube, CubeVirtual), View,
          Through(OlapCube, OlapDimension), Through(DataStore, Custom2), TypeRun(50)},
         8},
        {{Index}, 11},                    // Analyze
        {{DimensionView, JoinIndex}, 2},  // Create
        {{RetroCopy}, 15},                // Initial Build
        {{SourceMapping}, 6},             // Update
    };
    // Remembers which numbers the table has covered, so that the second loop can skip them.
    std::set<int> mapped;
    for (const auto& c : cases) {
        for (int type : Members(c.types)) {
            // A type listed under two different actions would fail in one of them, so the cases
            // must not overlap.
            EXPECT_EQ(ObjectTypeActionCode(type), c.action) << type;
            mapped.insert(type);
        }
    }
    // Catches a type that gains an action without being entered in the table above, and confirms
    // that numbers outside the enumeration give 0.
    for (int type = -2; type <= 80; ++type) {
        if (mapped.count(type) == 0) {
            EXPECT_EQ(ObjectTypeActionCode(type), 0) << type;
        }
    }
}
