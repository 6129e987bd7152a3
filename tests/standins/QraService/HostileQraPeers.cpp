// Raw-byte QRA peers that misbehave on the wire.
#include "HostileQraPeers.h"

namespace Orlevant::Testing {

namespace {

// EndlessChunkedReply writes this size as the literal hex 10000, which is 65536, so the two must
// change together.
constexpr std::size_t ChunkBytes = 64 * 1024;
// 2 GiB in chunks: past every bound of the client, yet an end to the loop.
constexpr int MostChunks = 32 * 1024;

}  // namespace

// The route is searched for in the whole request text, not just its first line. The length is
// computed from the chosen body, so either body can be edited freely.
std::string PlausibleQraReply(const std::string& request) {
    const std::string body =
        request.find("/ddl/") != std::string::npos
            ? R"(["DROP TABLE hdb.not_the_object"])"
            : R"({"version":"6.6.6","build":"0","runId":1,"sequenceId":0,"taskId":0,"actionType":2,"objectId":7,)"
              R"("taskStatus":"C","messages":[{"messageTimestamp":"t","messageText":"Retrieved 42 records",)"
              R"("messageStatus":"I"}]})";
    return HeadOfJsonReply("Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
}

void AnswerPlausibly(RawHttpConnection& connection) {
    connection.Write(PlausibleQraReply(connection.Request()));
}

RawHttpPeer::Script Redirect(int status, const std::string& elsewhere) {
    // The values are captured by copy because the script runs after this function has returned.
    return [status, elsewhere](RawHttpConnection& connection) {
        const std::string& request = connection.Request();
        // The path lies between the first two spaces: "GET /a/b HTTP/1.1" gives "/a/b". It brings
        // its own slash, so elsewhere should not end in one.
        const std::size_t pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        connection.Write("HTTP/1.1 " + std::to_string(status) + " Elsewhere\r\nLocation: " + elsewhere + path +
                         "\r\nContent-Length: 0\r\n\r\n");
    };
}

std::string HeadOfJsonReply(const std::string& fields) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + fields + "\r\n";
}

void WriteWhileRead(RawHttpConnection& connection, const std::string& chunk) {
    // The writing happens in the condition, and a failed write ends the loop early.
    for (int written = 0; written < MostChunks && connection.Write(chunk); ++written) {
    }
}

void EndlessChunkedReply(RawHttpConnection& connection) {
    // The closing zero-length chunk is never sent, so the body never ends properly.
    connection.Write(HeadOfJsonReply("Transfer-Encoding: chunked\r\n"));
    WriteWhileRead(connection, "10000\r\n" + std::string(ChunkBytes, ' ') + "\r\n");
}

void EndlessReplyUnderItsLength(RawHttpConnection& connection) {
    // The declared length is far above the 2 GiB cap, so the body always stops short of it.
    connection.Write(HeadOfJsonReply("Content-Length: 10000000000000\r\n"));
    WriteWhileRead(connection, std::string(ChunkBytes, ' '));
}

}  // namespace Orlevant::Testing
