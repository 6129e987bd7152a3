// ServerCalls: answers every call code of a per-thread channel by calling the driver manager.
#pragma once

#include "OdbcShmServer/ServerHandles.h"
#include "OdbcShmServer/ServerRequests.h"

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Orlevant {

// Shared by every server thread of the process. Each call is decoded whole and
// checked (every length against the bytes left, every handle against the
// table, allocations from client lengths capped) before the driver is called;
// its reply carries every field whatever the return code, and texts that fit
// the buffer length of the request with their terminator inside it.
class ServerCalls {
public:
    using BackEndFactory = std::function<std::unique_ptr<IVxOdbcBackEnd>()>;

    // The back end is made at the first call, so that a driver manager that
    // cannot be loaded is reported to the client with that call.
    explicit ServerCalls(BackEndFactory factory);

    // The CallHandler of a per-thread channel. Throws, for AnswerRequest to
    // refuse the request with the reason, when the request is malformed, its code
    // unknown (11 included), the back end cannot be made, or a fetched row does
    // not fit into an empty reply.
    ReplyWriter Answer(std::uint32_t code, BufferView& arguments);

private:
    IVxOdbcBackEnd& BackEnd();

    ReplyWriter AnswerHandles(std::uint32_t code, BufferView& arguments);
    ReplyWriter AnswerDiagnostics(std::uint32_t code, BufferView& arguments);
    ReplyWriter AnswerValues(std::uint32_t code, BufferView& arguments);
    ReplyWriter AnswerStatements(std::uint32_t code, BufferView& arguments);
    ReplyWriter AnswerCatalog(std::uint32_t code, BufferView& arguments);
    ReplyWriter AnswerExecution(std::uint32_t code, BufferView& arguments);
    ReplyWriter AnswerFetch(BufferView& arguments);
    // Binds the parameter's server buffer to the driver's statement.
    SQLRETURN BindServerParameter(VxOdbcHandle statement, std::uint16_t number, ServerParameter& parameter);

    BackEndFactory factory_;
    std::once_flag made_;
    std::unique_ptr<IVxOdbcBackEnd> backEnd_;
    ServerHandles handles_;
};

}  // namespace Orlevant
