// ValueExtent: the bytes of a bound buffer that hold the driver's value.
#include "OdbcShmServer/ValueExtent.h"

#include "OdbcBridgeCommonLib/VxOdbcTypes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Orlevant {
namespace {

// What a SQL_C_DEFAULT buffer holds within its length before the driver writes:
// any byte but the zero of a terminator.
constexpr std::uint8_t UnwrittenByte = 0xA7;

// What it holds at a position past its length: never zero, and different from
// its neighbours, so that a fixed-size value written there is told from the
// fill however its own bytes look, short of matching this very run of bytes.
std::uint8_t UnwrittenByteAt(std::size_t position) {
    return static_cast<std::uint8_t>(1 + (position * 0x3B + 0x5C) % 255);
}

SQLLEN BinaryExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer) {
    const SQLLEN length = std::min(shape.length, shape.room);
    if (answer.indicator != SQL_NO_TOTAL && answer.indicator <= length) {
        return answer.indicator;
    }
    // A number or date cut for a binary buffer: psqlODBC writes none of it.
    if (FixedCTypeSize(DefaultCType(shape.sqlType)) != 0) {
        return 0;
    }
    return length;
}

// What the driver wrote into a SQL_C_DEFAULT buffer, seen in the buffer: a text
// is the one form that writes a zero where the fill has none, right after its
// characters (narrow or wide) or at the end of its length when cut; a
// fixed-size value is the one form that writes past the length.
class DefaultWrites {
public:
    DefaultWrites(const DriverBufferShape& shape, std::span<const std::uint8_t> written)
        : length_(std::clamp<SQLLEN>(shape.length, 0, static_cast<SQLLEN>(written.size()))), written_(written) {}

    // A zero the driver wrote at that position within the length.
    bool ZeroAt(SQLLEN position) const {
        return position >= 0 && position < length_ && written_[static_cast<std::size_t>(position)] == 0;
    }

    // Whether the driver wrote any byte from the length up to end.
    bool WrotePastLength(SQLLEN end) const {
        const auto last = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLLEN>(end, 0)), written_.size());
        for (auto position = static_cast<std::size_t>(length_); position < last; ++position) {
            if (written_[position] != UnwrittenByteAt(position)) {
                return true;
            }
        }
        return false;
    }

    // The end of a text cut to the length: its narrow terminator last, or its
    // wide one at the end of its whole characters, an odd length's last byte
    // left alone; 0 when none is there.
    SQLLEN CutTextEnd() const {
        if (ZeroAt(length_ - 1)) {
            return length_;
        }
        const SQLLEN wide = length_ / 2 * 2;
        const bool lastLeft = wide == length_ || written_[static_cast<std::size_t>(length_ - 1)] == UnwrittenByte;
        return lastLeft && ZeroAt(wide - 2) && ZeroAt(wide - 1) ? wide : 0;
    }

    // The bytes within the length up to the last one the driver changed.
    SQLLEN WrittenWithinLength() const {
        const auto within = written_.first(static_cast<std::size_t>(length_));
        const auto last = std::find_if(within.rbegin(), within.rend(), [](std::uint8_t byte) { return byte != UnwrittenByte; });
        return static_cast<SQLLEN>(within.rend() - last);
    }

    SQLLEN Length() const { return length_; }

private:
    SQLLEN length_;
    std::span<const std::uint8_t> written_;
};

SQLLEN DefaultExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer,
                     std::span<const std::uint8_t> written) {
    const DefaultWrites writes(shape, written);
    const SQLLEN indicator = answer.indicator;
    const SQLLEN room = static_cast<SQLLEN>(written.size());
    // A fixed-size value is written whole whatever the length: one longer than
    // a length of at least 1 that the driver did not cut is one. In a length of
    // 0 the SQLite driver cuts a text or binary value without a warning, and
    // there, as where the driver's answers leave a cut open, a value whose
    // bytes reach past the length is one.
    const bool notCut = !answer.mayBeCut && writes.Length() > 0;
    if (indicator > writes.Length() && (notCut || writes.WrotePastLength(indicator))) {
        return std::min(indicator, room);
    }
    // A text whole: its terminator, and the second byte of a wide one or a byte
    // the driver cleared after a narrow one (the SQLite driver clears the rest).
    if (indicator >= 0 && writes.ZeroAt(indicator)) {
        return writes.ZeroAt(indicator + 1) ? indicator + 2 : indicator + 1;
    }
    // A text cut, whose length the driver tells or not.
    if (indicator == SQL_NO_TOTAL || indicator + 1 >= writes.Length()) {
        if (const SQLLEN end = writes.CutTextEnd(); end != 0) {
            return end;
        }
    }
    // A binary value or a fixed-size value within the length.
    if (indicator != SQL_NO_TOTAL && indicator <= writes.Length()) {
        return indicator;
    }
    // Longer than the length and nothing of it past the length: a binary value
    // cut, as far as the driver wrote it, or a text cut to nothing (a wide one in
    // a length of 1; the SQLite driver writes nothing in a length of 0). Where
    // the driver warned of a cut it does not tie to a column, a fixed-size value
    // of the same row whose bytes past the length match the fill, byte for byte,
    // would look so too; and a binary value's last bytes that match the fill
    // stay the application's.
    return writes.WrittenWithinLength();
}

}  // namespace

bool MayHoldCutValue(SQLRETURN result, const RowDiagnostics& records, std::uint16_t number) {
    if (result != SQL_SUCCESS_WITH_INFO) {
        return false;
    }
    // A warning the driver gives no record for tells nothing of which value it is.
    if (records.empty()) {
        return true;
    }
    constexpr std::array<std::uint16_t, SqlStateUnits> cut{u'0', u'1', u'0', u'0', u'4', 0};
    return std::any_of(records.begin(), records.end(), [&](const RowDiagnostic& record) {
        if (record.state != cut) {
            return false;
        }
        const auto named = std::find_if(record.fields.begin(), record.fields.end(), [](const DiagnosticFieldAnswer& field) {
            return field.field == SQL_DIAG_COLUMN_NUMBER && field.result == SQL_SUCCESS && field.value.integer > 0;
        });
        return named == record.fields.end() || named->value.integer == number;
    });
}

void PrepareDefaultBuffer(std::span<std::uint8_t> room, SQLLEN length) {
    const auto within = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLLEN>(length, 0)), room.size());
    std::memset(room.data(), UnwrittenByte, within);
    for (std::size_t position = within; position < room.size(); ++position) {
        room[position] = UnwrittenByteAt(position);
    }
}

SQLLEN ValueExtent(const DriverBufferShape& shape, const DriverValueAnswer& answer,
                   std::span<const std::uint8_t> written) {
    if (!SQL_SUCCEEDED(answer.result) || (answer.indicator < 0 && answer.indicator != SQL_NO_TOTAL)) {
        return 0;
    }
    if (shape.cType == SQL_C_DEFAULT) {
        return DefaultExtent(shape, answer, written.first(std::min<std::size_t>(
                                                written.size(), static_cast<std::size_t>(std::max<SQLLEN>(shape.room, 0)))));
    }
    return BinaryExtent(shape, answer);
}

}  // namespace Orlevant
