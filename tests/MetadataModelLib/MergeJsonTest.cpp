// The deep merge: objects member by member, everything else replaced by the right side.
#include "MetadataModelLib/MergeJson.h"

#include <gtest/gtest.h>

#include "JsonErrorCheck.h"

namespace {

using VxlTest::Json;

// Runs rows of left, right and expected documents through MergeJson, each given as JSON text and
// parsed when its row is reached. A new merge rule therefore needs just another row. In the first
// row a.x stays 1, a.y becomes 3, b is replaced whole and c arrives as null.
TEST(MergeJsonTest, RightIsLaidOverLeft) {
    const struct {
        const char* name;
        const char* left;
        const char* right;
        const char* merged;
    } cases[] = {
        {"nested objects merge, arrays and nulls replace", R"({"a": {"x": 1, "y": 2}, "b": [1]})",
         R"({"a": {"y": 3}, "b": [2, 3], "c": null})", R"({"a": {"x": 1, "y": 3}, "b": [2, 3], "c": null})"},
        {"a scalar replaces an object", R"({"a": 1})", "5", "5"},
        {"an object replaces a scalar", "5", R"({"a": 1})", R"({"a": 1})"},
        {"null replaces an object member", R"({"a": {"x": 1}})", R"({"a": null})", R"({"a": null})"},
        {"an object fills a null member", R"({"a": null})", R"({"a": {"x": 1}})", R"({"a": {"x": 1}})"},
        {"two empty objects", "{}", "{}", "{}"},
        {"an array is not merged element by element", "[1, 2, 3]", "[4]", "[4]"},
        {"deep levels merge", R"({"a": {"b": {"c": 1, "d": 2}}})", R"({"a": {"b": {"d": 3}, "e": 4}})",
         R"({"a": {"b": {"c": 1, "d": 3}, "e": 4}})"},
        {"the base document of a request", R"({"env": null, "options": {"_REF": "/options"}})",
         R"({"options": {"x": 1}})", R"({"env": null, "options": {"_REF": "/options", "x": 1}})"},
    };
    for (const auto& item : cases) {
        // Names the row in a failure message, since the rows share the same expectations.
        SCOPED_TRACE(item.name);
        const web::json::value left = Json(item.left);
        const web::json::value right = Json(item.right);
        // Parsed values are compared, so spacing in the texts does not matter.
        EXPECT_EQ(Orlevant::MergeJson(left, right), Json(item.merged));
        // Both inputs are parsed afresh here to show that the merge changed neither of its
        // arguments.
        EXPECT_EQ(left, Json(item.left));
        EXPECT_EQ(right, Json(item.right));
    }
}

}  // namespace
