// ServerCalls: dispatch by call code, environments, connections and connection settings.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"

namespace Orlevant {
namespace {

// The connection options whose value is an integer; the others (trace file,
// translation library, current catalog) take an address, which never travels.
bool IsIntegerConnectOption(std::uint16_t option) {
    switch (option) {
    case SQL_ACCESS_MODE:
    case SQL_AUTOCOMMIT:
    case SQL_LOGIN_TIMEOUT:
    case SQL_OPT_TRACE:
    case SQL_TXN_ISOLATION:
    case SQL_ODBC_CURSORS:
    case SQL_PACKET_SIZE:
        return true;
    default:
        return false;
    }
}

}  // namespace

ServerCalls::ServerCalls(BackEndFactory factory) : factory_(std::move(factory)) {}

IVxOdbcBackEnd& ServerCalls::BackEnd() {
    std::call_once(made_, [this] { backEnd_ = factory_(); });
    return *backEnd_;
}

ReplyWriter ServerCalls::Answer(std::uint32_t code, BufferView& arguments) {
    switch (static_cast<VxOdbcCallCode>(code)) {
    case VxOdbcCallCode::FreeEnv:
    case VxOdbcCallCode::FreeConnect:
    case VxOdbcCallCode::AllocEnv:
    case VxOdbcCallCode::AllocConnect:
    case VxOdbcCallCode::ConnectW:
    case VxOdbcCallCode::Disconnect:
    case VxOdbcCallCode::AllocStmt:
    case VxOdbcCallCode::SetConnectOptionW:
    case VxOdbcCallCode::SetConnectAttrW:
    case VxOdbcCallCode::EndTran:
        return AnswerHandles(code, arguments);
    case VxOdbcCallCode::ErrorA:
    case VxOdbcCallCode::ErrorW:
    case VxOdbcCallCode::GetDiagRecA:
    case VxOdbcCallCode::GetDiagRecW:
    case VxOdbcCallCode::DataSourcesW:
        return AnswerDiagnostics(code, arguments);
    case VxOdbcCallCode::GetInfoA:
    case VxOdbcCallCode::GetInfoW:
    case VxOdbcCallCode::GetDiagFieldA:
    case VxOdbcCallCode::GetDiagFieldW:
    case VxOdbcCallCode::GetConnectAttrW:
        return AnswerValues(code, arguments);
    case VxOdbcCallCode::FreeStmt:
    case VxOdbcCallCode::BindCol:
    case VxOdbcCallCode::BindParameter:
    case VxOdbcCallCode::RowCount:
    case VxOdbcCallCode::NumResultCols:
    case VxOdbcCallCode::DescribeParam:
    case VxOdbcCallCode::ColAttributesW:
    case VxOdbcCallCode::DescribeColA:
    case VxOdbcCallCode::DescribeColW:
    case VxOdbcCallCode::SetStmtAttrW:
        return AnswerStatements(code, arguments);
    case VxOdbcCallCode::ColumnsA:
    case VxOdbcCallCode::ColumnsW:
    case VxOdbcCallCode::TablesW:
    case VxOdbcCallCode::PrepareW:
    case VxOdbcCallCode::MoreResults:
    case VxOdbcCallCode::Cancel:
        return AnswerCatalog(code, arguments);
    case VxOdbcCallCode::ExecDirectA:
    case VxOdbcCallCode::ExecDirectW:
        return AnswerExecution(code, arguments);
    case VxOdbcCallCode::FetchBatch:
        return AnswerFetch(arguments);
    }
    throw std::runtime_error("Unsupported call code: " + std::to_string(code));
}

ReplyWriter ServerCalls::AnswerHandles(std::uint32_t code, BufferView& arguments) {
    const auto call = static_cast<VxOdbcCallCode>(code);
    if (call == VxOdbcCallCode::AllocEnv) {
        ExpectRequestEnd(arguments);
        VxOdbcHandle environment = 0;
        const SQLRETURN result = BackEnd().SQLAllocEnv(&environment);
        const std::int32_t id =
            SQL_SUCCEEDED(result) ? handles_.Add(ServerHandleKind::Environment, environment, 0) : 0;
        return Reply(result, id);
    }
    if (call == VxOdbcCallCode::EndTran) {
        const auto handleType = arguments.Read<std::int16_t>();
        const auto id = arguments.Read<std::int32_t>();
        const auto completion = arguments.Read<std::int16_t>();
        ExpectRequestEnd(arguments);
        const auto kind = KindOfHandleType(handleType);
        const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        return Reply(BackEnd().SQLEndTran(handleType, found->handle, completion));
    }

    const auto id = arguments.Read<std::int32_t>();
    const ServerHandleKind kind = call == VxOdbcCallCode::FreeEnv || call == VxOdbcCallCode::AllocConnect
                                      ? ServerHandleKind::Environment
                                      : ServerHandleKind::Connection;
    switch (call) {
    case VxOdbcCallCode::FreeEnv:
    case VxOdbcCallCode::FreeConnect:
    case VxOdbcCallCode::Disconnect: {
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(kind, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        IVxOdbcBackEnd& backEnd = BackEnd();
        const SQLRETURN result = call == VxOdbcCallCode::FreeEnv       ? backEnd.SQLFreeEnv(found->handle)
                                 : call == VxOdbcCallCode::FreeConnect ? backEnd.SQLFreeConnect(found->handle)
                                                                       : backEnd.SQLDisconnect(found->handle);
        // The driver manager freed the connection's statements with it.
        if (SQL_SUCCEEDED(result)) {
            handles_.RemoveStatementsOf(id);
            if (call != VxOdbcCallCode::Disconnect) {
                handles_.Remove(id);
            }
        }
        return Reply(result);
    }
    case VxOdbcCallCode::AllocConnect:
    case VxOdbcCallCode::AllocStmt: {
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(kind, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE, std::int32_t{0});
        }
        VxOdbcHandle allocated = 0;
        const bool isConnection = call == VxOdbcCallCode::AllocConnect;
        const SQLRETURN result = isConnection ? BackEnd().SQLAllocConnect(found->handle, &allocated)
                                              : BackEnd().SQLAllocStmt(found->handle, &allocated);
        std::int32_t newId = 0;
        if (SQL_SUCCEEDED(result)) {
            newId = handles_.Add(isConnection ? ServerHandleKind::Connection : ServerHandleKind::Statement, allocated,
                                 id);
        }
        return Reply(result, newId);
    }
    case VxOdbcCallCode::ConnectW: {
        WideArgument dataSource(arguments.Read<std::vector<std::uint16_t>>());
        WideArgument user(arguments.Read<std::vector<std::uint16_t>>());
        WideArgument password(arguments.Read<std::vector<std::uint16_t>>());
        ExpectRequestEnd(arguments);
        const auto found = handles_.Find(kind, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        return Reply(
            BackEnd().SQLConnectW(found->handle, dataSource.Pointer(), user.Pointer(), password.Pointer()));
    }
    case VxOdbcCallCode::SetConnectOptionW: {
        const auto option = arguments.Read<std::uint16_t>();
        const std::int64_t value = SetterInteger(arguments.Read<OdbcValue>());
        ExpectRequestEnd(arguments);
        if (!IsIntegerConnectOption(option)) {
            throw std::runtime_error("Unsupported connection option: " + std::to_string(option));
        }
        const auto found = handles_.Find(kind, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        return Reply(BackEnd().SQLSetConnectOptionW(found->handle, option, static_cast<SQLULEN>(value)));
    }
    case VxOdbcCallCode::SetConnectAttrW: {
        const auto attribute = arguments.Read<std::int32_t>();
        const std::int64_t value = SetterInteger(arguments.Read<OdbcValue>());
        const auto stringLength = arguments.Read<std::int32_t>();
        ExpectRequestEnd(arguments);
        // Only integer attributes travel: a value is never an address here.
        if (attribute != SQL_ATTR_AUTOCOMMIT) {
            throw std::runtime_error("Unsupported connection attribute: " + std::to_string(attribute));
        }
        const auto found = handles_.Find(kind, id);
        if (!found) {
            return Reply(SQL_INVALID_HANDLE);
        }
        const auto integer = static_cast<std::intptr_t>(value);
        return Reply(BackEnd().SQLSetConnectAttrW(found->handle, attribute, reinterpret_cast<SQLPOINTER>(integer),
                                                  stringLength));
    }
    default:
        throw std::logic_error("Call code " + std::to_string(code) + " routed to the handle calls");
    }
}

}  // namespace Orlevant
