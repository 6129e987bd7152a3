// Link nodes: path texts built and split, collection paths and links, errors of malformed links.
#include "MetadataModelLib/LinkNodes.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "JsonErrorCheck.h"

namespace {

using Orlevant::LinkPath;
using VxlTest::ErrorKind;
using VxlTest::FailsWith;
using VxlTest::Json;

// Checks the functions that build link nodes, JSON objects whose _REF member holds a
// slash-separated path, and those that split such a path into segments again. Writing joins
// segments without encoding them, while reading splits at slashes first and percent-decodes
// afterwards, so the two are not exact inverses. Each path case therefore records the segments put
// in, the text written and the segments read back. Later tests cover malformed links, the
// collection chosen for an object's kind or type, and the keys that give JSON null in place of a
// link.
struct PathCase {
    const char* name;
    LinkPath segments;
    std::string text;
    // Differs from segments where writing drops empty parts, where a slash inside a segment
    // creates a level, or where a percent sequence is decoded.
    LinkPath readBack;
};

// Splitting before decoding decides the percent cases: "a%2Fb" stays one segment and reads as
// "a/b", whereas a plain "a/b" becomes two. A literal percent sign is not protected on writing, so
// "x%41y" comes back as "xAy". With no segments the text is a lone slash, not an empty string.
const PathCase kPathCases[] = {
    {"no segments", {}, "/", {}},
    {"one collection and a key", {"objectsById", "42"}, "/objectsById/42", {"objectsById", "42"}},
    {"empty and slash-only segments are skipped", {"", "a", "/", "", "b"}, "/a/b", {"a", "b"}},
    {"slashes at a seam are not doubled", {"/a/", "/b"}, "/a/b", {"a", "b"}},
    {"a trailing slash stays in the text", {"a", "b/"}, "/a/b/", {"a", "b"}},
    {"a slash inside a segment makes levels", {"objectsByName", "a/b"}, "/objectsByName/a/b",
     {"objectsByName", "a", "b"}},
    {"a percent sign is written unchanged and decoded on reading", {"x%41y"}, "/x%41y", {"xAy"}},
    {"an encoded slash stays inside its segment", {"a%2Fb"}, "/a%2Fb", {"a/b"}},
    {"non-ASCII names survive", {"objectsByName", "Größe", "表"}, "/objectsByName/Größe/表",
     {"objectsByName", "Größe", "表"}},
    {"encoded UTF-8 reads as its characters", {"%C3%A9t%C3%A9"}, "/%C3%A9t%C3%A9", {"été"}},
};

TEST(LinkNodesTest, PathsAreWrittenAndReadBackAsTheGraphSplitsThem) {
    for (const PathCase& item : kPathCases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(Orlevant::LinkPathToString(item.segments), item.text);
        const web::json::value node = Orlevant::MakeLinkNode(item.segments);
        // Comparing the serialized text shows that the node holds the _REF member with exactly
        // this path and nothing else.
        EXPECT_EQ(node.serialize(), web::json::value::object({{"_REF", web::json::value::string(item.text)}}).serialize());
        EXPECT_EQ(Orlevant::GetLinkPath(node), item.readBack);
    }
}

TEST(LinkNodesTest, ReadingSplitsAtEverySlashAndIgnoresOtherMembers) {
    // The leading slash is optional on reading, and an empty path gives no segments without being
    // an error.
    const struct {
        const char* node;
        LinkPath segments;
    } cases[] = {
        {R"({"_REF": "//Types//ChangeType/"})", {"Types", "ChangeType"}},
        {R"({"_REF": ""})", {}},
        {R"({"_REF": "a/b", "other": 1})", {"a", "b"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.node);
        EXPECT_EQ(Orlevant::GetLinkPath(Json(item.node)), item.segments);
    }
}

TEST(LinkNodesTest, ANodeThatIsNoLinkIsRefusedWithItsText) {
    // The kind of exception tells how far reading got. A node that is not an object with a _REF
    // member gives a runtime error quoting its compact JSON text, a _REF that is not a string
    // gives a JSON error, and a bad percent sequence gives a URI error. "%4" has a valid digit but
    // ends too early, so it gets a different message from "%zz".
    const struct {
        const char* node;
        ErrorKind kind;
        const char* text;
    } cases[] = {
        {"42", ErrorKind::Runtime, "node '42' is not a LinkNode"},
        {"null", ErrorKind::Runtime, "node 'null' is not a LinkNode"},
        {R"(["/a"])", ErrorKind::Runtime, R"(node '["/a"]' is not a LinkNode)"},
        {R"({"ref": "/a"})", ErrorKind::Runtime, R"(node '{"ref":"/a"}' is not a LinkNode)"},
        {R"({"_REF": 5})", ErrorKind::Json, "not a string"},
        {R"({"_REF": "/x%4"})", ErrorKind::Uri, "Invalid URI string, two hexadecimal digits must follow '%'"},
        {R"({"_REF": "/x%zz"})", ErrorKind::Uri, "Invalid hexadecimal digit"},
        // A wrong first digit is named even where the text ends after it.
        {R"({"_REF": "/x%z"})", ErrorKind::Uri, "Invalid hexadecimal digit"},
        {R"({"_REF": "/x%z/y"})", ErrorKind::Uri, "Invalid hexadecimal digit"},
        {R"({"_REF": "/x%"})", ErrorKind::Uri, "Invalid URI string, two hexadecimal digits must follow '%'"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.node);
        // Parsing runs inside the checked call as well, but a parse error in the table would carry
        // another text and so still fail the case.
        EXPECT_TRUE(FailsWith([&] { Orlevant::GetLinkPath(Json(item.node)); }, item.kind, item.text));
    }
}

TEST(LinkNodesTest, CollectionPathsNameTheNodeByKindAndType) {
    using Orlevant::ObjectNodeKind;
    // Kinds other than view alias and source mapping fall back to objectsById, even a value
    // outside the enumeration such as 7. ObjectNodeByNamePath takes an object type number and not
    // a kind: 69 selects sourceMappingsByName, while 68 falls back to objectsByName. The target
    // key is the largest 32-bit signed integer, to show that its digits survive.
    const struct {
        const char* name;
        LinkPath path;
        LinkPath expected;
    } cases[] = {
        {"object by key", Orlevant::ObjectsByIdPath(42), {"objectsById", "42"}},
        {"negative key keeps its sign", Orlevant::ObjectsByIdPath(-3), {"objectsById", "-3"}},
        {"object by name", Orlevant::ObjectsByNamePath("m"), {"objectsByName", "m"}},
        {"view alias", Orlevant::ObjectNodePath({5, ObjectNodeKind::ViewAlias}), {"viewAliasesById", "5"}},
        {"source mapping", Orlevant::ObjectNodePath({5, ObjectNodeKind::SourceMapping}), {"sourceMappingsById", "5"}},
        {"object", Orlevant::ObjectNodePath({5, ObjectNodeKind::Object}), {"objectsById", "5"}},
        {"any other kind value", Orlevant::ObjectNodePath({5, static_cast<ObjectNodeKind>(7)}), {"objectsById", "5"}},
        {"source mapping by name", Orlevant::ObjectNodeByNamePath(69, "m"), {"sourceMappingsByName", "m"}},
        {"view aliases have no names", Orlevant::ObjectNodeByNamePath(68, "m"), {"objectsByName", "m"}},
        {"target", Orlevant::TargetsByIdPath(2147483647), {"targetsById", "2147483647"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.path, item.expected);
    }
}

TEST(LinkNodesTest, LinksOfNoObjectAreNull) {
    using Orlevant::ObjectNodeKind;
    // ObjectLinkById treats zero and negative keys as no object and returns null, but
    // ObjectNodeLink performs no such test and links keys 0 and -3 as given. Callers that need
    // null for a missing object must choose between them with care. An empty name is skipped as a
    // segment, so that link points to the objectsByName collection itself.
    const struct {
        const char* name;
        web::json::value link;
        const char* path;  // nullptr: JSON null
    } cases[] = {
        {"object 12", Orlevant::ObjectLinkById(12), "/objectsById/12"},
        {"object 0", Orlevant::ObjectLinkById(0), nullptr},
        {"object -3", Orlevant::ObjectLinkById(-3), nullptr},
        {"node of key -3", Orlevant::ObjectNodeLink({-3, ObjectNodeKind::Object}), "/objectsById/-3"},
        {"node of key 0", Orlevant::ObjectNodeLink({0, ObjectNodeKind::ViewAlias}), "/viewAliasesById/0"},
        {"empty name", Orlevant::ObjectLinkByName(""), "/objectsByName"},
        {"connection properties", Orlevant::ConnectionPropertiesConfigLink(12),
         "/objectsById/12/connectionPropertiesConfig"},
        {"connection properties of no object", Orlevant::ConnectionPropertiesConfigLink(0), nullptr},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Null has to be tested first, because looking up _REF in a null value would throw.
        if (item.path == nullptr) {
            EXPECT_TRUE(item.link.is_null()) << item.link.serialize();
        } else {
            EXPECT_EQ(item.link.at("_REF").as_string(), item.path);
        }
    }
}

TEST(LinkNodesTest, ObjectTypesChooseTheNodeKind) {
    using Orlevant::ObjectType;
    // The function takes the type as a plain integer, hence the casts. Source mappings and view
    // aliases have node kinds of their own, and a fact table shows the general Object kind.
    EXPECT_EQ(Orlevant::ObjectNodeKindOfType(static_cast<int>(ObjectType::SourceMapping)),
              Orlevant::ObjectNodeKind::SourceMapping);
    EXPECT_EQ(Orlevant::ObjectNodeKindOfType(static_cast<int>(ObjectType::ViewAlias)),
              Orlevant::ObjectNodeKind::ViewAlias);
    EXPECT_EQ(Orlevant::ObjectNodeKindOfType(static_cast<int>(ObjectType::FactTable)),
              Orlevant::ObjectNodeKind::Object);
}

}  // namespace
