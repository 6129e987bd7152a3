// The test-side QRA service: routes, scripted replies and the signature check.
#include "StandInQraService.h"

#include "LoopbackListener.h"

#include "Services/ErrorResponse.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace Orlevant::Testing {

namespace {

using web::http::http_request;
using web::json::value;

std::string Header(const http_request& request, const utility::string_t& name) {
    const auto found = request.headers().find(name);
    return found == request.headers().end() ? std::string() : found->second;
}

ScriptedReply JsonReply(int status, const value& body) {
    return {status, "application/json", body.serialize(), {}, {}};
}

}  // namespace

ScriptedReply JsonError(int status, const std::string& message, const std::string& developerMessage) {
    return JsonReply(status, HttpClient::ErrorResponse{status, message, developerMessage}.ToJson());
}

StandInQraService::StandInQraService(HttpClient::SharedSecret secret, std::string servicePath)
    : authentication(std::move(secret)), basePath(std::move(servicePath)) {
    port = OpenOnLoopback(listener, [this](http_request request) { Handle(std::move(request)); });
}

StandInQraService::~StandInQraService() {
    listener.close().wait();
}

void StandInQraService::ScriptDdl(std::int32_t objectId, const std::string& kind, ScriptedReply reply) {
    std::lock_guard lock(mutex);
    ddlReplies[{objectId, kind}] = std::move(reply);
}

void StandInQraService::ScriptTask(std::int32_t objectId, std::vector<TaskStep> steps) {
    std::lock_guard lock(mutex);
    taskScripts[objectId] = std::move(steps);
}

std::vector<RecordedRequest> StandInQraService::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

void StandInQraService::Handle(http_request request) {
    web::http::http_response refusal;
    const bool accepted = authentication.Validate(request, refusal);
    // Recorded after the check, so the tests see the body and type it put back.
    RecordedRequest recorded{request.method(), request.request_uri().to_string(), {},
                             Header(request, web::http::header_names::content_type),
                             Header(request, web::http::header_names::accept),
                             Header(request, web::http::header_names::authorization)};
    if (!accepted) {
        recorded.refused = true;
        recorded.body = request.extract_utf8string(true).get();
        {
            std::lock_guard lock(mutex);
            requests.push_back(recorded);
        }
        request.reply(refusal).wait();
        return;
    }
    recorded.body = request.extract_utf8string(true).get();
    ScriptedReply reply;
    {
        std::lock_guard lock(mutex);
        requests.push_back(recorded);
        reply = Route(request, recorded.body);
    }
    std::this_thread::sleep_for(reply.delay);
    web::http::http_response response(static_cast<web::http::status_code>(reply.status));
    if (!reply.reason.empty()) {
        response.set_reason_phrase(reply.reason);
    }
    if (!reply.body.empty()) {
        response.set_body(reply.body, reply.contentType);
    }
    request.reply(response).wait();
}

ScriptedReply StandInQraService::Route(const http_request& request, const std::string& body) {
    std::vector<utility::string_t> segments = web::uri::split_path(request.relative_uri().path());
    const std::vector<utility::string_t> root = web::uri::split_path("/" + basePath + "/rest/v1");
    if (segments.size() <= root.size() || !std::equal(root.begin(), root.end(), segments.begin())) {
        return JsonError(404, "No such route", request.relative_uri().to_string());
    }
    segments.erase(segments.begin(), segments.begin() + static_cast<std::ptrdiff_t>(root.size()));
    const auto& method = request.method();
    if (method == web::http::methods::GET && segments.size() == 4 && segments[0] == "object" && segments[2] == "ddl") {
        return ReplyDdl(std::stoi(segments[1]), segments[3]);
    }
    if (method == web::http::methods::POST && segments.size() == 1 && segments[0] == "task") {
        return StartRun(body);
    }
    if (method == web::http::methods::GET && segments.size() == 2 && segments[0] == "task") {
        return PollRun(std::stoll(segments[1]));
    }
    if (method == web::http::methods::PUT && segments.size() == 3 && segments[0] == "task") {
        return ActOnRun(std::stoll(segments[1]));
    }
    if (method == web::http::methods::GET && segments == std::vector<utility::string_t>{"admin", "version"}) {
        value version = value::object();
        version["version"] = value::string("4.1.0");
        version["build"] = value::string("2719");
        return JsonReply(200, version);
    }
    return JsonError(404, "No such route", request.relative_uri().to_string());
}

ScriptedReply StandInQraService::ReplyDdl(std::int32_t objectId, const std::string& kind) {
    const auto scripted = ddlReplies.find({objectId, kind});
    if (scripted == ddlReplies.end()) {
        return JsonError(404, "Object " + std::to_string(objectId) + " not found", "no " + kind + " DDL");
    }
    return scripted->second;
}

ScriptedReply StandInQraService::StartRun(const std::string& body) {
    const value job = value::parse(body);
    const std::int32_t objectId = job.at("objectId").as_integer();
    const auto script = taskScripts.find(objectId);
    if (script == taskScripts.end()) {
        return JsonError(404, "No job for object " + std::to_string(objectId), body);
    }
    const std::int64_t runId = nextRunId++;
    Run& run = runs[runId] = Run{objectId, job.at("actionType").as_integer(), job.at("sequenceId").as_integer(),
                                 job.at("taskId").as_integer(), script->second};
    return TaskState(runId, run);
}

ScriptedReply StandInQraService::PollRun(std::int64_t runId) {
    const auto run = runs.find(runId);
    if (run == runs.end()) {
        return JsonError(404, "No run " + std::to_string(runId), {});
    }
    return TaskState(runId, run->second);
}

ScriptedReply StandInQraService::ActOnRun(std::int64_t runId) {
    const auto run = runs.find(runId);
    if (run == runs.end()) {
        return JsonError(404, "No run " + std::to_string(runId), {});
    }
    run->second.steps.resize(std::min(run->second.next, run->second.steps.size()));
    run->second.steps.push_back({"X", {{"W", "Halted by request"}}});
    return {204, {}, {}, {}, {}};
}

// The current step; the last one repeats once the script is used up.
ScriptedReply StandInQraService::TaskState(std::int64_t runId, Run& run) {
    const TaskStep& step = run.steps.at(std::min(run.next, run.steps.size() - 1));
    ++run.next;
    value state = value::object();
    state["runId"] = value::number(runId);
    state["sequenceId"] = value::number(run.sequenceId);
    state["taskId"] = value::number(run.taskId);
    state["actionType"] = value::number(run.actionType);
    state["objectId"] = value::number(run.objectId);
    state["taskStatus"] = value::string(step.status);
    std::vector<value> messages;
    for (const auto& [status, text] : step.messages) {
        value message = value::object();
        message["messageTimestamp"] = value::string("2026-12-13 01:00:00");
        message["messageText"] = value::string(text);
        message["messageStatus"] = value::string(status);
        messages.push_back(message);
    }
    state["messages"] = value::array(messages);
    return JsonReply(200, state);
}

}  // namespace Orlevant::Testing
