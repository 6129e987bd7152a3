// Copy and move rules of the object, connection and target records.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CommonNonMfcLib/DatabaseType.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlObject.h"

// In these fields -1 stands for a value not known yet, which keeps it apart from a real 0. The
// object's own key is different and starts at 0.
TEST(RecordsTest, DefaultsMarkWhatIsNotYetKnown) {
    const structVxlObject object;
    EXPECT_EQ(object.dbType, -1);
    EXPECT_EQ(object.effectiveDbType, -1);
    EXPECT_EQ(object.existsInTarget, -1);
    EXPECT_EQ(object.parentKey, -1);
    EXPECT_EQ(object.parentType, -1);
    EXPECT_EQ(object.objKey, 0);
    EXPECT_FALSE(object.loaded);
    const structVxlConnection connection;
    // This attribute starts as true while its neighbour starts as false, so a default connection
    // is not simply all zeros.
    EXPECT_TRUE(connection.attributes.createIndexes);
    EXPECT_FALSE(connection.attributes.dataWarehouse);
    EXPECT_EQ(connection.attributes.odbcDsnArch, Orlevant::OdbcArchitecture::Bits32);
}

// Each change is made to the copy and then looked for in the original. Texts, array elements, sets
// and maps are all tried, since a shared buffer in any of them would show here.
TEST(RecordsTest, CopiesShareNothing) {
    structVxlObject object;
    object.name = "fact";
    object.doc[15] = "last doc";
    structVxlObject copy = object;
    copy.name += "_copy";
    copy.doc[15] = "changed";
    EXPECT_EQ(object.name, "fact");
    EXPECT_EQ(object.doc[15], "last doc");

    // The target holds a connection, which holds further parts, so this checks that the copy
    // reaches down through the nested levels.
    structVxlTarget target;
    target.connection.credentials.connectPassword = "secret";
    target.connection.targetKeys = {1};
    target.connection.connectString.ssisConnections["OLEDB"] = "x";
    structVxlTarget targetCopy = target;
    targetCopy.connection.credentials.connectPassword = "other";
    targetCopy.connection.targetKeys.insert(2);
    targetCopy.connection.connectString.ssisConnections["B"] = "y";
    EXPECT_EQ(target.connection.credentials.connectPassword, "secret");
    // The copy now has two keys and two connections; a size of 1 here proves that the original has
    // its own containers.
    EXPECT_EQ(target.connection.targetKeys.size(), 1u);
    EXPECT_EQ(target.connection.connectString.ssisConnections.size(), 1u);
}

TEST(RecordsTest, MoveHandsOverTheTargetKeysAndConnections) {
    structVxlConnection source;
    source.targetKeys = {4, 5};
    source.connectString.ssisConnections["OLEDB"] = "Provider";
    structVxlConnection destination;
    // Assigns to a connection that already exists, so this runs move assignment and not the move
    // constructor.
    destination = std::move(source);
    EXPECT_EQ(destination.targetKeys, (std::set<int>{4, 5}));
    EXPECT_EQ(destination.connectString.ssisConnections.at("OLEDB"), "Provider");
    // An emptied container is part of the contract here: the keys must end up in one connection
    // and not in both.
    EXPECT_TRUE(source.targetKeys.empty());  // NOLINT: the moved-from state is the rule under test
    EXPECT_TRUE(source.connectString.ssisConnections.empty());
}

// Shows the other half of the move rule: the set and the map leave the source, but its key and
// texts can still be read afterwards. Code that uses a source after moving it may depend on this.
TEST(RecordsTest, MovesKeepTheSourceTextsAndParts) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*move)(std::vector<structVxlConnection>& list, structVxlConnection& source);
    } moves[] = {
        {"into a list", [](std::vector<structVxlConnection>& list, structVxlConnection& source) {
             list.push_back(std::move(source));
         }},
        {"by assignment", [](std::vector<structVxlConnection>& list, structVxlConnection& source) {
             // Adds an empty connection first, so that the next line has an element to assign to.
             // That takes the assignment path, while push_back above takes the constructor.
             list.emplace_back();
             list.back() = std::move(source);
         }},
    };
    for (const auto& move : moves) {
        // Adds the name of the move to any failure below, as both moves run through the same
        // checks.
        SCOPED_TRACE(move.name);
        structVxlConnection source;
        source.connectKey = 12;
        source.dbType = DbTeradata;
        source.name = "WAREHOUSE";
        source.server = "tdprod";
        source.credentials.extractUser = "loader";
        source.attributes.text = "DataWarehouse;";
        source.connectString.text = "Provider=x";
        source.targetKeys = {3};
        source.connectString.ssisConnections["OLEDB"] = "Provider=x";
        std::vector<structVxlConnection> list;
        move.move(list, source);
        // Must stop the test when the list is empty, because calling back() on an empty vector is
        // undefined.
        ASSERT_EQ(list.size(), 1u);
        // Refers to the element inside the list, so it stays valid only while the list is not
        // changed.
        const structVxlConnection& moved = list.back();
        EXPECT_EQ(moved.connectKey, 12);
        EXPECT_EQ(moved.dbType, DbTeradata);
        EXPECT_EQ(moved.name, "WAREHOUSE");
        EXPECT_EQ(moved.credentials.extractUser, "loader");
        EXPECT_EQ(moved.targetKeys, (std::set<int>{3}));
        EXPECT_EQ(moved.connectString.ssisConnections.size(), 1u);
        // NOLINTBEGIN: the moved-from state is the rule under test
        EXPECT_TRUE(source.targetKeys.empty());
        EXPECT_TRUE(source.connectString.ssisConnections.empty());
        // From here on the values must equal those set above, which a move that took the strings
        // along would not guarantee.
        EXPECT_EQ(source.connectKey, 12);
        EXPECT_EQ(source.name, "WAREHOUSE");
        EXPECT_EQ(source.server, "tdprod");
        EXPECT_EQ(source.credentials.extractUser, "loader");
        EXPECT_EQ(source.attributes.text, "DataWarehouse;");
        EXPECT_EQ(source.connectString.text, "Provider=x");
        // NOLINTEND
    }
}

// The function returns a pointer to a member and not a key. The caller applies it to an object
// with .* and can then read or write the field that belongs to the role.
TEST(RecordsTest, ProcedureKeyMemberByRoleLetter) {
    structVxlObject object;
    object.*structVxlObject::ProcedureKeyMember("G") = 1;
    object.*structVxlObject::ProcedureKeyMember("B") = 2;
    // An empty role selects the update key; it is not an error.
    object.*structVxlObject::ProcedureKeyMember("") = 3;
    EXPECT_EQ(object.getKey, 1);
    EXPECT_EQ(object.buildKey, 2);
    EXPECT_EQ(object.updateKey, 3);
    // "F" and "G" lead to the same field, so a key written under one role replaces the one written
    // under the other.
    EXPECT_EQ(structVxlObject::ProcedureKeyMember("F"), structVxlObject::ProcedureKeyMember("G"));
}
