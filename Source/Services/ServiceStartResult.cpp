// The start-up line of a service child: reading, writing and logging it.
#include "Services/ServiceProcess.h"

#include "CommonBaseLib/Utf8Conversion.h"

#include <cpprest/json.h>

namespace Orlevant {

ServiceStartResult ServiceStartResult::FromJsonLine(const std::string& line) {
    // The conversion refuses invalid UTF-8 before the JSON parser sees it.
    Utf8ToUtf16(line);
    const web::json::value reply = web::json::value::parse(line);
    const web::json::object& fields = reply.as_object();
    ServiceStartResult result;
    result.success = fields.at("success").as_bool();
    result.message = Utf8ToUtf16(fields.at("message").as_string());
    result.token = Utf8ToUtf16(fields.at("token").as_string());
    return result;
}

std::string ServiceStartResult::ToJsonLine() const {
    web::json::value reply = web::json::value::object();
    reply["success"] = web::json::value::boolean(success);
    reply["message"] = web::json::value::string(Utf16ToUtf8(message));
    reply["token"] = web::json::value::string(Utf16ToUtf8(token));
    return reply.serialize();
}

std::string RedactStartupLine(const std::string& line) {
    try {
        web::json::value reply = web::json::value::parse(line);
        if (reply.is_object() && reply.has_field("token")) {
            reply["token"] = web::json::value::string("***");
            return reply.serialize();
        }
    } catch (const std::exception&) {
        // Not a reply: fall through to the length only.
    }
    return "<" + std::to_string(line.size()) + " bytes>";
}

}  // namespace Orlevant
