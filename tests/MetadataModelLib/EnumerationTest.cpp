// Enumerations: links to values, the types node and the change kinds.
#include "MetadataModelLib/ValidateTableNodes/Enumeration.h"

#include <gtest/gtest.h>

#include <string>

#include "JsonErrorCheck.h"
#include "MetadataModelLib/ValidateTableNodes/ChangeTypes.h"
#include "MetadataModelLib/ValidateTableNodes/TableNodesJson.h"

namespace {

using VxlTest::ErrorKind;
using VxlTest::FailsWith;
using VxlTest::Json;

// Checks how an enumeration turns a value into a link node of the form
// /Types/enumeration/identifier, reads it back, and describes its values in a types node. The
// change types are the plain case, where value, code, name and identifier are the same text, and
// this table drives both their link test and their node test. Colours is the contrasting case,
// where the four differ, so a mix-up between them shows. Refusals are checked for exception kind
// and exact text through FailsWith.
const char* const kChangeTypes[] = {
    "TableCreation",  "TableAdditionalInformationChange", "ColumnOrderChange",    "ColumnDeletion",
    "ColumnAddition", "ColumnNameChange",                 "ColumnDataTypeChange", "ColumnAdditionalInformationChange",
};

// The path is pasted into JSON text without escaping, so it must not contain quotes or
// backslashes. Percent signs reach the link unchanged, since JSON gives them no meaning.
web::json::value Link(const std::string& path) { return Json(R"({"_REF": ")" + path + R"("})"); }

TEST(EnumerationTest, EveryChangeTypeLinksToItsIdentifierAndBack) {
    for (const char* type : kChangeTypes) {
        SCOPED_TRACE(type);
        const web::json::value link = Orlevant::ChangeTypeEnum().ToLinkNode(type);
        EXPECT_EQ(link, Link(std::string("/Types/ChangeType/") + type));
        EXPECT_EQ(Orlevant::ChangeTypeEnum().FromLinkNode(link), type);
    }
}

TEST(EnumerationTest, LinksElsewhereAreRefusedWithTheDecodedPath) {
    // Two messages are told apart. A path with the right collection, enumeration and depth but an
    // unknown identifier is "not a link to a value of enum"; a path wrong in one of those three is
    // "not a link to enum". The text shown is rebuilt from the segments read, so
    // //Types//Other%2Fx/ appears as /Types/Other/x.
    const struct {
        const char* name;
        web::json::value node;
        ErrorKind kind;
        const char* text;
    } cases[] = {
        {"identifiers compare with case", Link("/Types/ChangeType/columnaddition"), ErrorKind::Runtime,
         "link node '/Types/ChangeType/columnaddition' not a link to a value of enum 'ChangeType'"},
        {"another enumeration", Link("/Types/Other/ColumnAddition"), ErrorKind::Runtime,
         "link node '/Types/Other/ColumnAddition' not a link to enum 'ChangeType'"},
        {"the enumeration itself", Link("/Types/ChangeType"), ErrorKind::Runtime,
         "link node '/Types/ChangeType' not a link to enum 'ChangeType'"},
        {"a level too deep", Link("/Types/ChangeType/ColumnAddition/x"), ErrorKind::Runtime,
         "link node '/Types/ChangeType/ColumnAddition/x' not a link to enum 'ChangeType'"},
        {"the collection compares with case", Link("/types/ChangeType/ColumnAddition"), ErrorKind::Runtime,
         "link node '/types/ChangeType/ColumnAddition' not a link to enum 'ChangeType'"},
        {"the message shows the path as read", Link("//Types//Other%2Fx/"), ErrorKind::Runtime,
         "link node '/Types/Other/x' not a link to enum 'ChangeType'"},
        {"a plain string is no link", Json(R"("ColumnAddition")"), ErrorKind::Runtime,
         R"(node '"ColumnAddition"' is not a LinkNode)"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_TRUE(FailsWith([&] { Orlevant::ChangeTypeEnum().FromLinkNode(item.node); }, item.kind, item.text));
    }
}

TEST(EnumerationTest, APathIsReadAfterDecoding) {
    // %41 decodes to A, giving ColumnAddition, and the doubled and trailing slashes add no
    // segments.
    EXPECT_EQ(Orlevant::ChangeTypeEnum().FromLinkNode(Link("//Types/ChangeType/Column%41ddition/")), "ColumnAddition");
}

TEST(EnumerationTest, AValueOutsideTheTableHasNoLink) {
    EXPECT_TRUE(FailsWith([] { Orlevant::ChangeTypeEnum().ToLinkNode("X"); }, ErrorKind::Runtime,
                          "code 'X' not found in enum 'ChangeType'"));
}

TEST(EnumerationTest, TheTypesNodeDescribesEveryChangeType) {
    const web::json::value node = Orlevant::ChangeTypesNode();
    // Stops the test here on a wrong size, before the member is looked up.
    ASSERT_EQ(node.size(), 1u);
    const web::json::value& types = node.at("ChangeType");
    // The equal size, together with finding each listed name below, rules out additional members.
    EXPECT_EQ(types.size(), std::size(kChangeTypes));
    for (const char* type : kChangeTypes) {
        SCOPED_TRACE(type);
        EXPECT_EQ(types.at(type), Json(std::string(R"({"code": ")") + type + R"(", "name": ")" + type + R"("})"));
    }
}

// A number-coded enumeration: codes and names by converters, identifiers by pairs.
using Colours = Orlevant::Enumeration<int, int>;

Colours MakeColours() {
    // The first converter makes names and the second makes codes: value 2 has the name "colour 2"
    // and the code 20. The pairs supply identifiers, and value 1 is listed twice on purpose, as
    // red and then as crimson.
    return Colours("Colour", [](const int& value) { return "colour " + std::to_string(value); },
                   [](int value) { return value * 10; }, {{"red", 1}, {"green", 2}, {"crimson", 1}});
}

TEST(EnumerationTest, ALaterPairReplacesTheIdentifierOfAnEqualValue) {
    const Colours colours = MakeColours();
    EXPECT_EQ(colours.ToLinkNode(1), Link("/Types/Colour/crimson"));
    EXPECT_EQ(colours.FromLinkNode(Link("/Types/Colour/crimson")), 1);
    // The replaced identifier is gone for reading too, so a stored link to red no longer resolves
    // even though its value still exists.
    EXPECT_TRUE(FailsWith([&] { colours.FromLinkNode(Link("/Types/Colour/red")); }, ErrorKind::Runtime,
                          "link node '/Types/Colour/red' not a link to a value of enum 'Colour'"));
    // The message shows the code and not the value: 7 goes through the converter and appears as
    // 70.
    EXPECT_TRUE(FailsWith([&] { colours.ToLinkNode(7); }, ErrorKind::Runtime, "code '70' not found in enum 'Colour'"));
}

TEST(EnumerationTest, TypesAreAddedBesideOthersAndReplaceEqualMembers) {
    const Colours colours = MakeColours();
    // AddTypeNode changes its argument in place. Merging works member by member inside the
    // enumeration's own node: green is overwritten, blue, which Colours does not know, stays, and
    // crimson is added. Codes are written as strings, "10" and not 10, and red is absent from the
    // results because crimson replaced it.
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"null becomes an object", "null",
         R"({"Colour": {"crimson": {"code": "10", "name": "colour 1"}, "green": {"code": "20", "name": "colour 2"}}})"},
        {"other enumerations stay", R"({"Size": {"big": 1}})",
         R"({"Size": {"big": 1}, "Colour": {"crimson": {"code": "10", "name": "colour 1"},)"
         R"( "green": {"code": "20", "name": "colour 2"}}})"},
        {"own members are replaced, others kept", R"({"Colour": {"green": 0, "blue": 3}})",
         R"({"Colour": {"blue": 3, "crimson": {"code": "10", "name": "colour 1"},)"
         R"( "green": {"code": "20", "name": "colour 2"}}})"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        web::json::value types = Json(item.before);
        colours.AddTypeNode(types);
        EXPECT_EQ(types, Json(item.after));
    }
}

TEST(EnumerationTest, TheDiscriminatorCannotBeTheDataMember) {
    // Value 2 is stored as a link to green under the given member name, and the payload goes under
    // "data" unchanged.
    const web::json::value node =
        Orlevant::MakeDiscriminatedNode("colour", MakeColours(), 2, Json(R"({"x": 1})"));
    EXPECT_EQ(node, Json(R"({"colour": {"_REF": "/Types/Colour/green"}, "data": {"x": 1}})"));
    // Using "data" as the discriminator's name would make link and payload compete for one member,
    // so the call throws instead of losing one of them.
    EXPECT_THROW(Orlevant::MakeDiscriminatedNode("data", MakeColours(), 2, Json("{}")), std::logic_error);
}

}  // namespace
