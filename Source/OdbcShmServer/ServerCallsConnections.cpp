// ServerCalls: environments, connections, their statements and connection settings.
#include "OdbcShmServer/ServerCalls.h"

#include "ServerCallArguments.h"

#include <array>
#include <string>

namespace Orlevant {
namespace {

// The connection options whose value is an integer; the others (trace file,
// translation library, current catalog) take an address, which never travels.
bool IsIntegerConnectOption(std::uint16_t option) {
    // AnswerSetConnectOptionW throws for an option not listed here. Add one only if drivers read
    // its value as a number: SQL_OPT_TRACE, a switch, is listed, while the trace file's name is
    // not.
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

// Gives an empty name when the driver manager refuses the question. A name reported as cut
// (SQL_SUCCESS_WITH_INFO) counts as success and is returned as far as it goes.
std::string ServerCalls::DriverName(VxOdbcHandle connection) {
    std::array<SQLCHAR, 256> name{};
    SQLSMALLINT length = 0;
    // The driver is told 255 of the 256 zeroed bytes, so a NUL remains at the end even if it fills
    // all it was given. The string is built up to the first NUL, not from length.
    if (!SQL_SUCCEEDED(BackEnd().SQLGetInfoA(connection, SQL_DRIVER_NAME, name.data(),
                                             static_cast<SQLSMALLINT>(name.size() - 1), &length))) {
        return {};
    }
    return reinterpret_cast<const char*>(name.data());
}

ReplyWriter ServerCalls::AnswerAllocEnv(BufferView& arguments) {
    // An environment has no parent, so the request carries no field at all.
    ExpectRequestEnd(arguments);
    VxOdbcHandle environment = 0;
    const SQLRETURN result = BackEnd().SQLAllocEnv(&environment);
    // Id 0 stands for no handle, both as the parent here and as the answer when the allocation
    // fails.
    const std::int32_t id =
        SQL_SUCCEEDED(result) ? handles_.Add(ServerHandleKind::Environment, environment, 0) : 0;
    return Reply(result, id);
}

ReplyWriter ServerCalls::AnswerFreeEnv(BufferView& arguments) {
    return AnswerRelease(arguments, ServerHandleKind::Environment, &IVxOdbcBackEnd::SQLFreeEnv, true);
}

ReplyWriter ServerCalls::AnswerFreeConnect(BufferView& arguments) {
    return AnswerRelease(arguments, ServerHandleKind::Connection, &IVxOdbcBackEnd::SQLFreeConnect, true);
}

ReplyWriter ServerCalls::AnswerDisconnect(BufferView& arguments) {
    // The connection keeps its id, so it can be connected again or freed later; only its
    // statements leave the table.
    return AnswerRelease(arguments, ServerHandleKind::Connection, &IVxOdbcBackEnd::SQLDisconnect, false);
}

ReplyWriter ServerCalls::AnswerRelease(BufferView& arguments, ServerHandleKind kind, HandleCall release,
                                       bool freesHandle) {
    const auto id = ReadSoleHandle(arguments);
    const auto found = handles_.Find(kind, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    // The driver manager frees a connection's statements with it: no call may be
    // using one of them meanwhile, a cancel neither.
    std::vector<ServerHandles::Found> statements;
    // Declared after statements and so destroyed before it: each mutex is unlocked while the entry
    // it was reached through still exists, even though the table has dropped the statement by
    // then.
    std::vector<std::unique_lock<std::mutex>> cancelling;
    if (kind == ServerHandleKind::Connection) {
        statements = handles_.FindStatementsOf(id);
        // The cancelling locks are taken after FindStatementsOf has returned, and are held until
        // the reply is made, across both the driver call and the setting of freed.
        for (const ServerHandles::Found& statement : statements) {
            cancelling.emplace_back(statement.statement->cancelling);
        }
    }
    const SQLRETURN result = (BackEnd().*release)(found->handle);
    // A refused release changes nothing here: a disconnect that the driver rejects because a
    // transaction is open leaves the connection and its statements usable under their ids.
    if (SQL_SUCCEEDED(result)) {
        for (const ServerHandles::Found& statement : statements) {
            // AnswerCancel may have found the statement earlier and now be waiting for its
            // cancelling lock. It checks this mark once it has the lock and answers
            // SQL_INVALID_HANDLE, instead of passing a handle to the driver that went with the
            // connection.
            statement.statement->freed = true;
        }
        handles_.RemoveStatementsOf(id);
        if (freesHandle) {
            handles_.Remove(id);
        }
    }
    return Reply(result);
}

ReplyWriter ServerCalls::AnswerAllocConnect(BufferView& arguments) {
    return AnswerAllocate(arguments, ServerHandleKind::Environment, ServerHandleKind::Connection,
                          &IVxOdbcBackEnd::SQLAllocConnect);
}

ReplyWriter ServerCalls::AnswerAllocStmt(BufferView& arguments) {
    return AnswerAllocate(arguments, ServerHandleKind::Connection, ServerHandleKind::Statement,
                          &IVxOdbcBackEnd::SQLAllocStmt);
}

// Serves connections under an environment and statements under a connection. The new handle is
// entered with its parent's id, by which AnswerRelease later finds a connection's statements.
ReplyWriter ServerCalls::AnswerAllocate(BufferView& arguments, ServerHandleKind parentKind, ServerHandleKind kind,
                                        AllocateCall allocate) {
    const auto id = ReadSoleHandle(arguments);
    const auto found = handles_.Find(parentKind, id);
    if (!found) {
        // The id field is sent here too, so the reply has the same shape whether or not the parent
        // was found.
        return Reply(SQL_INVALID_HANDLE, std::int32_t{0});
    }
    // Asked first: the allocation's own diagnostics stay the connection's.
    const KnownDriver driver =
        kind == ServerHandleKind::Statement ? KnownDriverOf(DriverName(found->handle)) : KnownDriver::Unknown;
    VxOdbcHandle allocated = 0;
    const SQLRETURN result = (BackEnd().*allocate)(found->handle, &allocated);
    const std::int32_t newId = SQL_SUCCEEDED(result) ? handles_.Add(kind, allocated, id) : 0;
    if (newId != 0 && kind == ServerHandleKind::Statement) {
        // Nobody else knows the new id yet.
        ServerStatement& statement = *handles_.Find(kind, newId)->statement;
        // The driver decides which C types may be fetched column-wise: for SQLite the common ones,
        // for PostgreSQL also SQL_C_FLOAT, SQL_C_GUID and SQL_C_NUMERIC, for an unknown driver
        // none.
        statement.rowArray.UseLayouts(RowsetLayouts(driver));
        statement.driver = driver;
        statement.defaultTypes = DefaultCTypes(driver);
    }
    return Reply(result, newId);
}

ReplyWriter ServerCalls::AnswerConnectW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    WideArgument dataSource(arguments.Read<std::vector<std::uint16_t>>());
    WideArgument user(arguments.Read<std::vector<std::uint16_t>>());
    WideArgument password(arguments.Read<std::vector<std::uint16_t>>());
    ExpectRequestEnd(arguments);
    const auto found = handles_.Find(ServerHandleKind::Connection, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    // No lengths are passed, so the driver relies on the NUL that WideArgument ensures. A text
    // sent without units arrives as a null pointer, while one holding just a NUL arrives as an
    // empty text.
    return Reply(BackEnd().SQLConnectW(found->handle, dataSource.Pointer(), user.Pointer(), password.Pointer()));
}

ReplyWriter ServerCalls::AnswerSetConnectOptionW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto option = arguments.Read<std::uint16_t>();
    const std::int64_t value = SetterInteger(arguments.Read<OdbcValue>());
    ExpectRequestEnd(arguments);
    // Checked before the handle is looked up, so an unsupported option throws even when the id is
    // unknown.
    if (!IsIntegerConnectOption(option)) {
        throw std::runtime_error("Unsupported connection option: " + std::to_string(option));
    }
    const auto found = handles_.Find(ServerHandleKind::Connection, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    // The conversion to the unsigned SQLULEN wraps: -1 becomes its largest value.
    return Reply(BackEnd().SQLSetConnectOptionW(found->handle, option, static_cast<SQLULEN>(value)));
}

ReplyWriter ServerCalls::AnswerSetConnectAttrW(BufferView& arguments) {
    const auto id = arguments.Read<std::int32_t>();
    const auto attribute = arguments.Read<std::int32_t>();
    const std::int64_t value = SetterInteger(arguments.Read<OdbcValue>());
    const auto stringLength = arguments.Read<std::int32_t>();
    ExpectRequestEnd(arguments);
    // Only integer attributes travel: a value is never an address here.
    if (attribute != SQL_ATTR_AUTOCOMMIT) {
        throw std::runtime_error("Unsupported connection attribute: " + std::to_string(attribute));
    }
    const auto found = handles_.Find(ServerHandleKind::Connection, id);
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    // Goes through an integer as wide as a pointer, since the attribute call takes its number in a
    // pointer argument. SQL_AUTOCOMMIT_OFF, which is 0, thus becomes a null pointer, and
    // SQL_AUTOCOMMIT_ON the pointer value 1.
    const auto integer = static_cast<std::intptr_t>(value);
    return Reply(BackEnd().SQLSetConnectAttrW(found->handle, attribute, reinterpret_cast<SQLPOINTER>(integer),
                                              stringLength));
}

ReplyWriter ServerCalls::AnswerEndTran(BufferView& arguments) {
    const auto handleType = arguments.Read<std::int16_t>();
    const auto id = arguments.Read<std::int32_t>();
    const auto completion = arguments.Read<std::int16_t>();
    ExpectRequestEnd(arguments);
    const auto kind = KindOfHandleType(handleType);
    // A handle type without a kind skips the lookup and gets the same SQL_INVALID_HANDLE as an
    // unknown id, not an exception. A statement type does pass this point, and the back end judges
    // whether it can end a transaction.
    const auto found = kind ? handles_.Find(*kind, id) : std::nullopt;
    if (!found) {
        return Reply(SQL_INVALID_HANDLE);
    }
    return Reply(BackEnd().SQLEndTran(handleType, found->handle, completion));
}

}  // namespace Orlevant
