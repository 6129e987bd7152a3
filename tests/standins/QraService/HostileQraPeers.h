// Raw-byte QRA peers that misbehave on the wire, and what a plausible service would answer.
#pragma once

#include "RawHttpPeer.h"

#include <string>

namespace Orlevant::Testing {

// A whole reply that every QRA request would take as the service's success: DDL
// "DROP TABLE hdb.not_the_object" for a DDL route, else an object that reads as
// version 6.6.6 and as a completed job whose one message is "Retrieved 42 records".
std::string PlausibleQraReply(const std::string& request);
void AnswerPlausibly(RawHttpConnection& connection);

// A script answering status, a Location of elsewhere (scheme, host and port) with the
// request's own path, and no body.
RawHttpPeer::Script Redirect(int status, const std::string& elsewhere);

// "HTTP/1.1 200 OK" and a JSON Content-Type, then fields (each ending in CR LF) and the blank line.
std::string HeadOfJsonReply(const std::string& fields);

// Writes chunk again and again, up to 2 GiB, while the client reads.
void WriteWhileRead(RawHttpConnection& connection, const std::string& chunk);
// A chunked body of 64 KiB chunks without end.
void EndlessChunkedReply(RawHttpConnection& connection);
// A body under a Content-Length of 10^13 that goes on as long as it is read.
void EndlessReplyUnderItsLength(RawHttpConnection& connection);

}  // namespace Orlevant::Testing
