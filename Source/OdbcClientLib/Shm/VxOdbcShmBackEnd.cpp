// VxOdbcShmBackEnd: construction, environments, connections, information, attributes and local answers.
#include "VxOdbcShmBackEndImpl.h"

#include "OdbcBridgeCommonLib/WireFrame.h"
#include "OdbcDriverManager/DiagnosticFields.h"
#include "OdbcDriverManager/OdbcText.h"
#include "ShmTextCopy.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Orlevant {

VxOdbcShmBackEnd::VxOdbcShmBackEnd(OdbcArchitecture architecture, std::unique_ptr<IShmServerFactory> factory) {
    if (factory == nullptr) {
        factory = std::make_unique<ProcessFactory>();
    }
    impl_ = std::make_unique<Impl>(architecture, std::move(factory));
}

VxOdbcShmBackEnd::~VxOdbcShmBackEnd() {
    // Calls in flight end with the closing error and leave before the client
    // state goes; later calls get that error before they touch the state.
    impl_->server.Close();
    impl_->statements.clear();
}

bool VxOdbcShmBackEnd::ServerExists() const { return impl_->server.ServerExists(); }

OdbcArchitecture VxOdbcShmBackEnd::GetArchitecture() const { return impl_->server.Architecture(); }

std::optional<std::uint64_t> VxOdbcShmBackEnd::GetMaxRowSize(SQLUSMALLINT columnCount) const {
    // The reply's frame, one item header per column, the row's return code and
    // item count.
    return std::uint64_t{impl_->server.ChannelSize()} - ReplyHeaderSize - ValuesBlockItemHeaderSize * std::uint64_t{columnCount} -
           (ReturnCodeSize + ValuesBlockCountSize);
}

// What an ended server held is gone with it: freeing it, or disconnecting,
// succeeds without a word to the running server.
SQLRETURN VxOdbcShmBackEnd::SQLFreeEnv(VxOdbcHandle environment) {
    if (impl_->FromEndedServer(environment)) {
        return impl_->ForgetEndedEnvironment(environment);
    }
    return impl_->CallForReturnCode(VxOdbcCallCode::FreeEnv, impl_->ServerHandle(environment));
}

SQLRETURN VxOdbcShmBackEnd::SQLFreeConnect(VxOdbcHandle connection) {
    if (impl_->FromEndedServer(connection)) {
        return SQL_SUCCESS;
    }
    return impl_->CallForReturnCode(VxOdbcCallCode::FreeConnect, impl_->ServerHandle(connection));
}

SQLRETURN VxOdbcShmBackEnd::SQLAllocEnv(VxOdbcHandle* environment) {
    const std::uint64_t start = impl_->server.Generation();
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::AllocEnv));
    const auto result = reply.Read<std::int16_t>();
    *environment = Impl::ClientHandle(reply.Read<std::int32_t>(), start);
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLAllocConnect(VxOdbcHandle environment, VxOdbcHandle* connection) {
    const VxOdbcHandle live = impl_->LiveEnvironment(environment);
    const std::uint64_t start = impl_->server.Generation();
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::AllocConnect, impl_->ServerHandle(live)));
    const auto result = reply.Read<std::int16_t>();
    *connection = Impl::ClientHandle(reply.Read<std::int32_t>(), start);
    return result;
}

SQLRETURN VxOdbcShmBackEnd::SQLConnectW(VxOdbcHandle connection, const SQLWCHAR* dataSource, const SQLWCHAR* user,
                                        const SQLWCHAR* password) {
    return impl_->CallForReturnCode(VxOdbcCallCode::ConnectW, impl_->ServerHandle(connection),
                                   ToWideArgument(dataSource, SQL_NTS), ToWideArgument(user, SQL_NTS),
                                   ToWideArgument(password, SQL_NTS));
}

SQLRETURN VxOdbcShmBackEnd::SQLDisconnect(VxOdbcHandle connection) {
    if (impl_->FromEndedServer(connection)) {
        return SQL_SUCCESS;
    }
    const std::int32_t server = impl_->ServerHandle(connection);
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::Disconnect, server));
    const auto result = reply.Read<std::int16_t>();
    if (SQL_SUCCEEDED(result)) {
        impl_->DropConnectionStatements(server);
    }
    return result;
}

namespace {

// The information, attribute and field values: copied into the caller's buffer
// as the server typed them, only when the call succeeded (a driver writes none
// otherwise, and the server's answer to a handle it does not know holds none).
// The server gives the driver no room for a text of a negative buffer length.
template <class WireLength, class Length>
SQLRETURN CopyValueReply(ReplyPayload& reply, SQLPOINTER value, std::int64_t bufferLength, Length* length) {
    const auto result = reply.Read<std::int16_t>();
    const auto received = reply.Read<OdbcValue>();
    const auto receivedLength = reply.Read<WireLength>();
    if (!SQL_SUCCEEDED(result)) {
        return result;
    }
    SetVariantOutParam(value, bufferLength, received);
    StoreIfWanted(length, receivedLength);
    return result;
}

// Information values are copied out only when the call succeeded.
SQLRETURN InformationValue(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, VxOdbcHandle connection,
                           SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    ExpectBufferLength(bufferLength);
    ReplyPayload reply(impl.Call(code, impl.ServerHandle(connection), std::uint16_t{infoType},
                                 std::int16_t{CutLength(value, bufferLength)}));
    return CopyValueReply<std::int16_t>(reply, value, bufferLength, length);
}

// A field answer that a fetched row's records carry for the field asked: the
// header's in the first record, a record's in its own, among the answers it
// gives for itself or those it shares; none for a field they do not answer.
const DiagnosticFieldAnswer* KeptFieldAnswer(const RowDiagnostics& records, SQLSMALLINT record,
                                             SQLSMALLINT diagnosticId, bool wide) {
    if (records.empty() || record < 0 || static_cast<std::size_t>(record) > records.size()) {
        return nullptr;
    }
    const RowDiagnostic& holder = records[record == 0 ? 0 : static_cast<std::size_t>(record) - 1];
    const auto answers = [&](const std::vector<DiagnosticFieldAnswer>& kept) -> const DiagnosticFieldAnswer* {
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const DiagnosticFieldAnswer& answer) {
            return answer.record == record && answer.field == diagnosticId && (answer.wide != 0) == wide;
        });
        return found == kept.end() ? nullptr : &*found;
    };
    if (const DiagnosticFieldAnswer* own = answers(holder.own)) {
        return own;
    }
    return holder.fields != nullptr ? answers(*holder.fields) : nullptr;
}

// A kept answer written for the caller's buffer as the server writes the
// driver's: a number as the driver wrote it, a text cut for the buffer by
// ODBC's rule (cut when its whole length leaves no room for the terminator).
// A text asked with a negative length is the driver manager's to judge: none.
std::optional<SQLRETURN> WriteKeptAnswer(const DiagnosticFieldAnswer& kept, SQLPOINTER value,
                                         SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    const auto kind = static_cast<OdbcValueKind>(kept.value.kind);
    const bool text = kind == OdbcValueKind::NarrowText || kind == OdbcValueKind::WideText;
    if (text && bufferLength < 0) {
        return std::nullopt;
    }
    if (!SQL_SUCCEEDED(kept.result)) {
        return kept.result;
    }
    SQLRETURN result = kept.result;
    OdbcValue written = kept.value;
    if (text) {
        const std::int64_t unit = kind == OdbcValueKind::WideText ? sizeof(SQLWCHAR) : 1;
        const std::int64_t units = bufferLength / unit;
        bool cut = false;
        if (kind == OdbcValueKind::WideText) {
            std::tie(written.wideText, cut) = CutForCaller(kept.value.wideText, units);
        } else {
            std::tie(written.narrowText, cut) = CutForCaller(kept.value.narrowText, units);
        }
        if (result == SQL_SUCCESS && (cut || kept.length / unit >= units)) {
            result = SQL_SUCCESS_WITH_INFO;
        }
    }
    SetVariantOutParam(value, bufferLength, written);
    StoreIfWanted(length, kept.length);
    return result;
}

SQLRETURN DiagnosticFieldValue(VxOdbcShmBackEnd::Impl& impl, VxOdbcCallCode code, SQLSMALLINT handleType,
                               VxOdbcHandle handle, SQLSMALLINT record, SQLSMALLINT diagnosticId, SQLPOINTER value,
                               SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    // The records of a row handed out by the statement's last call stand for
    // the driver's: their count, no field of a record beyond them, and every
    // field they carry the answer of; the driver has fetched further since.
    // An ended server's handle has no records but those the dispatcher posted.
    if (impl.FromEndedServer(handle)) {
        return SQL_NO_DATA;
    }
    if (handleType == SQL_HANDLE_STMT) {
        std::int16_t headerReturnCode = SQL_SUCCESS;
        if (const SharedRowDiagnostics records = impl.FetchRecords(impl.ServerHandle(handle), &headerReturnCode)) {
            // The header of a row without records tells the return code of the
            // last call that posted some, as the server saw it before it fetched further.
            if (record == 0 && diagnosticId == SQL_DIAG_RETURNCODE && records->empty()) {
                std::vector<std::uint8_t> bytes(sizeof headerReturnCode);
                std::memcpy(bytes.data(), &headerReturnCode, bytes.size());
                const DiagnosticFieldAnswer told{0, SQL_DIAG_RETURNCODE, 0, SQL_SUCCESS,
                                                 OdbcValue{ToWire(OdbcValueKind::Bytes), 0, std::move(bytes), {}}, 0};
                return *WriteKeptAnswer(told, value, bufferLength, length);
            }
            if (record == 0 && diagnosticId == SQL_DIAG_NUMBER) {
                SetVariantOutParam(value, bufferLength,
                                   OdbcValue{ToWire(OdbcValueKind::Int32), static_cast<std::int64_t>(records->size()),
                                             {}, {}});
                return SQL_SUCCESS;
            }
            if (record > 0 && static_cast<std::size_t>(record) > records->size()) {
                return SQL_NO_DATA;
            }
            if (record > 0 && diagnosticId == SQL_DIAG_NATIVE) {
                SetVariantOutParam(value, bufferLength,
                                   OdbcValue{ToWire(OdbcValueKind::Int32),
                                             (*records)[static_cast<std::size_t>(record) - 1].nativeError, {}, {}});
                return SQL_SUCCESS;
            }
            if (const DiagnosticFieldAnswer* kept =
                    KeptFieldAnswer(*records, record, diagnosticId, code == VxOdbcCallCode::GetDiagFieldW)) {
                if (const std::optional<SQLRETURN> answered = WriteKeptAnswer(*kept, value, bufferLength, length)) {
                    return *answered;
                }
            }
        }
    }
    ReplyPayload reply(impl.Call(code, std::int16_t{handleType}, impl.ServerHandle(handle), std::int16_t{record},
                                 std::int16_t{diagnosticId}, std::int16_t{CutLength(value, bufferLength)}));
    return CopyValueReply<std::int16_t>(reply, value, bufferLength, length);
}

}  // namespace

SQLRETURN VxOdbcShmBackEnd::SQLGetInfoA(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                        SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    return InformationValue(*impl_, VxOdbcCallCode::GetInfoA, connection, infoType, value, bufferLength, length);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetInfoW(VxOdbcHandle connection, SQLUSMALLINT infoType, SQLPOINTER value,
                                        SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    return InformationValue(*impl_, VxOdbcCallCode::GetInfoW, connection, infoType, value, bufferLength, length);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER bufferLength, SQLINTEGER* length) {
    // The link of an ended server's connection is gone, as the driver would tell.
    if (attribute == SQL_ATTR_CONNECTION_DEAD && impl_->FromEndedServer(connection)) {
        SetVariantOutParam(value, bufferLength,
                           OdbcValue{ToWire(OdbcValueKind::Int32), std::int64_t{SQL_CD_TRUE}, {}, {}});
        return SQL_SUCCESS;
    }
    ReplyPayload reply(impl_->Call(VxOdbcCallCode::GetConnectAttrW, impl_->ServerHandle(connection),
                                   std::int32_t{attribute}, std::int32_t{bufferLength}));
    return CopyValueReply<std::int32_t>(reply, value, bufferLength, length);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetDiagFieldW(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                             SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                             SQLSMALLINT* length) {
    // The driver manager refuses a wide text field a negative buffer length
    // without a record, as the diagnostics calls post none.
    if (bufferLength < 0 && IsTextDiagnosticField(diagnosticId)) {
        return SQL_ERROR;
    }
    return DiagnosticFieldValue(*impl_, VxOdbcCallCode::GetDiagFieldW, handleType, handle, record, diagnosticId, value,
                                bufferLength, length);
}

SQLRETURN VxOdbcShmBackEnd::SQLGetDiagFieldA(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT record,
                                             SQLSMALLINT diagnosticId, SQLPOINTER value, SQLSMALLINT bufferLength,
                                             SQLSMALLINT* length) {
    // The narrow form leaves a negative length to the driver, except for the
    // SQLSTATE, which the driver manager answers itself.
    if (bufferLength < 0 && diagnosticId == SQL_DIAG_SQLSTATE) {
        return SQL_ERROR;
    }
    return DiagnosticFieldValue(*impl_, VxOdbcCallCode::GetDiagFieldA, handleType, handle, record, diagnosticId, value,
                                bufferLength, length);
}

SQLRETURN VxOdbcShmBackEnd::SQLSetConnectOptionW(VxOdbcHandle connection, SQLUSMALLINT option, SQLULEN value) {
    if (option != SQL_LOGIN_TIMEOUT) {
        throw std::runtime_error("SQLSetConnectOption: unsupported option: " + std::to_string(option));
    }
    const OdbcValue wire = SetterValue(CheckedCastToInt64(std::uint64_t{value}));
    ReplyPayload reply(
        impl_->Call(VxOdbcCallCode::SetConnectOptionW, impl_->ServerHandle(connection), std::uint16_t{option}, wire));
    return reply.Read<std::int16_t>();
}

SQLRETURN VxOdbcShmBackEnd::SQLSetConnectAttrW(VxOdbcHandle connection, SQLINTEGER attribute, SQLPOINTER value,
                                               SQLINTEGER stringLength) {
    if (attribute != SQL_ATTR_AUTOCOMMIT) {
        throw std::logic_error("SQLSetConnectAttr: unsupported attribute: " + std::to_string(attribute));
    }
    const auto integer = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(value));
    const OdbcValue wire = SetterValue(CheckedCastToInt32(integer));
    return impl_->CallForReturnCode(VxOdbcCallCode::SetConnectAttrW, impl_->ServerHandle(connection),
                                   std::int32_t{attribute}, wire, std::int32_t{stringLength});
}

SQLRETURN VxOdbcShmBackEnd::SQLEndTran(SQLSMALLINT handleType, VxOdbcHandle handle, SQLSMALLINT completionType) {
    return impl_->CallForReturnCode(VxOdbcCallCode::EndTran, std::int16_t{handleType}, impl_->ServerHandle(handle),
                                   std::int16_t{completionType});
}

SQLRETURN VxOdbcShmBackEnd::SQLDriversW(VxOdbcHandle, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*,
                                        SQLSMALLINT, SQLSMALLINT*) {
    return SQL_NO_DATA;
}

BOOL VxOdbcShmBackEnd::SQLConfigDataSourceW(HWND, WORD, LPCWSTR, LPCWSTR) { return BOOL{0}; }

SQLRETURN VxOdbcShmBackEnd::SQLInstallerErrorW(WORD, DWORD*, LPWSTR, WORD, WORD*) { return SQL_NO_DATA; }

}  // namespace Orlevant
