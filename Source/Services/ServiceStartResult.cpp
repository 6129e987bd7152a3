// The start-up line of a service child: reading, writing and logging it.
#include "Services/ServiceProcess.h"

#include "CommonBaseLib/Utf8Conversion.h"

#include <cpprest/json.h>

#include <algorithm>
#include <cctype>
#include <string_view>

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

namespace {

// The token's member in any letter case: a child that names it otherwise may still
// carry the secret in it.
bool NamesTheToken(const std::string& name) {
    static constexpr std::string_view Token = "token";
    return name.size() == Token.size() &&
           std::equal(name.begin(), name.end(), Token.begin(), [](char given, char expected) {
               return std::tolower(static_cast<unsigned char>(given)) == expected;
           });
}

// Hides the value of every member that names the token, however often and at
// whatever depth it occurs; true when there was one.
bool HideTokens(web::json::value& value) {
    bool hidden = false;
    if (value.is_object()) {
        for (auto& [name, member] : value.as_object()) {
            if (NamesTheToken(name)) {
                member = web::json::value::string("***");
                hidden = true;
            } else {
                hidden = HideTokens(member) || hidden;
            }
        }
    } else if (value.is_array()) {
        for (web::json::value& element : value.as_array()) {
            hidden = HideTokens(element) || hidden;
        }
    }
    return hidden;
}

}  // namespace

std::string RedactStartupLine(const std::string& line) {
    try {
        web::json::value reply = web::json::value::parse(line);
        if (reply.is_object() && HideTokens(reply)) {
            return reply.serialize();
        }
    } catch (const std::exception&) {
        // Not a reply: fall through to the length only.
    }
    return "<" + std::to_string(line.size()) + " bytes>";
}

}  // namespace Orlevant
