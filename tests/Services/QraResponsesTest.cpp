// Reading the task state a QRA reply carries.
#include "Services/HttpExceptions.h"
#include "Services/QraResponses.h"

#include <gtest/gtest.h>

#include <string>

namespace Orlevant::QRA {
namespace {

// Status and content type are fixed here, so the body alone decides the outcome. The operation
// name becomes the prefix that the failure test looks for.
Response ReadTask(const std::string& body) {
    return Response::FromJson("get job status", {200, "OK", "application/json", body});
}

// A fragment without braces or runId: each test puts its own runId in front and may append
// messages behind.
const std::string Ids = R"("sequenceId":1,"taskId":2,"actionType":3,"objectId":4,"taskStatus":"R")";

TEST(QraTaskReply, MessagesAreReadOnlyFromAnArray) {
    const std::pair<const char*, std::string> bodies[] = {
        {"no messages", "{\"runId\":1," + Ids + "}"},
        {"null messages", "{\"runId\":1," + Ids + ",\"messages\":null}"},
        {"an object as messages", "{\"runId\":1," + Ids + ",\"messages\":{}}"},
    };
    for (const auto& [name, body] : bodies) {
        const Response task = ReadTask(body);
        EXPECT_TRUE(task.messages.empty()) << name;
        // The other fields are checked too, to show that passing over unusable messages does not
        // stop the rest from being read.
        EXPECT_EQ(task.objectId, 4) << name;
        EXPECT_EQ(task.taskStatus, "R") << name;
    }
}

TEST(QraTaskReply, NumbersWithAFractionAreCutTowardZero) {
    EXPECT_EQ(ReadTask("{\"runId\":17.9," + Ids + "}").runId, 17);
    // The negative value tells cutting from flooring, which would give -18; 17.9 above tells it
    // from rounding, which would give 18.
    EXPECT_EQ(ReadTask("{\"runId\":-17.9," + Ids + "}").runId, -17);
    // Written out in full because Ids already has a sequenceId, and adding another would repeat
    // the key.
    EXPECT_EQ(ReadTask(R"({"runId":1,"sequenceId":2.5,"taskId":2,"actionType":3,"objectId":4,"taskStatus":"R"})")
                  .sequenceId,
              2);
}

TEST(QraTaskReply, UnusableRepliesFailWithTheBodyAsDetail) {
    const std::pair<const char*, std::string> bodies[] = {
        {"no objectId", R"({"runId":1,"sequenceId":1,"taskId":2,"actionType":3,"taskStatus":"R"})"},
        {"status as a number", R"({"runId":1,"sequenceId":1,"taskId":2,"actionType":3,"objectId":4,"taskStatus":5})"},
        {"id as a string", "{\"runId\":\"1\"," + Ids + "}"},
        {"message without its status", "{\"runId\":1," + Ids +
                                           R"(,"messages":[{"messageTimestamp":"t","messageText":"x"}]})"},
        // Beyond the field's range the conversion would be undefined.
        {"object id beyond 32 bits", R"({"runId":1,"sequenceId":1,"taskId":2,"actionType":3,"objectId":4294967296,)"
                                     R"("taskStatus":"R"})"},
        {"run id beyond 64 bits", "{\"runId\":1e30," + Ids + "}"},
        {"an array", "[]"},
        {"not JSON", "task done"},
    };
    for (const auto& [name, body] : bodies) {
        try {
            ReadTask(body);
            // Reached only when ReadTask returned. ADD_FAILURE does not leave the test, so the
            // remaining bodies are still tried.
            ADD_FAILURE() << name << ": read";
        } catch (const HttpClient::LocalException& error) {
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // text after the parenthesis is left open.
            EXPECT_EQ(std::string(error.what()).rfind("get job status: Unable to parse JSON response (", 0), 0u)
                << name << ": " << error.what();
            EXPECT_EQ(error.Detail(), body) << name;
        }
    }
}

TEST(QraVersionReply, NeedsBothStrings) {
    // The content type is empty here, and the reply must still be read.
    EXPECT_EQ(VersionResponse::FromJson("get version", {200, "OK", "", R"({"version":"1","build":"2"})"}).build, "2");
    EXPECT_THROW(VersionResponse::FromJson("get version", {200, "OK", "", R"({"version":"1"})"}),
                 HttpClient::LocalException);
}

}  // namespace
}  // namespace Orlevant::QRA
