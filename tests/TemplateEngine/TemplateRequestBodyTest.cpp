// The JSON bodies of template-engine requests for each kind of request.
#include "TemplateEngine/TemplateRequest.h"

#include "MetadataModelLib/ValidateTableNodes/TableNodesJson.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Orlevant::TemplateEngine {
namespace {

TemplateUsage Usage(char code) {
    return {static_cast<std::uint16_t>(code), TemplateUsage::KindProcedureOrScript};
}

struct BodyCase {
    const char* name = "";
    TemplateRequest request;
    const char* initialData = "";  // JSON text
};

class TemplateRequestBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(TemplateRequestBody, LinksTheObjectAndItsSettings) {
    const web::json::value body = BuildTemplateRequestBody("T", GetParam().request);
    EXPECT_EQ(body.at("template_name").as_string(), "T");
    EXPECT_EQ(body.at("initial_data"), web::json::value::parse(GetParam().initialData))
        << body.at("initial_data").serialize();
    EXPECT_EQ(body.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TemplateRequestBody,
    ::testing::Values(
        BodyCase{"procedure", ProcedureRequest{Usage('5'), 42, ObjectType::FactTable, "P\xc3\xa4"},
                 R"({"env":null,"options":{"_REF":"/options"},"procedureName":"P\u00e4",
                     "settings":{"_REF":"/table/codeGenSettings/5"},"table":{"_REF":"/objectsById/42"}})"},
        // An index gets its own link and no settings.
        BodyCase{"index", ObjectRequest{7, ObjectType::Index, Usage('3')},
                 R"({"env":null,"options":{"_REF":"/options"},"index":{"_REF":"/objectsById/7"}})"},
        BodyCase{"view_alias", ObjectRequest{7, ObjectType::ViewAlias, Usage('7')},
                 R"({"env":null,"options":{"_REF":"/options"},"settings":{"_REF":"/table/codeGenSettings/7"},
                     "table":{"_REF":"/viewAliasesById/7"}})"},
        BodyCase{"source_mapping", ObjectRequest{7, ObjectType::SourceMapping, Usage('8')},
                 R"({"env":null,"options":{"_REF":"/options"},"settings":{"_REF":"/table/codeGenSettings/8"},
                     "table":{"_REF":"/sourceMappingsById/7"}})"},
        // No actual table and no changes.
        BodyCase{"alter_without_table", AlterDdlRequest{9, ObjectType::StageTable, {}},
                 R"({"actualTable":null,"changes":[],"env":null,"options":{"_REF":"/options"},
                     "table":{"_REF":"/objectsById/9"}})"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TemplateRequestBodyAlter, CarriesTheActualTable) {
    TableInformationCompareResult compare;
    compare.actualTable = TableInformation{};
    const web::json::value body = BuildTemplateRequestBody("A", AlterDdlRequest{9, ObjectType::StageTable, compare});
    EXPECT_EQ(body.at("initial_data").at("actualTable"), TableInformationToJson(*compare.actualTable));
}

TEST(TemplateRequestBodyFailure, RefusesInvalidUtf8Names) {
    EXPECT_THROW(BuildTemplateRequestBody("\x80", ObjectRequest{}), std::range_error);
    EXPECT_THROW(BuildTemplateRequestBody("T", ProcedureRequest{Usage('1'), 1, ObjectType::FactTable, "\xff"}),
                 std::range_error);
}

}  // namespace
}  // namespace Orlevant::TemplateEngine
