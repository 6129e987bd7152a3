// The QRA client's URIs: base URI and every route's path and query.
#include "Services/QraClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Orlevant::QRA {
namespace {

// The port is signed, so zero and a negative are both tried: a check for non-zero alone would let
// -1 into the URI.
TEST(QraClientUri, BaseUriHasThePortOnlyWhenPositive) {
    // The URI library writes an empty path as "/"; joining the routes keeps one slash.
    EXPECT_EQ(Client({"h", 8080, "qra"}).GetBaseUri().to_string(), "http://h:8080/");
    EXPECT_EQ(Client({"h", 0, "qra"}).GetBaseUri().to_string(), "http://h/");
    EXPECT_EQ(Client({"h", -1, "qra"}).GetBaseUri().to_string(), "http://h/");
}

struct RouteCase {
    const char* name;
    std::string basePath;
    // A std::function lets each row call a different route method with its own arguments. The
    // builder it returns holds only path and query, so expected names neither scheme nor host.
    std::function<web::uri_builder(const Client&)> build;
    std::string expected;
};

TEST(QraClientUri, RoutesLieUnderTheBasePath) {
    // 4294967296 is 2^32, one more than 32 unsigned bits hold; a run id narrowed on its way into
    // the path would come out as 0.
    const RouteCase cases[] = {
        {"create DDL with its query", "qra", [](const Client& c) { return c.GetCreateDdlUri(12, true, false); },
         "/qra/rest/v1/object/12/ddl/CREATE?tokens=true&columnsOnly=false"},
        {"create DDL, columns only", "qra", [](const Client& c) { return c.GetCreateDdlUri(3, false, true); },
         "/qra/rest/v1/object/3/ddl/CREATE?tokens=false&columnsOnly=true"},
        {"negative object id", "qra", [](const Client& c) { return c.GetObjectDdlUri(-5, "COMMENT"); },
         "/qra/rest/v1/object/-5/ddl/COMMENT"},
        {"64-bit run id", "qra", [](const Client& c) { return c.GetTaskUri(4294967296); }, "/qra/rest/v1/task/4294967296"},
        {"base path with a leading slash", "/qra", [](const Client& c) { return c.GetObjectUri(1); },
         "/qra/rest/v1/object/1"},
        {"empty base path", "", [](const Client& c) { return c.GetRelativeUri("task"); }, "/rest/v1/task"},
        {"two-segment base path", "ctx/qra", [](const Client& c) { return c.GetRelativeUri("admin/version"); },
         "/ctx/qra/rest/v1/admin/version"},
    };
    for (const RouteCase& route : cases) {
        // The base path is given at construction, so each row needs its own client.
        const Client client({"h", 1, route.basePath});
        EXPECT_EQ(route.build(client).to_string(), route.expected) << route.name;
    }
}

TEST(QraClientUri, AHostThatFormsNoUriIsRefusedBeforeSending) {
    // The statement both constructs the client and asks for the URI, so a throw from either
    // satisfies it.
    EXPECT_THROW(Client({"bad host", 1, "qra"}).GetBaseUri(), web::uri_exception);
}

}  // namespace
}  // namespace Orlevant::QRA
