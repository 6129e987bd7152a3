// ServerRowArray: rowsets of column-wise arrays and the one-row return code of each of their rows.
#include "OdbcShmServer/ServerRowArray.h"

#include "ServerCallArguments.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace Orlevant {
namespace {

// What a one-row SQLFetch returns for a row of that status in a fetched rowset.
SQLRETURN RowReturnCode(SQLUSMALLINT status) {
    switch (status) {
    case SQL_ROW_SUCCESS_WITH_INFO:
        return SQL_SUCCESS_WITH_INFO;
    case SQL_ROW_ERROR:
        return SQL_ERROR;
    default:
        return SQL_SUCCESS;
    }
}

SQLPOINTER IntegerAttribute(SQLULEN value) { return reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(value)); }

// Whether the driver counts the result's rows before they are fetched. One that
// does not yet may count them by how they were fetched: psqlODBC with
// UseDeclareFetch closes its cursor, and then answers SQLRowCount with the rows
// read, after a rowset that runs into the end, but leaves it open, answering -1,
// when one-row fetches reach the end of rows it already holds.
bool CountsBeforeFetching(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement) {
    SQLLEN count = -1;
    return SQL_SUCCEEDED(backEnd.SQLRowCount(statement, &count)) && count >= 0;
}

}  // namespace

// Whether a value of the column may not fit into the buffer: its longest text
// (UTF-8 takes up to 4 bytes a character, UTF-16 2 or 4) with the terminator, or
// its bytes, may be longer; an unknown length may be too.
bool ServerRowArray::MayCut(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, std::uint16_t column,
                            const ServerBuffer& buffer) {
    if (FixedCTypeSize(buffer.cType) != 0) {
        return false;
    }
    const SQLLEN octets = ColumnNumericAttribute(backEnd, statement, column, SQL_DESC_OCTET_LENGTH);
    const SQLLEN characters = ColumnNumericAttribute(backEnd, statement, column, SQL_DESC_DISPLAY_SIZE);
    if (octets <= 0 && characters <= 0) {
        return true;
    }
    SQLLEN longest = std::max(octets, characters);
    if (buffer.cType == SQL_C_CHAR) {
        longest = std::max(octets, characters * 4) + 1;
    } else if (buffer.cType == SQL_C_WCHAR) {
        longest = std::max(octets, characters * 4) + 2;
    }
    return longest > buffer.length;
}

SQLRETURN ServerRowArray::RowResult() const { return results_[next_]; }

bool ServerRowArray::RowsetReported() const {
    return std::any_of(results_.begin(), results_.end(), [](SQLRETURN result) { return result != SQL_SUCCESS; });
}

void ServerRowArray::RowValues(std::vector<BoundValue>& values) const {
    // A row that failed, and the end of the result, carry no values.
    if (!SQL_SUCCEEDED(results_[next_])) {
        values.clear();
        return;
    }
    // Set in place: the list keeps its size from row to row.
    values.resize(arrays_.size());
    for (std::size_t at = 0; at < arrays_.size(); ++at) {
        const ColumnArray& array = arrays_[at];
        const std::size_t offset = next_ * static_cast<std::size_t>(array.length);
        values[at] = OutgoingValue(array.number, array.cType, array.travel, array.bytes.get() + offset,
                                   array.travelLength, array.indicators[next_]);
    }
}

bool ServerRowArray::FetchRowset(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, const ServerColumns& columns,
                                 std::size_t rowsThatFit) {
    // Rows fetched alone ask the driver nothing about the result's columns,
    // which may not all be the result's.
    if (rowsThatFit == 0) {
        Release(backEnd, statement, columns);
        return false;
    }
    if (!resultChecked_) {
        // Not every driver lays out every C type in a rowset as ODBC says, not every
        // driver flags a cut value's row in one, and a driver's row count may tell how
        // the rows were fetched: such results come one row at a time.
        resultChecked_ = true;
        oneRowResult_ = oneRowResult_ || !CountsBeforeFetching(backEnd, statement) ||
                        std::any_of(columns.begin(), columns.end(), [&](const auto& column) {
                            return !layouts_.LaysOut(column.second->cType) ||
                                   MayCut(backEnd, statement, column.first, *column.second);
                        });
    }
    if (refused_ || oneRowResult_ || rowsThatFit == 0) {
        // Only now: any call on the statement drops the diagnostics of the rows just handed out.
        Release(backEnd, statement, columns);
        return false;
    }
    if (!bound_ && !Bind(backEnd, statement, columns)) {
        return false;
    }
    // Rows fetched ahead of a later batch would miss the bindings made before it.
    const SQLULEN rows = std::min<SQLULEN>(rowsThatFit, statuses_.size());
    if (rows != arraySize_) {
        if (backEnd.SQLSetStmtAttrW(statement, SQL_ATTR_ROW_ARRAY_SIZE, IntegerAttribute(rows), 0) != SQL_SUCCESS) {
            refused_ = true;
            Release(backEnd, statement, columns);
            return false;
        }
        arraySize_ = rows;
    }
    // A driver that leaves the count alone has fetched one row, as without arrays.
    fetched_ = std::numeric_limits<SQLULEN>::max();
    std::fill(statuses_.begin(), statuses_.end(), SQLUSMALLINT{SQL_ROW_NOROW});
    const SQLRETURN result = backEnd.SQLFetch(statement);
    if (SQL_SUCCEEDED(result) && fetched_ == std::numeric_limits<SQLULEN>::max()) {
        fetched_ = 1;
        statuses_[0] = result == SQL_SUCCESS_WITH_INFO ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS;
        refused_ = true;
    }
    TakeRowset(result);
    // Only one row at a time keeps each warning with its own row.
    oneRowResult_ = result != SQL_SUCCESS && result != SQL_NO_DATA;
    fetchFailed_ = fetchFailed_ || result == SQL_ERROR;
    return true;
}

void ServerRowArray::TakeRowset(SQLRETURN result) {
    results_.clear();
    next_ = 0;
    const std::size_t fetched = SQL_SUCCEEDED(result) ? std::min<std::size_t>(fetched_, arraySize_) : 0;
    if (SQL_SUCCEEDED(result) && fetched == 0) {
        throw std::runtime_error("The driver reported a rowset of no rows as fetched");
    }
    bool reported = false;
    for (std::size_t row = 0; row < fetched; ++row) {
        results_.push_back(RowReturnCode(statuses_[row]));
        reported = reported || results_.back() != SQL_SUCCESS;
    }
    if (result == SQL_ERROR && (statuses_[0] == SQL_ROW_SUCCESS || statuses_[0] == SQL_ROW_SUCCESS_WITH_INFO)) {
        // A rowset that failed past its first row: the driver stands on that row
        // (psqlODBC 13 fills the rows before the failed one and answers 0 rows
        // fetched), which goes out as fetched; the next one-row fetch brings the
        // second, and each later row meets its own outcome and diagnostics.
        results_.push_back(RowReturnCode(statuses_[0]));
    } else if (!SQL_SUCCEEDED(result)) {
        // The end of the result, or a failed fetch that did not reach the first
        // row: the row that returns it, the driver's diagnostics its own.
        results_.push_back(result);
    } else if (result == SQL_SUCCESS_WITH_INFO && !reported) {
        // A warning of the whole rowset goes with its last row.
        results_.back() = SQL_SUCCESS_WITH_INFO;
    }
    rowCount_ = results_.size();
}

bool ServerRowArray::Bind(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, const ServerColumns& columns) {
    std::size_t rowBytes = sizeof(SQLUSMALLINT);
    for (const auto& [number, buffer] : columns) {
        rowBytes += static_cast<std::size_t>(buffer->length) + sizeof(SQLLEN);
    }
    const std::size_t rows = std::min(MostRows, MostBytes / rowBytes);
    if (rows < 2) {
        oneRowResult_ = true;
        return false;
    }
    statuses_.assign(rows, SQL_ROW_NOROW);
    if (!SetArrayAttributes(backEnd, statement, rows)) {
        refused_ = true;
        SetArrayAttributes(backEnd, statement, 1);
        return false;
    }
    bound_ = true;
    arrays_.clear();
    arrays_.reserve(columns.size());
    for (const auto& [number, buffer] : columns) {
        ColumnArray& array = arrays_.emplace_back();
        array.number = number;
        array.cType = buffer->cType;
        array.length = buffer->length;
        array.travel = TravelOf(array.cType);
        array.travelLength = buffer->TravelLength(array.travel);
        const std::size_t arrayBytes = std::max<std::size_t>(rows * static_cast<std::size_t>(buffer->length), 1);
        // A text or fixed-size value travels as far as the driver wrote it; a
        // binary one as far as the binding's measured extent, which may reach past
        // a shorter value: only those arrays start cleared.
        array.bytes = array.travel.measured ? std::make_unique<std::uint8_t[]>(arrayBytes)
                                            : std::make_unique_for_overwrite<std::uint8_t[]>(arrayBytes);
        array.indicators.assign(rows, 0);
        const SQLRETURN result = backEnd.SQLBindCol(statement, number, array.cType, array.bytes.get(), array.length,
                                                    array.indicators.data());
        if (!SQL_SUCCEEDED(result)) {
            refused_ = true;
            Release(backEnd, statement, columns);
            return false;
        }
    }
    rowSizeBound_ = RowSizeBoundOf(arrays_, [](const ColumnArray& array) { return array.travelLength; });
    return true;
}

bool ServerRowArray::SetArrayAttributes(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLULEN rows) {
    const bool many = rows > 1;
    arraySize_ = 1;
    // SQL_SUCCESS_WITH_INFO for the size means the driver chose another one.
    const bool set = backEnd.SQLSetStmtAttrW(statement, SQL_ATTR_ROW_ARRAY_SIZE, IntegerAttribute(rows), 0) == SQL_SUCCESS &&
           SQL_SUCCEEDED(backEnd.SQLSetStmtAttrW(statement, SQL_ATTR_ROW_BIND_TYPE,
                                                 IntegerAttribute(SQL_BIND_BY_COLUMN), 0)) &&
           SQL_SUCCEEDED(backEnd.SQLSetStmtAttrW(statement, SQL_ATTR_ROW_STATUS_PTR,
                                                 many ? statuses_.data() : nullptr, 0)) &&
           SQL_SUCCEEDED(
               backEnd.SQLSetStmtAttrW(statement, SQL_ATTR_ROWS_FETCHED_PTR, many ? &fetched_ : nullptr, 0));
    if (set) {
        arraySize_ = rows;
    }
    return set;
}

void ServerRowArray::Release(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, const ServerColumns& columns) {
    if (!bound_) {
        return;
    }
    if (!SetArrayAttributes(backEnd, statement, 1)) {
        throw std::runtime_error("The driver keeps fetching rows in arrays");
    }
    for (const auto& [number, buffer] : columns) {
        if (!SQL_SUCCEEDED(backEnd.SQLBindCol(statement, number, buffer->cType, buffer->bytes.data(), buffer->length,
                                              &buffer->indicator))) {
            throw std::runtime_error("The driver does not take back column " + std::to_string(number));
        }
    }
    bound_ = false;
}

void ServerRowArray::ForgetResult() {
    rowCount_ = 0;
    next_ = 0;
    oneRowResult_ = false;
    fetchFailed_ = false;
    resultChecked_ = false;
}

void ServerRowArray::ForgetColumn(std::uint16_t column) {
    resultChecked_ = false;
    std::erase_if(arrays_, [column](const ColumnArray& array) { return column == EveryColumn || array.number == column; });
}

}  // namespace Orlevant
