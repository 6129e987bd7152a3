// The client's statement state: parameter values out, output values and fetched rows in.
#include "ShmStatementState.h"

#include "CommonNonMfcLib/Contract.h"
#include "OdbcBridgeCommonLib/CheckedCast.h"
#include "OdbcBridgeCommonLib/VxOdbcCallCodes.h"
#include "VxOdbcShmBackEndImpl.h"

#include <sqlext.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Orlevant {

std::string TooLongMessage(const std::string& what, std::uint64_t bytes, std::uint64_t most) {
    return "Memory allocation failure: " + what + " holds " + std::to_string(bytes) +
           " bytes, and the ODBC bridge carries at most " + std::to_string(most);
}

std::int64_t EffectiveBufferLength(std::int16_t cType, const void* buffer, std::int64_t bufferLength) {
    return buffer != nullptr ? DriverBufferLength(cType, bufferLength) : bufferLength;
}

namespace {

bool IsCharacterType(std::int16_t cType) { return cType == SQL_C_CHAR || cType == SQL_C_WCHAR; }

// Units before the NUL of a NUL-terminated text, in bytes.
template <class Unit>
std::int64_t TerminatedLength(const Unit* units) {
    std::int64_t count = 0;
    while (units[count] != 0) {
        ++count;
    }
    return count * static_cast<std::int64_t>(sizeof(Unit));
}

std::int64_t TerminatedLength(const void* buffer, bool wide) {
    return wide ? TerminatedLength(static_cast<const SQLWCHAR*>(buffer))
                : TerminatedLength(static_cast<const char*>(buffer));
}

// A value left for data at execution would need SQLParamData and SQLPutData,
// which the bridge does not carry: the call is refused as the driver manager
// refuses a function the driver lacks, before anything travels. Any other
// negative length but the ones ODBC names is the caller's fault.
void ExpectSendableLength(std::int64_t length) {
    if (length == SQL_DATA_AT_EXEC || length <= SQL_LEN_DATA_AT_EXEC_OFFSET) {
        throw RefusedCallException(DriverNotCapableState, DriverNotCapableMessage);
    }
    if (length < 0 && length != SQL_NTS && length != SQL_NULL_DATA && length != SQL_DEFAULT_PARAM) {
        throw RefusedCallException(InvalidLengthState, InvalidLengthMessage);
    }
}

// A value longer than the bridge carries is refused before any of it travels.
BoundValue WithinCap(const BoundValue& value) {
    const std::uint64_t bytes = BoundValueByteCount(value);
    if (bytes > static_cast<std::uint64_t>(BridgeValueMostBytes)) {
        throw RefusedCallException(TooLongState,
                                   TooLongMessage("The value of parameter " + std::to_string(value.index), bytes,
                                                  static_cast<std::uint64_t>(BridgeValueMostBytes)));
    }
    return value;
}

// Whether the column's binding now takes a value the server converted for the
// batch, bound as then.
bool TakesBatchValue(const ShmStatementState& state, std::size_t column) {
    return state.BatchCarries(column, state.columns[column]);
}

}  // namespace

bool ShmStatementState::HoldsRowsAhead() const {
    if (batch == nullptr) {
        return false;
    }
    const std::optional<std::int16_t> next = batch->PeekAfterTheEnd();
    return next && SQL_SUCCEEDED(*next);
}

bool ShmStatementState::BatchCarries(std::size_t column, const ShmColumnBinding& binding) const noexcept {
    if (column >= batchColumns.size()) {
        return false;
    }
    const ShmColumnBinding& then = batchColumns[column];
    return then.buffer != nullptr && binding.cType == then.cType && binding.bufferLength == then.bufferLength &&
           binding.givenLength == then.givenLength;
}

namespace {

// An input value as it travels: as many bytes as the driver reads of it, and
// the length that tells it how many.
BoundValue InputValueOf(std::size_t number, const ShmParameterBinding& parameter) {
    const ShmColumnBinding& value = parameter.value;
    const auto index = static_cast<std::uint16_t>(number);
    std::int64_t length = 0;
    if (value.lengthIndicator != nullptr) {
        length = *value.lengthIndicator;
    } else {
        // ODBC's reading of a parameter without length/indicator.
        length = IsCharacterType(parameter.valueType) ? SQL_NTS : value.bufferLength;
    }
    ExpectSendableLength(length);
    if (value.buffer == nullptr) {
        // Nothing to read or count out: the length travels as it is, and the
        // driver meets the null value pointer as it would in process.
        return BoundValue{index, value.cType, nullptr, 0, length};
    }
    // A fixed-length value is read whole whatever the length says, SQL_NTS
    // too, which matters only for text; the length travels as the caller set
    // it: psqlODBC reads it for SQL_C_DATE, and fails on one it does not get
    // in process. SQL_C_DEFAULT may be read either way.
    const bool byDriver = value.cType == SQL_C_DEFAULT;
    const std::uint32_t fixedSize = FixedCTypeSize(parameter.valueType);
    const bool whole = fixedSize != 0 && (length >= 0 || length == SQL_NTS);
    if (length == SQL_NTS && (byDriver || !whole)) {
        // The value travels up to its NUL and with it, and SQL_NTS for the driver
        // to count it out as it does in process (or to refuse it).
        const bool wide = parameter.valueType == SQL_C_WCHAR;
        const std::uint64_t terminator = wide ? sizeof(SQLWCHAR) : 1;
        const auto asText = static_cast<std::uint64_t>(TerminatedLength(value.buffer, wide)) + terminator;
        // Only SQL_C_DEFAULT gets here with a fixed size, which its driver may read instead.
        return BoundValue{index, value.cType, value.buffer, std::max<std::uint64_t>(fixedSize, asText), SQL_NTS};
    }
    // An input value is as long as its length says, whatever buffer length
    // was bound (often 0 for input).
    const std::uint64_t asText = length < 0 ? 0 : static_cast<std::uint64_t>(length);
    const std::uint64_t extent = byDriver ? std::max<std::uint64_t>(fixedSize, asText) : (whole ? fixedSize : asText);
    return BoundValue{index, value.cType, value.buffer, extent, length};
}

}  // namespace

std::vector<BoundValue> InputParameterValues(const ShmStatementState& state) {
    std::vector<BoundValue> values;
    for (std::size_t number = 0; number < state.parameters.size(); ++number) {
        const ShmParameterBinding& parameter = state.parameters[number];
        if (parameter.inputOutputType == SQL_PARAM_INPUT) {
            values.push_back(WithinCap(InputValueOf(number, parameter)));
        } else if (const ShmColumnBinding& output = parameter.value;
                   output.cType == SQL_C_DEFAULT && output.buffer != nullptr && output.givenLength >= 0) {
            // What the buffer holds now, whole, which the server's starts from.
            values.push_back(WithinCap(BoundValue{static_cast<std::uint16_t>(number), output.cType, output.buffer,
                                                  static_cast<std::uint64_t>(output.givenLength), 0, true}));
        }
    }
    return values;
}

std::vector<std::size_t> ValuesToSendAhead(std::span<const BoundValue> values, std::uint64_t room) {
    std::uint64_t size = ValuesBlockCountSize;
    std::vector<std::size_t> order(values.size());
    for (std::size_t item = 0; item < values.size(); ++item) {
        size += ValuesBlockItemHeaderSize + BoundValueByteCount(values[item]);
        order[item] = item;
    }
    // The largest go first: as few values as may be leave the request.
    std::stable_sort(order.begin(), order.end(), [&values](std::size_t left, std::size_t right) {
        return BoundValueByteCount(values[left]) > BoundValueByteCount(values[right]);
    });
    std::vector<std::size_t> ahead;
    for (const std::size_t item : order) {
        const std::uint64_t bytes = BoundValueByteCount(values[item]);
        if (size <= room || bytes == 0) {
            break;
        }
        ahead.push_back(item);
        size -= bytes;
    }
    return ahead;
}

bool CopyOutputParameterValues(BufferView& reply, const ShmStatementState& state) {
    std::vector<ShmColumnBinding> targets;
    targets.reserve(state.parameters.size());
    for (const ShmParameterBinding& parameter : state.parameters) {
        targets.push_back(parameter.value);
    }
    return ReadBoundValues(reply, targets);
}

namespace {

SQLRETURN TakeRow(std::int16_t result, BufferView& rows, const ShmStatementState& state, bool& nullsTold,
                  SharedRowDiagnostics& records, const SharedRowDiagnostics& previous) {
    records.reset();
    const auto withRecords = [&](SQLRETURN taken) {
        if (RowCarriesDiagnostics(result)) {
            records = ReadRowDiagnostics(rows, previous);
        }
        return taken;
    };
    bool boundAsForTheBatch = true;
    for (std::size_t column = 0; column < state.columns.size() && boundAsForTheBatch; ++column) {
        boundAsForTheBatch = state.columns[column].buffer == nullptr || TakesBatchValue(state, column);
    }
    // Bound as when the batch was asked for, as nearly always: every row's values
    // go where they are bound, without a copy of the bindings per row.
    if (boundAsForTheBatch) {
        nullsTold = ReadBoundValues(rows, state.columns);
        return withRecords(result);
    }
    std::vector<ShmColumnBinding> targets(state.columns.size());
    for (std::size_t column = 0; column < targets.size(); ++column) {
        if (TakesBatchValue(state, column)) {
            targets[column] = state.columns[column];
        }
    }
    nullsTold = ReadBoundValues(rows, targets);
    return withRecords(result);
}

}  // namespace

SQLRETURN TakeFetchedRow(std::int16_t result, BufferView& rows, const ShmStatementState& state, bool& nullsTold,
                         SharedRowDiagnostics& records) {
    return TakeRow(result, rows, state, nullsTold, records, state.batchRecords);
}

SQLRETURN TakeWholeRow(std::vector<std::uint8_t>& bytes, const ShmStatementState& state, bool& nullsTold,
                       SharedRowDiagnostics& records) {
    BufferView row(bytes.data(), bytes.size());
    const auto result = row.Read<std::int16_t>();
    ExpectPrecondition(result != RowInPiecesMark);
    // A row in pieces is the only one of its batch.
    const SQLRETURN taken = TakeRow(result, row, state, nullsTold, records, nullptr);
    ExpectPrecondition(row.Remaining() == 0);
    return taken;
}

}  // namespace Orlevant
