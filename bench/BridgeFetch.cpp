// The bridge's own cost: the floor program's fetch loop run through one of the
// project's back ends, the shared-memory back end with the x86-64 server
// ("shm64"), with the i386 server ("shm32", under the emulator where the kernel
// runs no i386 programs, as VxlSQL runs it) or the in-process back end
// ("inprocess"). All write the floor program's output.
//
//   odbc-bridge <shm64|shm32|inprocess> <dsn> <user> <password> <query> <output-file> [binding]
//
// The binding of every column: "text" (the default, the floor program's
// SQL_C_CHAR buffers), "default64" (SQL_C_DEFAULT into 64 bytes, the driver
// choosing the C type) or "binary16" (SQL_C_BINARY into 16 bytes, longer values
// cut). The last two write each value's bytes up to its indicator within the
// buffer as hexadecimal digits, TAB between columns.
#include "TextRows.h"

#include "OdbcClientLib/VxOdbcShmBackEnd.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using Orlevant::IVxOdbcBackEnd;
using Orlevant::VxOdbcHandle;

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// ASCII arguments as the NUL-terminated UTF-16 texts the back ends take.
std::vector<SQLWCHAR> Wide(const char* text) {
    std::vector<SQLWCHAR> units(text, text + std::strlen(text));
    units.push_back(0);
    return units;
}

std::unique_ptr<IVxOdbcBackEnd> MakeBackEnd(std::string_view road) {
    if (road == "shm64") {
        return std::make_unique<Orlevant::VxOdbcShmBackEnd>(Orlevant::OdbcArchitecture::Bits64, nullptr);
    }
    if (road == "shm32") {
        return std::make_unique<Orlevant::VxOdbcShmBackEnd>(Orlevant::OdbcArchitecture::Bits32, nullptr);
    }
    if (road == "inprocess") {
        return std::make_unique<Orlevant::VxOdbcDirectBackEnd>();
    }
    return nullptr;
}

SQLLEN BufferLength(IVxOdbcBackEnd& backEnd, VxOdbcHandle statement, SQLUSMALLINT column) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, dataType = 0, digits = 0, nullable = 0;
    SQLULEN columnSize = 0;
    backEnd.SQLDescribeColW(statement, column, name, 256, &nameLength, &dataType, &columnSize, &digits, &nullable);
    SQLLEN displaySize = 0;
    SQLSMALLINT length = 0;
    backEnd.SQLColAttributesW(statement, column, SQL_DESC_DISPLAY_SIZE, nullptr, 0, &length, &displaySize);
    return Bench::TextBufferLength(columnSize, displaySize);
}

// One column bound as SQL_C_DEFAULT or SQL_C_BINARY.
struct RawColumn {
    std::vector<unsigned char> buffer;
    SQLLEN indicator = 0;
};

void WriteRawRow(std::FILE* output, const std::vector<RawColumn>& columns) {
    static constexpr char Digits[] = "0123456789abcdef";
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (column > 0) {
            std::fputc('\t', output);
        }
        const RawColumn& raw = columns[column];
        const SQLLEN bytes = raw.indicator == SQL_NO_TOTAL ? static_cast<SQLLEN>(raw.buffer.size())
                                                           : std::min<SQLLEN>(raw.indicator, raw.buffer.size());
        for (SQLLEN at = 0; at < bytes; ++at) {
            std::fputc(Digits[raw.buffer[static_cast<std::size_t>(at)] >> 4], output);
            std::fputc(Digits[raw.buffer[static_cast<std::size_t>(at)] & 15], output);
        }
    }
    std::fputs("\r\n", output);
}

int Fetch(IVxOdbcBackEnd& backEnd, char** argv, std::string_view binding) {
    VxOdbcHandle environment = 0, connection = 0, statement = 0;
    std::vector<SQLWCHAR> query = Wide(argv[5]);
    if (!Ok(backEnd.SQLAllocEnv(&environment)) || !Ok(backEnd.SQLAllocConnect(environment, &connection)) ||
        !Ok(backEnd.SQLConnectW(connection, Wide(argv[2]).data(), Wide(argv[3]).data(), Wide(argv[4]).data())) ||
        !Ok(backEnd.SQLAllocStmt(connection, &statement)) ||
        !Ok(backEnd.SQLExecDirectW(statement, query.data(), SQL_NTS))) {
        std::fprintf(stderr, "odbc-bridge: connecting or executing failed\n");
        return 1;
    }
    SQLSMALLINT columnCount = 0;
    backEnd.SQLNumResultCols(statement, &columnCount);
    const bool text = binding == "text";
    std::vector<Bench::TextColumn> columns(text ? static_cast<size_t>(columnCount) : 0);
    std::vector<RawColumn> rawColumns(text ? 0 : static_cast<size_t>(columnCount));
    for (SQLUSMALLINT column = 1; column <= columnCount; ++column) {
        if (text) {
            Bench::TextColumn& bound = columns[column - 1];
            bound.length = BufferLength(backEnd, statement, column);
            bound.buffer = std::make_unique<char[]>(static_cast<size_t>(bound.length));
            backEnd.SQLBindCol(statement, column, SQL_C_CHAR, bound.buffer.get(), bound.length, &bound.indicator);
        } else {
            RawColumn& bound = rawColumns[column - 1];
            const bool binary = binding == "binary16";
            bound.buffer.assign(binary ? 16 : 64, 0);
            backEnd.SQLBindCol(statement, column, binary ? SQL_C_BINARY : SQL_C_DEFAULT, bound.buffer.data(),
                               static_cast<SQLLEN>(bound.buffer.size()), &bound.indicator);
        }
    }
    std::FILE* output = std::fopen(argv[6], "wb");
    if (!output) {
        std::perror(argv[6]);
        return 1;
    }
    for (SQLRETURN rc = backEnd.SQLFetch(statement); Ok(rc); rc = backEnd.SQLFetch(statement)) {
        if (text) {
            Bench::WriteTextRow(output, columns);
        } else {
            WriteRawRow(output, rawColumns);
        }
    }
    std::fclose(output);
    backEnd.SQLFreeStmt(statement, SQL_DROP);
    backEnd.SQLDisconnect(connection);
    backEnd.SQLFreeConnect(connection);
    backEnd.SQLFreeEnv(environment);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view binding = argc == 8 ? argv[7] : "text";
    std::unique_ptr<IVxOdbcBackEnd> backEnd = argc == 7 || argc == 8 ? MakeBackEnd(argv[1]) : nullptr;
    if (!backEnd || (binding != "text" && binding != "default64" && binding != "binary16")) {
        std::fprintf(stderr,
                     "usage: %s <shm64|shm32|inprocess> <dsn> <user> <password> <query> <output-file> "
                     "[text|default64|binary16]\n",
                     argv[0]);
        return 2;
    }
    try {
        return Fetch(*backEnd, argv, binding);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "odbc-bridge: %s\n", error.what());
        return 1;
    }
}
