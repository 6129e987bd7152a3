// The requests of the template engine: which object a template is applied to, and their JSON bodies.
#pragma once

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "MetadataModelLib/ValidateTableNodes/TableChange.h"
#include "_COMMON/ScriptKinds.h"

#include <cpprest/json.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace Orlevant::TemplateEngine {

// A procedure or script generated for an object.
struct ProcedureRequest {
    TemplateUsage usage;
    std::int32_t objectKey = 0;
    ObjectType objectType = ObjectType::Procedure;
    std::string procedureName;  // UTF-8
};

// The statements of an object itself (an index, a table, a view).
struct ObjectRequest {
    std::int32_t objectKey = 0;
    ObjectType objectType = ObjectType::Procedure;
    TemplateUsage usage;
};

// The alteration of a table from its actual form to the wanted one.
struct AlterDdlRequest {
    std::int32_t objectKey = 0;
    ObjectType objectType = ObjectType::Procedure;
    TableInformationCompareResult compareResult;
};

using TemplateRequest = std::variant<ProcedureRequest, ObjectRequest, AlterDdlRequest>;

// The converter's JSON of the value, or JSON null when there is none. Fails as the converter.
template <typename T>
web::json::value OptionalToJson(const std::optional<T>& value,
                                const std::function<web::json::value(const T&)>& converter) {
    return value ? converter(*value) : web::json::value::null();
}

// {"template_name": templateName, "initial_data": the base object {"env": null,
// "options": link /options} merged with the request's options}. Throws
// std::range_error for a name that is no valid UTF-8 and
// std::bad_variant_access for a request without value.
web::json::value BuildTemplateRequestBody(const std::string& templateName, const TemplateRequest& request);

// Requests of the synchronous facade
// A procedure request for usage codes '1', '2', '4' and '5', an object request (the
// procedure name unused) for '3', '7' and '8'; the code is the usage's low 8 bits.
// Throws std::logic_error "Invalid operation type: <code>" for any other code.
TemplateRequest MakeTemplateRequest(std::uint32_t templateUsage, std::int32_t objectKey, ObjectType objectType,
                                    const std::string& procedureName);

}  // namespace Orlevant::TemplateEngine
