// GuardedBuffer: an application's buffer between guard bytes, and what one call left in it.
#pragma once

#include <sql.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BridgeRoads.h"

namespace VxlTest {

// Wider than any write around a buffer seen in process (unixODBC's SQLGetDiagField
// of SQLite's records writes hundreds of bytes around one of length 0 or -1).
constexpr std::size_t GuardBytes = 4096;
constexpr std::uint8_t Fill = 0xA5;
// Preset before each call; no driver leaves a length at this.
constexpr SQLLEN UntouchedLength = 7777;

// An application's buffer between guard bytes that no driver and no bridge may write.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t size) : bytes_(size + 2 * GuardBytes) {}
    void Refill() { std::fill(bytes_.begin(), bytes_.end(), Fill); }
    SQLPOINTER Data() { return bytes_.data() + GuardBytes; }
    std::vector<std::uint8_t> Region(std::size_t most) const {
        const std::size_t size = std::min(most, bytes_.size() - 2 * GuardBytes);
        return {bytes_.begin() + GuardBytes, bytes_.begin() + static_cast<std::ptrdiff_t>(GuardBytes + size)};
    }
    bool GuardsKept() const {
        const auto kept = [](auto first, auto last) { return std::all_of(first, last, [](auto b) { return b == Fill; }); };
        return kept(bytes_.begin(), bytes_.begin() + GuardBytes) && kept(bytes_.end() - GuardBytes, bytes_.end());
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// What one call left in the application's buffers.
struct CallOutcome {
    SQLRETURN result = SQL_SUCCESS;
    std::string state;
    SQLLEN length = 0;
    std::vector<std::uint8_t> bytes;
    bool guardsKept = true;

    bool operator==(const CallOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CallOutcome& call) {
    return out << "result " << call.result << " " << call.state << " length " << call.length << " bytes "
               << Hex(call.bytes) << (call.guardsKept ? "" : " WROTE PAST THE BUFFER");
}

// The same text call's outcome, but for a buffer that unixODBC's
// SQLGetDiagFieldW leaves as it was in process with a successful answer and a
// length that is not the text's (psqlODBC's message never arrives there): the
// bridge, which gives the record's message there instead (compared with
// SQLGetDiagRec in process by InterfaceAnswersRoadTest), succeeds too.
inline bool SameDiagnosticText(const CallOutcome& bridged, const CallOutcome& inProcess) {
    if (bridged == inProcess) {
        return true;
    }
    const auto untouched = [](auto first, auto last) { return std::all_of(first, last, [](auto b) { return b == Fill; }); };
    return untouched(inProcess.bytes.begin(), inProcess.bytes.end()) && SQL_SUCCEEDED(inProcess.result) &&
           SQL_SUCCEEDED(bridged.result) && bridged.guardsKept;
}

}  // namespace VxlTest
