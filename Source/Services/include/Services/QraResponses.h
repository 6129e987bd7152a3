// The replies of the QRA service: DDL statements, the state of a task and the version.
#pragma once

#include "Services/HttpTransport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlevant::QRA {

// Each reader takes a reply whose status is below 300. A body that is not JSON or
// lacks a member throws HttpClient::LocalException (operation, "Unable to parse JSON
// response (<library text>)", the body as detail).

struct DDLResponse {
    std::vector<std::string> statements;

    // A JSON value other than an array also throws LocalException, with "Unexpected JSON
    // response -- object is not an array".
    static DDLResponse FromJson(const std::string& operation, const HttpClient::ResponseData& responseData);
};

struct TaskMessage {
    std::string messageTimestamp;
    std::string messageText;
    std::string messageStatus;
};

struct Response {
    std::int64_t runId = 0;
    std::int32_t sequenceId = 0;
    std::int32_t taskId = 0;
    std::int32_t actionType = 0;
    std::int32_t objectId = 0;
    std::string taskStatus;  // its first letter is the task's status
    std::vector<TaskMessage> messages;

    // Numbers with a fraction are cut toward zero; a number outside its field's range
    // is refused like a missing one.
    static Response FromJson(const std::string& operation, const HttpClient::ResponseData& responseData);
};

struct VersionResponse {
    std::string version;
    std::string build;

    static VersionResponse FromJson(const std::string& operation, const HttpClient::ResponseData& responseData);
};

}  // namespace Orlevant::QRA
