// ServerHandles: the server's own small handle ids for the driver manager's handles, and bound buffers.
#pragma once

#include "OdbcShmServer/ServerRowArray.h"

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Orlevant {

enum class ServerHandleKind { Environment, Connection, Statement };

// A buffer the driver writes a column into, or reads a parameter from. Its
// address stays put for as long as the driver holds it.
struct ServerBuffer {
    // Room for length bytes; never empty, so that a binding of length 0 (which
    // still receives its indicator) has an address too.
    void Allocate(std::size_t size) {
        bytes.assign(std::max<std::size_t>(size, 1), 0);
        length = static_cast<SQLLEN>(size);
    }

    std::int16_t cType = 0;
    std::vector<std::uint8_t> bytes;
    SQLLEN length = 0;  // the buffer length the driver is given
    SQLLEN indicator = 0;
};

struct ServerParameter {
    // The client bound a null value pointer: so does the driver, and no value bytes travel.
    bool withoutBuffer = false;
    std::int16_t inputOutputType = 0;
    std::int16_t sqlType = 0;
    std::uint64_t columnSize = 0;
    std::int16_t decimalDigits = 0;
    ServerBuffer value;
};

struct ServerStatement {
    std::map<std::uint16_t, std::unique_ptr<ServerBuffer>> columns;
    std::map<std::uint16_t, std::unique_ptr<ServerParameter>> parameters;
    // A row fetched from the driver that did not fit into its batch; it opens the next one.
    std::optional<SQLRETURN> pendingRow;
    // Rows fetched many at a time; they too wait for the next batch when they do not fit.
    ServerRowArray rowArray;
    // The pieces of a statement text too long for one request, in the order they
    // came, until the execute or prepare that they belong to takes them.
    std::vector<std::uint8_t> textAhead;

    // The result is closed or replaced: no row of it is handed out any more.
    void ForgetResult() {
        pendingRow.reset();
        rowArray.ForgetResult();
    }
};

// Ids are i32 values from 1 up, never reused, never pointers. Every member
// takes the table's mutex; statements found stay valid until they are removed,
// which only the client's own calls on that statement or its connection do.
class ServerHandles {
public:
    struct Found {
        VxOdbcHandle handle = 0;
        ServerStatement* statement = nullptr;  // for statements only
    };

    std::int32_t Add(ServerHandleKind kind, VxOdbcHandle handle, std::int32_t parent);
    // Empty when the id names no handle of that kind.
    std::optional<Found> Find(ServerHandleKind kind, std::int32_t id);
    void Remove(std::int32_t id);
    // Forgets the statements of a connection that the driver manager has freed.
    void RemoveStatementsOf(std::int32_t connection);

private:
    struct Entry {
        ServerHandleKind kind;
        VxOdbcHandle handle;
        std::int32_t parent;
        std::unique_ptr<ServerStatement> statement;
    };

    std::mutex mutex_;
    std::unordered_map<std::int32_t, Entry> entries_;
    std::int32_t lastId_ = 0;
};

}  // namespace Orlevant
