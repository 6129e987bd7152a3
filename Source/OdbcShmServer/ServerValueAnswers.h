// The values of the calls that answer a text or a number into the caller's
// buffer: asked of the driver so that the caller gets what it writes in process.
#pragma once

#include "ServerCallArguments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace Orlevant {

// Text, a number as wide as the driver writes it, or a value that the driver
// manager writes as an SQLLEN or SQLULEN: 64 bits in a 64-bit program, whatever
// the server's own build writes (the i386 server's driver manager writes 32).
enum class ValueShape { Text, Number, Length };

// A value's answer: the return code, the value to copy out and the length told.
template <class Length>
struct ValueAnswer {
    SQLRETURN result = SQL_SUCCESS;
    OdbcValue value;
    Length length = 0;
    bool nothingWritten = false;
    // The text was cut here for the caller's buffer, not by the driver.
    bool cut = false;
    // The bytes of a number the driver wrote, before any widening (AskNumber).
    std::size_t width = 0;

    ReplyWriter ToReply() const {
        using WireLength = std::conditional_t<sizeof(Length) == sizeof(std::int16_t), std::int16_t, std::int32_t>;
        return Reply(result, value, static_cast<WireLength>(length));
    }
};

inline OdbcValue BytesValue(const std::uint8_t* bytes, std::size_t count) {
    OdbcValue value;
    value.kind = ToWire(OdbcValueKind::Bytes);
    value.narrowText.assign(bytes, bytes + count);
    return value;
}

// A number as the driver writes it: the call is made twice, into bytes of 0x00
// and of 0xFF, and the bytes it wrote are those that both calls left the same,
// so that the caller's buffer receives them and no others, as in process. The
// second call's return code and length are answered. A caller that knows how
// many bytes the driver writes of this number (an earlier answer's width)
// gives them, and the call is made once. A value of the driver manager's
// SQLLEN or SQLULEN that the server's build writes in 32 bits is widened with
// its sign to the 64 bits of a 64-bit program.
template <class Length, class Call>
ValueAnswer<Length> AskNumber(ValueShape shape, std::int64_t bufferLength, Call&& call,
                              std::size_t knownWidth = 0) {
    ValueAnswer<Length> answer;
    std::array<std::uint8_t, sizeof(std::uint64_t)> zeros{};
    // A number's buffer length is the caller's, for the driver manager to judge.
    const auto asked = static_cast<Length>(bufferLength);
    answer.result = call(zeros.data(), asked, &answer.length);
    if (!SQL_SUCCEEDED(answer.result)) {
        answer.value = BytesValue(nullptr, 0);
        return answer;
    }
    std::size_t written = std::min(knownWidth, zeros.size());
    if (knownWidth == 0) {
        std::array<std::uint8_t, sizeof(std::uint64_t)> ones{};
        ones.fill(0xFF);
        answer.result = call(ones.data(), asked, &answer.length);
        while (written < zeros.size() && zeros[written] == ones[written]) {
            ++written;
        }
    }
    answer.width = written;
    if (shape == ValueShape::Length && written == sizeof(SQLLEN) && sizeof(SQLLEN) < sizeof(std::int64_t)) {
        SQLLEN narrow = 0;
        std::memcpy(&narrow, zeros.data(), sizeof narrow);
        const auto wide = static_cast<std::int64_t>(narrow);
        std::memcpy(zeros.data(), &wide, sizeof wide);
        written = sizeof wide;
    }
    answer.value = BytesValue(zeros.data(), written);
    return answer;
}

// A text, asked for whole and cut for the caller's buffer here: the driver
// manager's own texts and the drivers' mishandle short buffers (unixODBC writes a
// wide one's terminator past it and overruns the i386 server's buffer of length
// 0, SQLite3 ODBC leaves the terminator out), and ODBC's cut is the same for all.
// A call that writes nothing (psqlODBC's translation library, unixODBC's wide
// message field of a psqlODBC record) gets nothing written for the caller.
// A caller that asks the same text again and again may ask it first in fewer
// units (leastUnits) than a caller's call is given at least, and again whole
// where it is cut there.
template <class Unit, class Length, class Call>
ValueAnswer<Length> AskText(std::int64_t bufferLength, Call&& call, std::int64_t leastUnits = DiagnosticTextUnits) {
    constexpr auto unit = static_cast<std::int64_t>(sizeof(Unit));
    // No text begins with this unit: not UTF-8, not UTF-16 of a character.
    constexpr Unit NothingWritten = static_cast<Unit>(~Unit{0});
    const std::int64_t capacityBytes = std::clamp<std::int64_t>(bufferLength, 0, (TextOutMostUnits - 1) * unit);
    const std::int64_t askedBytes = std::max<std::int64_t>(capacityBytes, leastUnits * unit);
    TextOut<Unit> out(askedBytes / unit);
    ValueAnswer<Length> answer;
    answer.value = BytesValue(nullptr, 0);
    // A negative length is the driver manager's to judge (it refuses some), and
    // leaves no room for a text: its answer stands, and nothing is written.
    if (bufferLength < 0) {
        answer.result = call(out.Data(), static_cast<Length>(bufferLength), &answer.length);
        return answer;
    }
    out.Data()[0] = NothingWritten;
    answer.result = call(out.Data(), static_cast<Length>(askedBytes), &answer.length);
    if (!SQL_SUCCEEDED(answer.result)) {
        return answer;
    }
    // A call that writes nothing into the whole buffer answers the caller's
    // length as the driver answers it, into the server's buffer again.
    if (out.Data()[0] == NothingWritten) {
        answer.nothingWritten = true;
        answer.result = call(out.Data(), static_cast<Length>(capacityBytes), &answer.length);
        return answer;
    }
    bool cut = false;
    if constexpr (sizeof(Unit) == sizeof(SQLWCHAR)) {
        answer.value.kind = ToWire(OdbcValueKind::WideText);
        std::tie(answer.value.wideText, cut) = CutForCaller(out.Bare(), capacityBytes / unit);
    } else {
        answer.value.kind = ToWire(OdbcValueKind::NarrowText);
        std::tie(answer.value.narrowText, cut) = CutForCaller(out.Bare(), capacityBytes);
    }
    // ODBC's rule: a text is cut when its whole length leaves no room for the
    // terminator (an empty one too, in no room at all), also where the text read
    // ends at a NUL before it (psqlODBC's narrow information under unixODBC
    // arrives as UTF-16).
    const std::int64_t units = static_cast<std::int64_t>(answer.length) / unit;
    answer.cut = cut || units >= capacityBytes / unit;
    answer.result = WithCut(answer.result, answer.cut);
    return answer;
}

// The reply of the information, diagnostic-field and attribute calls, by the value's shape.
// What a caller that asks the same value again and again has learnt of it.
struct AskHints {
    // The bytes the driver writes of the number (AskNumber); 0 when not known.
    std::size_t numberWidth = 0;
    // The units a text is first asked in (AskText).
    std::int64_t textUnits = DiagnosticTextUnits;
};

template <class Unit, class Length, class Call>
ValueAnswer<Length> AskValue(ValueShape shape, std::int64_t bufferLength, Call&& call, const AskHints& hints = {}) {
    return shape == ValueShape::Text ? AskText<Unit, Length>(bufferLength, call, hints.textUnits)
                                     : AskNumber<Length>(shape, bufferLength, call, hints.numberWidth);
}

}  // namespace Orlevant
