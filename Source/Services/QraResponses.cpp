// Reading the JSON replies of the QRA service.
#include "Services/QraResponses.h"

#include "JsonInteger.h"
#include "Services/HttpExceptions.h"

#include <cpprest/json.h>

namespace Orlevant::QRA {

namespace {

using HttpClient::LocalException;
using HttpClient::ReadInteger;
using HttpClient::ResponseData;

// Runs a reader over the parsed body and turns the JSON library's errors into the
// client's failure with the body as detail.
template <typename Read>
auto ReadJsonBody(const std::string& operation, const ResponseData& responseData, Read read) {
    // The reader runs inside the try as well, so a missing field or a wrong type is reported just
    // like malformed JSON. A LocalException thrown by the reader passes through with its own
    // message.
    try {
        return read(web::json::value::parse(responseData.body));
    } catch (const web::json::json_exception& error) {
        throw LocalException(operation, std::string("Unable to parse JSON response (") + error.what() + ")",
                             responseData.body);
    }
}

// Both a missing field and one that is no string throw a json_exception, which ReadJsonBody
// converts; a null is not taken as empty text.
std::string ReadString(const web::json::value& object, const utility::string_t& name) {
    return object.at(name).as_string();
}

}  // namespace

DDLResponse DDLResponse::FromJson(const std::string& operation, const ResponseData& responseData) {
    return ReadJsonBody(operation, responseData, [&](const web::json::value& value) {
        // Tested here to give a clearer message than the library's own error. An empty array is
        // valid and yields no statements.
        if (!value.is_array()) {
            throw LocalException(operation, "Unexpected JSON response -- object is not an array", responseData.body);
        }
        DDLResponse ddl;
        for (const web::json::value& statement : value.as_array()) {
            // Statements keep the order of the reply. One element that is no string fails the
            // whole reply; it is not skipped.
            ddl.statements.push_back(statement.as_string());
        }
        return ddl;
    });
}

Response Response::FromJson(const std::string& operation, const ResponseData& responseData) {
    return ReadJsonBody(operation, responseData, [](const web::json::value& value) {
        Response task;
        // The six fields up to objectId are required, and the first one missing ends the reading.
        task.taskStatus = ReadString(value, "taskStatus");
        // The run id is read as 64 bits, the other numbers as 32: a runId of 3000000000 is
        // accepted, the same number as taskId is refused as out of range.
        task.runId = ReadInteger<std::int64_t>(value, "runId");
        task.sequenceId = ReadInteger<std::int32_t>(value, "sequenceId");
        task.taskId = ReadInteger<std::int32_t>(value, "taskId");
        task.actionType = ReadInteger<std::int32_t>(value, "actionType");
        task.objectId = ReadInteger<std::int32_t>(value, "objectId");
        // Messages are optional: when the field is absent or not an array, the list stays empty.
        // Within an array, though, each message needs all three strings.
        if (value.has_array_field("messages")) {
            for (const web::json::value& message : value.at("messages").as_array()) {
                // The values are matched to the members by position. As all are strings, a changed
                // order would still compile and mix them up.
                task.messages.push_back({ReadString(message, "messageTimestamp"),
                                         ReadString(message, "messageText"),
                                         ReadString(message, "messageStatus")});
            }
        }
        return task;
    });
}

VersionResponse VersionResponse::FromJson(const std::string& operation, const ResponseData& responseData) {
    return ReadJsonBody(operation, responseData, [](const web::json::value& value) {
        // Both fields are required, and they too are assigned by position.
        return VersionResponse{ReadString(value, "version"), ReadString(value, "build")};
    });
}

}  // namespace Orlevant::QRA
