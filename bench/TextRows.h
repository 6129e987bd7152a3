// What the bench's fetch programs share with VxlSQL's fetch loop: text buffer sizes and the output line.
#pragma once

#include <sql.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace Bench {

// VxlSQL's sizes: 256 for an unknown width, at most 50,000, never below 4,000.
inline SQLLEN TextBufferLength(SQLULEN columnSize, SQLLEN displaySize) {
    if (displaySize == 0 && columnSize > 0) {
        displaySize = 256;
    }
    return std::max<SQLLEN>(std::min<SQLLEN>(displaySize, 50000), 4000) + 1;
}

// One bound text column: its buffer and length/indicator.
struct TextColumn {
    std::unique_ptr<char[]> buffer;
    SQLLEN length = 0;
    SQLLEN indicator = 0;
};

// The row tab-separated, NULL as nothing, with a CR LF line end.
inline void WriteTextRow(std::FILE* output, const std::vector<TextColumn>& columns) {
    for (std::size_t column = 0; column < columns.size(); ++column) {
        if (column > 0) {
            std::fputc('\t', output);
        }
        if (columns[column].indicator != SQL_NULL_DATA) {
            std::fputs(columns[column].buffer.get(), output);
        }
    }
    std::fputs("\r\n", output);
}

}  // namespace Bench
