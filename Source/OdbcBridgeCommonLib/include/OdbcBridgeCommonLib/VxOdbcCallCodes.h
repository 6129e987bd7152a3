// The call codes of a per-thread channel: one per ODBC operation that the bridge forwards.
#pragma once

#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"

#include <cstdint>

namespace Orlevant {

// The u32 in the call-code position of a per-thread request. The management
// channel has its own codes; the same number means something else there.
enum class VxOdbcCallCode : std::uint32_t {
    ErrorA = 0,
    ErrorW = 1,
    GetInfoA = 2,
    GetInfoW = 3,
    FreeEnv = 4,
    FreeConnect = 5,
    AllocEnv = 6,
    AllocConnect = 7,
    ConnectW = 8,
    Disconnect = 9,
    FreeStmt = 10,
    // 11 is never sent.
    DataSourcesW = 12,
    AllocStmt = 13,
    BindCol = 14,
    RowCount = 15,
    MoreResults = 16,
    ColumnsA = 17,
    ColumnsW = 18,
    Cancel = 19,
    NumResultCols = 20,
    DescribeParam = 21,
    PrepareW = 22,
    ColAttributesW = 23,
    DescribeColA = 24,
    DescribeColW = 25,
    TablesW = 26,
    GetDiagRecA = 27,
    GetDiagRecW = 28,
    GetDiagFieldA = 29,
    GetDiagFieldW = 30,
    SetConnectOptionW = 31,
    SetStmtAttrW = 32,
    ExecDirectA = 33,
    ExecDirectW = 34,
    BindParameter = 35,
    EndTran = 36,
    GetConnectAttrW = 37,
    SetConnectAttrW = 38,
    FetchBatch = 39,
    // A piece of a statement text too long to travel with its execute or prepare:
    // i32 statement, u8 1 for the first piece (which drops pieces left from
    // before), the piece's bytes. The statement's next execute or prepare puts
    // the pieces in front of its own text.
    StatementTextPiece = 40,
    // The next piece of a fetched row too large for one reply (RowInPiecesMark):
    // i32 statement. The reply is the i16 SQL_SUCCESS and the piece's bytes as a
    // byte string; SQL_NO_DATA and no bytes when no row waits (the result was
    // closed or cancelled meanwhile), SQL_INVALID_HANDLE for a statement the
    // server does not know.
    FetchRowPiece = 41,
    // A piece of an input parameter's value too large to travel with its
    // execution: i32 statement, u16 parameter number, u8 1 for the first piece
    // of the value (which drops what an earlier value left), the piece's bytes
    // as a byte string. The reply is the i16 SQL_SUCCESS, SQL_INVALID_HANDLE for
    // a statement the server does not know. The statement's next execution puts
    // the pieces in front of the bytes its values block carries for that
    // parameter; a value sent ahead for a parameter the block does not carry
    // fails the execution's request.
    ParameterValuePiece = 42,
    // The next piece of an execution's reply too large for the channel
    // (RowInPiecesMark in place of its return code): i32 statement. The reply is
    // as FetchRowPiece's; SQL_NO_DATA and no bytes when no reply waits.
    ExecutionReplyPiece = 43,
};

// In a fetch batch, in place of a row's i16 return code: the next row is too
// large for one reply. A u64 follows, the row's size as a batch would carry it
// (return code, values block, records), and the batch ends there; the row's
// bytes then come in order through FetchRowPiece. In place of an execution's
// return code likewise: the u64 is the size of the whole reply as it would
// be (return code, output values block), whose bytes then come in order
// through ExecutionReplyPiece. No driver returns this code.
constexpr std::int16_t RowInPiecesMark = INT16_MIN;

// Statement texts longer than this travel ahead of their call in pieces of at
// most this size, so that the call keeps half its channel for its parameters.
// Half a channel size (a multiple of 64) never cuts a wide character.
constexpr std::uint32_t StatementTextPieceBytes(std::uint32_t channelSize) { return channelSize / 2; }

// The text buffer length a request carries for a caller without a text
// buffer, who asks for the length alone: no text is cut for it.
constexpr std::int16_t NoTextBuffer = INT16_MAX;

constexpr std::uint32_t ToWire(VxOdbcCallCode code) noexcept { return static_cast<std::uint32_t>(code); }

}  // namespace Orlevant
