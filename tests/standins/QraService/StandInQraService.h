// A QRA service for the tests: every route on 127.0.0.1 with scripted replies, requests checked by signature.
#pragma once

#include "Services/SharedSecretAuthMechanism.h"

#include <cpprest/http_listener.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Orlevant::Testing {

// One reply as the service sends it.
struct ScriptedReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::chrono::milliseconds delay{0};
    std::string reason;  // empty: the HTTP library's phrase for the status
};

// One state of a task as successive polls see it: the status letter and its messages
// as (status letter, text) pairs.
struct TaskStep {
    std::string status;
    std::vector<std::pair<std::string, std::string>> messages;
};

// What the service received.
struct RecordedRequest {
    std::string method;
    std::string uri;  // path and query
    std::string body;
    std::string contentType;
    std::string accept;
    std::string authorization;
    bool refused = false;
};

class StandInQraService {
public:
    // Listens on a port the system chooses; every request must be signed with secret.
    StandInQraService(HttpClient::SharedSecret secret, std::string basePath);
    ~StandInQraService();

    std::int32_t Port() const { return port; }

    // Without a script a DDL route answers 404 with a JSON error body.
    void ScriptDdl(std::int32_t objectId, const std::string& kind, ScriptedReply reply);
    // A job invoked on objectId runs through steps, one per poll; a halt or abort
    // turns the next poll into "X".
    void ScriptTask(std::int32_t objectId, std::vector<TaskStep> steps);
    std::vector<RecordedRequest> Requests() const;

private:
    struct Run {
        std::int32_t objectId, actionType, sequenceId, taskId;
        std::vector<TaskStep> steps;
        std::size_t next = 0;
    };

    void Handle(web::http::http_request request);
    ScriptedReply Route(const web::http::http_request& request, const std::string& body);
    ScriptedReply ReplyDdl(std::int32_t objectId, const std::string& kind);
    ScriptedReply StartRun(const std::string& body);
    ScriptedReply PollRun(std::int64_t runId);
    ScriptedReply ActOnRun(std::int64_t runId);
    ScriptedReply TaskState(std::int64_t runId, Run& run);

    HttpClient::SharedSecretAuthMechanism authentication;
    std::string basePath;
    std::int32_t port = 0;
    web::http::experimental::listener::http_listener listener;

    mutable std::mutex mutex;
    std::map<std::pair<std::int32_t, std::string>, ScriptedReply> ddlReplies;
    std::map<std::int32_t, std::vector<TaskStep>> taskScripts;
    std::map<std::int64_t, Run> runs;
    std::int64_t nextRunId = 4294967296;  // beyond 32 bits, so a cut id shows
    std::vector<RecordedRequest> requests;
};

// A JSON error body as the service writes it.
ScriptedReply JsonError(int status, const std::string& message, const std::string& developerMessage);

}  // namespace Orlevant::Testing
