// ServerCalls: the back end made at the first call, and the handler of each call code.
#include "OdbcShmServer/ServerCalls.h"

#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"

#include <stdexcept>
#include <string>

namespace Orlevant {

// Turns a call code and its argument bytes into a reply: Answer picks the handler, which typically
// reads its fields, looks up its handle in handles_ and calls the driver through BackEnd(). The
// handlers share one back end and one handle table. The back end is made by the factory when
// BackEnd() is first called, not at construction. The callback given to the table cancels a
// statement the same way, so building the table needs no driver either.
ServerCalls::ServerCalls(BackEndFactory factory)
    : factory_(std::move(factory)), handles_([this](VxOdbcHandle statement) { BackEnd().SQLCancel(statement); }) {}

// Threads that arrive together at the first call wait in call_once until one of them has set
// backEnd_, so the pointer is read afterwards without a lock. If the factory throws, the exception
// reaches that caller and the flag stays unset, so the next call tries the factory again. The
// factory must return an object, as the pointer is dereferenced here.
IVxOdbcBackEnd& ServerCalls::BackEnd() {
    std::call_once(made_, [this] { backEnd_ = factory_(); });
    return *backEnd_;
}

// The table of handlers: each call code has its own.
ReplyWriter ServerCalls::Answer(std::uint32_t code, BufferView& arguments) {
    // The code comes from the request as a plain number. One that matches no case leaves the
    // switch and reaches the throw below; without a default, a compiler can warn of an enumerator
    // that has no handler.
    switch (static_cast<VxOdbcCallCode>(code)) {
    case VxOdbcCallCode::ErrorA: return AnswerErrorA(arguments);
    case VxOdbcCallCode::ErrorW: return AnswerErrorW(arguments);
    case VxOdbcCallCode::GetInfoA: return AnswerGetInfoA(arguments);
    case VxOdbcCallCode::GetInfoW: return AnswerGetInfoW(arguments);
    case VxOdbcCallCode::FreeEnv: return AnswerFreeEnv(arguments);
    case VxOdbcCallCode::FreeConnect: return AnswerFreeConnect(arguments);
    case VxOdbcCallCode::AllocEnv: return AnswerAllocEnv(arguments);
    case VxOdbcCallCode::AllocConnect: return AnswerAllocConnect(arguments);
    case VxOdbcCallCode::ConnectW: return AnswerConnectW(arguments);
    case VxOdbcCallCode::Disconnect: return AnswerDisconnect(arguments);
    case VxOdbcCallCode::FreeStmt: return AnswerFreeStmt(arguments);
    case VxOdbcCallCode::DataSourcesW: return AnswerDataSourcesW(arguments);
    case VxOdbcCallCode::AllocStmt: return AnswerAllocStmt(arguments);
    case VxOdbcCallCode::BindCol: return AnswerBindCol(arguments);
    case VxOdbcCallCode::RowCount: return AnswerRowCount(arguments);
    case VxOdbcCallCode::MoreResults: return AnswerMoreResults(arguments);
    // The narrow and the wide code share one template, AnswerNameSearch, which differs only in the
    // unit type and the back end method it is given.
    case VxOdbcCallCode::ColumnsA: return AnswerColumnsA(arguments);
    case VxOdbcCallCode::ColumnsW: return AnswerColumnsW(arguments);
    case VxOdbcCallCode::Cancel: return AnswerCancel(arguments);
    case VxOdbcCallCode::NumResultCols: return AnswerNumResultCols(arguments);
    case VxOdbcCallCode::DescribeParam: return AnswerDescribeParam(arguments);
    case VxOdbcCallCode::PrepareW: return AnswerPrepareW(arguments);
    case VxOdbcCallCode::ColAttributesW: return AnswerColAttributesW(arguments);
    case VxOdbcCallCode::DescribeColA: return AnswerDescribeColA(arguments);
    case VxOdbcCallCode::DescribeColW: return AnswerDescribeColW(arguments);
    case VxOdbcCallCode::TablesW: return AnswerTablesW(arguments);
    case VxOdbcCallCode::GetDiagRecA: return AnswerGetDiagRecA(arguments);
    case VxOdbcCallCode::GetDiagRecW: return AnswerGetDiagRecW(arguments);
    case VxOdbcCallCode::GetDiagFieldA: return AnswerGetDiagFieldA(arguments);
    case VxOdbcCallCode::GetDiagFieldW: return AnswerGetDiagFieldW(arguments);
    case VxOdbcCallCode::SetConnectOptionW: return AnswerSetConnectOptionW(arguments);
    case VxOdbcCallCode::SetStmtAttrW: return AnswerSetStmtAttrW(arguments);
    case VxOdbcCallCode::ExecDirectA: return AnswerExecDirectA(arguments);
    case VxOdbcCallCode::ExecDirectW: return AnswerExecDirectW(arguments);
    case VxOdbcCallCode::BindParameter: return AnswerBindParameter(arguments);
    case VxOdbcCallCode::EndTran: return AnswerEndTran(arguments);
    case VxOdbcCallCode::GetConnectAttrW: return AnswerGetConnectAttrW(arguments);
    case VxOdbcCallCode::SetConnectAttrW: return AnswerSetConnectAttrW(arguments);
    case VxOdbcCallCode::FetchBatch: return AnswerFetchBatch(arguments);
    // Pieces must arrive before the execute or prepare they belong to, and on the same channel:
    // TakeStatementText looks them up by the calling channel.
    case VxOdbcCallCode::StatementTextPiece: return AnswerStatementTextPiece(arguments);
    case VxOdbcCallCode::FetchRowPiece: return AnswerFetchRowPiece(arguments);
    case VxOdbcCallCode::ParameterValuePiece: return AnswerParameterValuePiece(arguments);
    case VxOdbcCallCode::ExecutionReplyPiece: return AnswerExecutionReplyPiece(arguments);
    }
    // Nothing has been read from the arguments and no handle touched by now.
    throw std::runtime_error("Unsupported call code: " + std::to_string(code));
}

}  // namespace Orlevant
