// ServerCalls: answers every call code of a per-thread channel by calling the driver manager.
#pragma once

#include "OdbcShmServer/ServerHandles.h"
#include "OdbcShmServer/ServerRequests.h"

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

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
    // unknown (11 included), or the back end cannot be made.
    ReplyWriter Answer(std::uint32_t code, BufferView& arguments);

private:
    IVxOdbcBackEnd& BackEnd();

    // One handler per call code: each reads its request whole and returns its
    // reply; each throws, for Answer's caller, what Answer throws.
    ReplyWriter AnswerAllocEnv(BufferView& arguments);
    ReplyWriter AnswerFreeEnv(BufferView& arguments);
    ReplyWriter AnswerAllocConnect(BufferView& arguments);
    ReplyWriter AnswerFreeConnect(BufferView& arguments);
    ReplyWriter AnswerConnectW(BufferView& arguments);
    ReplyWriter AnswerDisconnect(BufferView& arguments);
    ReplyWriter AnswerAllocStmt(BufferView& arguments);
    ReplyWriter AnswerSetConnectOptionW(BufferView& arguments);
    ReplyWriter AnswerSetConnectAttrW(BufferView& arguments);
    ReplyWriter AnswerEndTran(BufferView& arguments);

    ReplyWriter AnswerErrorA(BufferView& arguments);
    ReplyWriter AnswerErrorW(BufferView& arguments);
    ReplyWriter AnswerGetDiagRecA(BufferView& arguments);
    ReplyWriter AnswerGetDiagRecW(BufferView& arguments);
    ReplyWriter AnswerDataSourcesW(BufferView& arguments);

    ReplyWriter AnswerGetInfoA(BufferView& arguments);
    ReplyWriter AnswerGetInfoW(BufferView& arguments);
    ReplyWriter AnswerGetDiagFieldA(BufferView& arguments);
    ReplyWriter AnswerGetDiagFieldW(BufferView& arguments);
    ReplyWriter AnswerGetConnectAttrW(BufferView& arguments);

    ReplyWriter AnswerFreeStmt(BufferView& arguments);
    ReplyWriter AnswerBindCol(BufferView& arguments);
    ReplyWriter AnswerBindParameter(BufferView& arguments);
    ReplyWriter AnswerRowCount(BufferView& arguments);
    ReplyWriter AnswerNumResultCols(BufferView& arguments);
    ReplyWriter AnswerDescribeParam(BufferView& arguments);
    ReplyWriter AnswerColAttributesW(BufferView& arguments);
    ReplyWriter AnswerDescribeColA(BufferView& arguments);
    ReplyWriter AnswerDescribeColW(BufferView& arguments);
    ReplyWriter AnswerSetStmtAttrW(BufferView& arguments);

    ReplyWriter AnswerColumnsA(BufferView& arguments);
    ReplyWriter AnswerColumnsW(BufferView& arguments);
    ReplyWriter AnswerTablesW(BufferView& arguments);
    ReplyWriter AnswerPrepareW(BufferView& arguments);
    ReplyWriter AnswerMoreResults(BufferView& arguments);
    ReplyWriter AnswerCancel(BufferView& arguments);

    ReplyWriter AnswerExecDirectA(BufferView& arguments);
    ReplyWriter AnswerExecDirectW(BufferView& arguments);
    ReplyWriter AnswerFetchBatch(BufferView& arguments);
    ReplyWriter AnswerFetchRowPiece(BufferView& arguments);
    ReplyWriter AnswerParameterValuePiece(BufferView& arguments);
    ReplyWriter AnswerExecutionReplyPiece(BufferView& arguments);
    ReplyWriter AnswerStatementTextPiece(BufferView& arguments);

    // What calls of the same shape share; each finds its handles in the table.
    using HandleCall = SQLRETURN (IVxOdbcBackEnd::*)(VxOdbcHandle);
    using AllocateCall = SQLRETURN (IVxOdbcBackEnd::*)(VxOdbcHandle, VxOdbcHandle*);
    template <class Unit>
    using NameSearchCall = SQLRETURN (IVxOdbcBackEnd::*)(VxOdbcHandle, Unit*, SQLSMALLINT, Unit*, SQLSMALLINT,
                                                         Unit*, SQLSMALLINT, Unit*, SQLSMALLINT);
    // Frees or disconnects a handle of that kind; a freed one leaves the table.
    ReplyWriter AnswerRelease(BufferView& arguments, ServerHandleKind kind, HandleCall release, bool freesHandle);
    ReplyWriter AnswerAllocate(BufferView& arguments, ServerHandleKind parentKind, ServerHandleKind kind,
                               AllocateCall allocate);
    // The connection's driver as SQL_DRIVER_NAME names it; empty when the driver does not answer.
    std::string DriverName(VxOdbcHandle connection);
    template <class Unit>
    ReplyWriter AnswerError(BufferView& arguments);
    template <class Unit>
    ReplyWriter AnswerGetDiagRec(BufferView& arguments);
    template <class Unit>
    ReplyWriter AnswerGetInfo(BufferView& arguments);
    template <class Unit>
    ReplyWriter AnswerGetDiagField(BufferView& arguments);
    template <class Unit>
    ReplyWriter AnswerDescribeCol(BufferView& arguments);
    template <class Unit>
    ReplyWriter AnswerNameSearch(BufferView& arguments, NameSearchCall<Unit> search);
    // Calls the driver on a statement whose result the call replaces.
    template <class Call>
    ReplyWriter AnswerNewResult(std::int32_t id, Call&& call);
    template <class Unit>
    ReplyWriter AnswerExecDirect(BufferView& arguments);
    // Binds the parameter's server buffer to the driver's statement.
    SQLRETURN BindServerParameter(VxOdbcHandle statement, std::uint16_t number, ServerParameter& parameter);

    BackEndFactory factory_;
    std::once_flag made_;
    std::unique_ptr<IVxOdbcBackEnd> backEnd_;
    ServerHandles handles_;
};

}  // namespace Orlevant
