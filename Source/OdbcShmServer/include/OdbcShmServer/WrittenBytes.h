// WrittenBytes: which bytes of a bound buffer the driver wrote at its last fetch or execution.
#pragma once

#include "OdbcDriverManager/IVxOdbcBackEnd.h"

#include <cstdint>
#include <span>

namespace Orlevant {

// ODBC leaves open how much of a binary buffer a driver writes, and what
// SQL_C_DEFAULT stands for (MeasuresDriverWrites). The buffer is marked before
// the driver writes; the bytes it wrote are then told from its own answers (the
// indicator, whether it warned, the SQL type it describes) and from the bytes it
// changed, which it may write past the value (the SQLite driver clears a binary
// buffer past a text, and writes zeros or an empty text for a NULL).
class WrittenBytes {
public:
    // Fills the room with the mark.
    static void Mark(std::span<std::uint8_t> room);
    // The driver wrote into the room, with the indicator and the return code of
    // its fetch or execution; fixedSize is what SQL_C_DEFAULT stands for (0 for
    // a text or binary type, for another C type or while not known).
    void Note(std::span<const std::uint8_t> room, SQLLEN indicator, SQLRETURN result, std::uint32_t fixedSize);
    // A new result: what the driver showed of the last one's values is forgotten.
    void BeginResult() { textSeen_ = false; }
    // Whether SQL_C_DEFAULT has shown itself to stand for a text or binary type
    // in this result (the SQLite driver resolves it as the column is bound).
    bool TextSeen() const { return textSeen_; }

    // The bytes the driver wrote from the start of a buffer of the given length
    // (the driver's) and room, with the SQL type the value has: a fixed-size
    // value whole as its indicator tells, a binary or text value as long as its
    // indicator within the length, the length when cut (but nothing changed of
    // a number or date cut for a binary buffer: psqlODBC writes none of it), and
    // every byte changed beyond; never more than the length or the fixed size.
    SQLLEN Extent(SQLLEN length, SQLLEN room, SQLLEN indicator, std::int16_t sqlType, std::uint32_t fixedSize) const;

private:
    // Whether the last answer is a fixed-size value: its indicator tells its
    // size, and the driver changed no byte past it; one that warned and changed
    // none is a text cut to nothing.
    bool FixedValue(SQLLEN indicator, SQLLEN fixedSize) const;

    SQLLEN changed_ = 0;
    bool warned_ = false;
    bool textSeen_ = false;
};

}  // namespace Orlevant
