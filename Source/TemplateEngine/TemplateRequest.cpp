// The JSON bodies of template-engine requests: link nodes to the object and its generator settings.
#include "TemplateEngine/TemplateRequest.h"

#include "CommonBaseLib/Utf8Conversion.h"
#include "MetadataModelLib/LinkNodes.h"
#include "MetadataModelLib/MergeJson.h"
#include "MetadataModelLib/ValidateTableNodes/TableNodesJson.h"

namespace Orlevant::TemplateEngine {

namespace {

using web::json::value;

// Casts the object type to its int code and lets ObjectNodeKindOfType pick the node kind, so a
// link always agrees with the type passed beside the key.
value ObjectLink(std::int32_t objectKey, ObjectType objectType) {
    return ObjectNodeLink({objectKey, ObjectNodeKindOfType(static_cast<int>(objectType))});
}

// /table/codeGenSettings/<code>: the generator settings of the usage's code character.
value SettingsLink(TemplateUsage usage) {
    // Only the low byte of the code reaches the path: a code of 0x31 is the character '1' and
    // gives /table/codeGenSettings/1.
    return MakeLinkNode({"table", "codeGenSettings", std::string(1, static_cast<char>(usage.code & 0xFFu))});
}

value OptionsOf(const ProcedureRequest& request) {
    value options = value::object();
    options["table"] = ObjectLink(request.objectKey, request.objectType);
    // The conversion checks that the name is valid UTF-8.
    options["procedureName"] = value::string(Utf16ToUtf8(Utf8ToUtf16(request.procedureName)));
    options["settings"] = SettingsLink(request.usage);
    return options;
}

value OptionsOf(const ObjectRequest& request) {
    value options = value::object();
    // An index goes under its own key with the node kind fixed to Object, and it returns before
    // the settings link is added.
    if (request.objectType == ObjectType::Index) {
        options["index"] = ObjectNodeLink({request.objectKey, ObjectNodeKind::Object});
        return options;
    }
    options["table"] = ObjectLink(request.objectKey, request.objectType);
    options["settings"] = SettingsLink(request.usage);
    return options;
}

value OptionsOf(const AlterDdlRequest& request) {
    value options = value::object();
    options["table"] = ObjectLink(request.objectKey, request.objectType);
    // The key is present even when there is no actual table; its value is then JSON null.
    options["actualTable"] = OptionalToJson<TableInformation>(request.compareResult.actualTable, TableInformationToJson);
    options["changes"] = TableChangesToJson(request.compareResult.changes);
    return options;
}

}  // namespace

value BuildTemplateRequestBody(const std::string& templateName, const TemplateRequest& request) {
    value body = value::object();
    body["template_name"] = value::string(Utf16ToUtf8(Utf8ToUtf16(templateName)));
    value base = value::object();
    base["env"] = value::null();
    base["options"] = MakeLinkNode({"options"});
    // A variant left without an alternative by a failed assignment has no overload to go to, so it
    // ends here with the exception the header promises.
    if (request.valueless_by_exception()) {
        throw std::bad_variant_access();
    }
    // Overload resolution picks the OptionsOf for the alternative held, so a new alternative in
    // TemplateRequest does not compile until it has an overload.
    const value options = std::visit([](const auto& alternative) { return OptionsOf(alternative); }, request);
    // No OptionsOf writes "env" or "options", so the merge adds keys to the base and does not
    // compete with its two.
    body["initial_data"] = MergeJson(base, options);
    return body;
}

}  // namespace Orlevant::TemplateEngine
