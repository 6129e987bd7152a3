// VxOdbcDispatcher: maps the program's ODBC handles to back ends and their handles.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

namespace Orlevant {

// The one process-wide object behind the call-level interface. Handle ids come
// from one counter shared by environments, connections and statements: never 0,
// never handed out twice. One mutex guards the tables; it is released before every
// back-end call, so a long call on one handle never blocks calls on others.
//
// Failures: an id missing from its table (or a handle type other than 1, 2, 3)
// throws InvalidHandleException; misuse throws std::logic_error or
// std::runtime_error, which the call-level interface hands to ReportFatalError.
// Back-end results are passed on unchanged.
class VxOdbcDispatcher {
public:
    class InvalidHandleException : public std::logic_error {
    public:
        InvalidHandleException(std::int16_t kind, std::uint64_t id);
        std::int16_t Kind() const noexcept { return kind_; }
        std::uint64_t Id() const noexcept { return id_; }

    private:
        std::int16_t kind_;
        std::uint64_t id_;
    };

    // "environment", "connection", "statement" for 1, 2, 3; the number otherwise.
    static std::string HandleKindName(std::int16_t kind);

    struct KeptConnectOption {
        std::uint16_t option = 0;
        std::uint64_t value = 0;
    };

    // A copy of what stands behind one id; backEnd is null while nothing does.
    struct BackEndHandle {
        IVxOdbcBackEnd* backEnd = nullptr;
        VxOdbcHandle handle = 0;
    };

    // One back-end environment shared by the connections of one environment id that
    // connected through the same back end. It is freed after the last of them
    // disconnects, never while one is still attached.
    struct BackEndEnvironment {
        IVxOdbcBackEnd* backEnd = nullptr;
        VxOdbcHandle handle = 0;
        std::size_t attachedConnections = 0;
    };

    struct EnvironmentRecord {
        std::vector<BackEndEnvironment> backEndEnvironments;
    };

    // A diagnostic record that the dispatcher posts for a call refused without the
    // driver, as a driver manager posts one: SQLError hands it out once,
    // SQLGetDiagRec reads it, and both read nothing else of the handle, until the
    // next call on the handle other than a diagnostics call.
    struct OwnRecord {
        enum class Phase { None, Posted, HandedOut } phase = Phase::None;
        std::string state;
        std::string message;
    };

    struct ConnectionRecord {
        IVxOdbcBackEnd* backEnd = nullptr;
        VxOdbcHandle backEndConnection = 0;
        VxOdbcHandle backEndEnvironment = 0;
        std::uint64_t environmentId = 0;
        std::vector<KeptConnectOption> optionsToReplay;
        // The "08003" that a call refused while no back end is attached posts.
        OwnRecord own;
    };

    struct StatementRecord {
        std::uint64_t connectionId = 0;
        std::uint64_t statementId = 0;
        IVxOdbcBackEnd* backEnd = nullptr;
        VxOdbcHandle backEndStatement = 0;
        // What a call that the back end refused itself posts.
        OwnRecord own;
    };

    using FatalErrorReporter = std::function<void(const std::wstring&)>;
    using TextPairs = std::vector<std::pair<std::wstring, std::wstring>>;

    // The standard back ends: the 32-bit bridge, then the in-process back end (which
    // loads the driver manager). Their construction failures leave this constructor.
    VxOdbcDispatcher();
    // Takes over the given back ends, searched in this order. An empty list or a
    // null entry fails the precondition (std::logic_error).
    explicit VxOdbcDispatcher(std::vector<std::unique_ptr<IVxOdbcBackEnd>> backEnds);
    VxOdbcDispatcher(const VxOdbcDispatcher&) = delete;
    VxOdbcDispatcher& operator=(const VxOdbcDispatcher&) = delete;
    ~VxOdbcDispatcher();

    // Built with the standard constructor at first use; a constructor failure reaches
    // the caller and the next call tries again.
    static VxOdbcDispatcher& Instance();
    // Tests only: puts a dispatcher of their making in the place of the process-wide
    // one (an empty pointer lets the next Instance() build the standard one) and
    // returns the one it replaces. No interface call may run meanwhile.
    static std::unique_ptr<VxOdbcDispatcher> ExchangeInstanceForTesting(std::unique_ptr<VxOdbcDispatcher> replacement);

    void SetFatalErrorReporter(FatalErrorReporter reporter);

    // SQL_ERROR for a null output, else SQL_SUCCESS.
    SQLRETURN AllocEnvironment(std::uint64_t* id);
    SQLRETURN AllocConnection(std::uint64_t environmentId, std::uint64_t* id);
    // Throws std::logic_error for an unattached connection.
    SQLRETURN AllocStatement(std::uint64_t connectionId, std::uint64_t* id);
    SQLRETURN FreeEnvironment(std::uint64_t id);
    SQLRETURN FreeConnection(std::uint64_t id);
    SQLRETURN FreeStatement(std::uint64_t id, std::uint16_t option);
    SQLRETURN FreeHandle(std::int16_t handleType, std::uint64_t id);

    // AttachBackEnd, then the back end's SQLConnectW. Throws std::runtime_error when no
    // back end has the architecture or it cannot allocate an environment.
    SQLRETURN Connect(std::uint64_t connectionId, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                      const SQLWCHAR* password, OdbcArchitecture architecture);
    SQLRETURN AttachBackEnd(std::uint64_t connectionId, OdbcArchitecture architecture);
    SQLRETURN Disconnect(std::uint64_t connectionId);
    // Forgets the connection's statements and its back end; hands back the back-end
    // environment when this connection was the last one attached to it.
    std::optional<BackEndHandle> DetachConnection(std::uint64_t connectionId);
    // Forwards to an attached connection, else keeps the option for the connect.
    SQLRETURN SetConnectOption(std::uint64_t connectionId, std::uint16_t option, std::uint64_t value);
    // SQL_ERROR, reading nothing and posting "08003", for an unattached connection.
    SQLRETURN GetConnectAttrW(std::uint64_t connectionId, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER bufferLength, SQLINTEGER* length);
    // Throws std::logic_error "unimplemented" for an unattached connection.
    SQLRETURN SetConnectAttrW(std::uint64_t connectionId, SQLINTEGER attribute, SQLPOINTER value,
                              SQLINTEGER stringLength);

    // Posts the record of a call refused without the driver on a connection or a
    // statement; an unknown handle is left alone.
    void PostOwnRecord(std::int16_t handleType, std::uint64_t id, std::string state, std::string message);

    // The handle's own record while it holds one. Else SQL_NO_DATA, touching no
    // output, for a handle without back end. Record -1 reads as SQLError does.
    SQLRETURN GetDiagRecordA(std::int16_t handleType, std::uint64_t id, std::int16_t record, SQLCHAR* state,
                             SQLINTEGER* nativeError, SQLCHAR* message, std::int16_t bufferLength,
                             SQLSMALLINT* textLength);
    SQLRETURN GetDiagRecordW(std::int16_t handleType, std::uint64_t id, std::int16_t record, SQLWCHAR* state,
                             SQLINTEGER* nativeError, SQLWCHAR* message, std::int16_t bufferLength,
                             SQLSMALLINT* textLength);
    SQLRETURN GetErrorA(std::int16_t handleType, std::uint64_t id, SQLCHAR* state, SQLINTEGER* nativeError,
                        SQLCHAR* message, std::int16_t bufferLength, SQLSMALLINT* textLength);
    SQLRETURN GetErrorW(std::int16_t handleType, std::uint64_t id, SQLWCHAR* state, SQLINTEGER* nativeError,
                        SQLWCHAR* message, std::int16_t bufferLength, SQLSMALLINT* textLength);
    // While the handle holds its own record, or without back end: SQL_DIAG_NUMBER
    // reads the count of the dispatcher's own records (0 or 1), anything else is
    // SQL_ERROR.
    SQLRETURN GetDiagFieldA(std::int16_t handleType, std::uint64_t id, std::int16_t record, std::int16_t diagnosticId,
                            SQLPOINTER value, std::int16_t bufferLength, SQLSMALLINT* length);
    SQLRETURN GetDiagFieldW(std::int16_t handleType, std::uint64_t id, std::int16_t record, std::int16_t diagnosticId,
                            SQLPOINTER value, std::int16_t bufferLength, SQLSMALLINT* length);

    // FALSE / SQL_NO_DATA when there is no in-process back end.
    BOOL ConfigDataSourceW(HWND parent, WORD request, LPCWSTR driver, LPCWSTR attributes);
    SQLRETURN InstallerErrorW(WORD errorIndex, DWORD* errorCode, LPWSTR message, WORD bufferLength,
                              WORD* messageLength);

    // Throws InvalidHandleException, or std::logic_error for an unattached connection.
    std::optional<std::uint64_t> GetMaxRowSize(std::uint64_t connectionId, std::uint16_t columnCount);
    // Throws std::logic_error when there is no in-process back end.
    OdbcArchitecture GetInProcessArchitecture();
    // (driver description, first driver attribute) pairs; empty when the back end
    // cannot allocate an environment. Throws std::runtime_error for an unknown
    // architecture.
    TextPairs ListDrivers(OdbcArchitecture architecture);
    // (data source name, driver description) pairs, as ListDrivers.
    TextPairs ListDataSources(OdbcArchitecture architecture);

    BackEndHandle LookupEnvironment(std::uint64_t id);
    BackEndHandle LookupConnection(std::uint64_t id);
    BackEndHandle LookupStatement(std::uint64_t id);
    // LookupStatement for a call on the statement other than a diagnostics call,
    // which drops the statement's own record.
    BackEndHandle LookupStatementForCall(std::uint64_t id);
    // LookupConnection for such a call on the connection.
    BackEndHandle LookupConnectionForCall(std::uint64_t id);
    BackEndHandle LookupHandle(std::int16_t handleType, std::uint64_t id);
    // Throws std::runtime_error "No such back end available with that architecture".
    IVxOdbcBackEnd& FindBackEnd(OdbcArchitecture architecture);
    IVxOdbcBackEnd* FindInProcessBackEnd();

    // Writes the report to the reporter and standard error, then aborts. The mutex
    // stays locked, so a reporter must not call the interface.
    [[noreturn]] void ReportFatalError(std::exception_ptr error);

private:
    std::uint64_t NextId();  // under the mutex only
    BackEndHandle LookupEnvironmentLocked(std::uint64_t id);
    BackEndHandle LookupConnectionLocked(std::uint64_t id);
    BackEndHandle LookupStatementLocked(std::uint64_t id);
    std::vector<StatementRecord>::iterator FindStatementLocked(std::uint64_t id);
    // Throws InvalidHandleException for an unknown id.
    StatementRecord& StatementLocked(std::uint64_t id);
    // Drops one reference on a shared back-end environment; under the mutex. The
    // environment is handed back for freeing when it was the last one.
    std::optional<BackEndHandle> ReleaseBackEndEnvironmentLocked(std::uint64_t environmentId, IVxOdbcBackEnd* backEnd,
                                                                 VxOdbcHandle handle);
    // After the back end's disconnect: detaches the connection and frees its back-end
    // connection, then the environment handed back. Results are ignored.
    void DetachAndFree(std::uint64_t connectionId, const BackEndHandle& connection);
    // Every call on the handle but the diagnostics calls starts with no record of
    // an earlier call. A handle without such records is left alone.
    void ForgetOwnRecord(std::int16_t handleType, std::uint64_t id);
    // The own record of a connection or statement; null for an unknown handle or
    // another kind. Under the mutex only.
    OwnRecord* FindOwnRecordLocked(std::int16_t handleType, std::uint64_t id);
    // Whether the handle holds its own record; if so, read gets what this record
    // number reads of it: the record, or nothing (SQL_NO_DATA). Record -1, the
    // SQLError form, hands it out.
    bool ReadsOwnRecord(std::int16_t handleType, std::uint64_t id, std::int16_t record, std::optional<OwnRecord>& read);
    // The dispatcher's own record that the handle holds, if any.
    std::optional<OwnRecord> HeldOwnRecord(std::int16_t handleType, std::uint64_t id);
    template <typename Fetch>
    TextPairs ListPairs(OdbcArchitecture architecture, Fetch fetch);

    std::vector<std::unique_ptr<IVxOdbcBackEnd>> backEnds_;
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, EnvironmentRecord> environments_;
    std::unordered_map<std::uint64_t, ConnectionRecord> connections_;
    std::vector<StatementRecord> statements_;
    FatalErrorReporter reporter_;
    std::mutex mutex_;
};

}  // namespace Orlevant
