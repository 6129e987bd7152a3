// ServerRowArray: a statement's rows fetched from the driver many at a time, handed out one by one.
#pragma once

#include "OdbcDriverManager/IVxOdbcBackEnd.h"
#include "OdbcShmServer/RowsetLayouts.h"

#include "OdbcBridgeCommonLib/ValueTravel.h"
#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Orlevant {

struct ServerBuffer;
using ServerColumns = std::map<std::uint16_t, std::unique_ptr<ServerBuffer>>;

// The driver fills column-wise arrays of the statement's bound columns with one
// SQLFetch (SQL_ATTR_ROW_ARRAY_SIZE, a row-status array); each row then leaves
// with the return code that a one-row SQLFetch would have given it. A driver that
// refuses row arrays is asked one row at a time for the rest of the statement's
// life; so is a result whose text or binary values may not fit their buffers
// (drivers differ in flagging a cut row inside a rowset), so is a result whose
// rows the driver does not count before they are fetched (its count may then
// differ from the one it gives after one-row fetches), and, after a rowset with
// warnings or errors, the rest of that result, so that later warnings' diagnostics
// stay those of their own rows. A rowset holds no more rows than the rest of the
// caller's batch can carry, so that rows fetched ahead do not outlive their batch:
// a binding made between batches reaches every later row, as with one row at a
// time (the rows after a warned row of a rowset go out in the warned row's batch;
// only those after a failed row still wait, and a binding change drops the
// changed column from them). While the arrays are bound, the statement's one-row
// buffers are not the driver's: Release gives them back before any call that
// binds, ends the result or replaces it.
class ServerRowArray {
public:
    // Rows of at most this many bytes of buffers are fetched together (more only
    // cost page faults and cache misses), and at most MostRows of them; rows larger
    // than half of it are fetched one at a time.
    static constexpr std::size_t MostBytes = std::size_t{1} << 20;
    static constexpr std::size_t MostRows = 256;

    ServerRowArray() = default;
    ServerRowArray(const ServerRowArray&) = delete;
    ServerRowArray& operator=(const ServerRowArray&) = delete;

    // The C types that the statement's driver lays out in rowsets; a result with a
    // column of another type comes one row at a time. None until given.
    void UseLayouts(RowsetLayouts layouts) { layouts_ = layouts; }

    // True while rows fetched from the driver wait to be handed out.
    bool HasRow() const { return next_ < rowCount_; }
    // The waiting row's return code, and its values (into values, replacing them).
    SQLRETURN RowResult() const;
    void RowValues(std::vector<BoundValue>& values) const;
    // The most bytes any row of the arrays takes in a fetch batch (RowSizeBoundOf).
    std::uint64_t RowSizeBound() const { return rowSizeBound_; }
    // Whether a row of the rowset fetched last leaves with another return code
    // than SQL_SUCCESS: the driver's records of that fetch are its.
    bool RowsetReported() const;
    // The waiting row has been handed out.
    void Advance() { ++next_; }

    // A one-row fetch of the result failed. The driver stands where the failed
    // fetch left it for one-row fetches only (psqlODBC answers a rowset asked
    // for after failed fetches with the end of the result): the rest of the
    // result comes one row at a time too.
    void KeepOneRowAfterFailure() {
        oneRowResult_ = true;
        fetchFailed_ = true;
    }
    // Whether a fetch of the result failed, as one that converts a value the
    // driver cannot convert for its binding does (07006): such a result's later
    // rows are fetched only as the application asks for them, so that each is
    // converted for the bindings in force then. Fetched ahead, a row would keep
    // a failure for a column the application has unbound since.
    bool FetchFailed() const { return fetchFailed_; }
    // True while the driver fills the arrays: the result's rows come in rowsets.
    bool Fetching() const { return bound_; }
    // Fetches the next rowset of at most rowsThatFit rows when row arrays can be used
    // for these columns (binding them at the first fetch of a result); false when the
    // caller is to fetch one row into the one-row buffers itself. Throws what Release
    // throws.
    bool FetchRowset(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, const ServerColumns& columns,
                     std::size_t rowsThatFit);

    // Hands the driver the one-row buffers of columns again, unless the arrays are
    // not bound; rows waiting stay to be handed out. Throws std::runtime_error when
    // the driver keeps its row arrays, which then stay allocated for it.
    void Release(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, const ServerColumns& columns);
    // The result is over (closed, replaced or cancelled): waiting rows are dropped,
    // and the next result tries row arrays again.
    void ForgetResult();
    // The column was bound anew or unbound: waiting rows no longer carry it.
    static constexpr std::uint16_t EveryColumn = 0;
    void ForgetColumn(std::uint16_t column);

private:
    struct ColumnArray {
        std::uint16_t number = 0;
        std::int16_t cType = 0;
        SQLLEN length = 0;        // of one element
        ValueTravel travel;       // of cType, for each of its values
        SQLLEN travelLength = 0;  // ServerBuffer::TravelLength
        // Left as allocated but for binary values (Bind): the driver writes each
        // value of a fetched row, and what travels of a text or fixed-size value
        // is what it wrote. A result of a few rows touches a few pages of its
        // arrays, not all of them.
        std::unique_ptr<std::uint8_t[]> bytes;
        std::vector<SQLLEN> indicators;
    };

    bool Bind(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, const ServerColumns& columns);
    static bool MayCut(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, std::uint16_t column,
                       const ServerBuffer& buffer);
    // Sets the attributes of an array of size rows (1: none); false when the driver refuses.
    bool SetArrayAttributes(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLULEN rows);
    void TakeRowset(SQLRETURN result);

    RowsetLayouts layouts_;
    std::vector<ColumnArray> arrays_;
    std::uint64_t rowSizeBound_ = 0;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN fetched_ = 0;
    SQLULEN arraySize_ = 1;  // the driver's SQL_ATTR_ROW_ARRAY_SIZE
    bool bound_ = false;
    bool refused_ = false;        // by the driver, for good
    bool oneRowResult_ = false;   // for the rest of this result
    bool fetchFailed_ = false;    // in this result
    bool resultChecked_ = false;  // for values its buffers may cut and for its row count
    std::vector<SQLRETURN> results_;
    std::size_t rowCount_ = 0;
    std::size_t next_ = 0;
};

}  // namespace Orlevant
