// Encoding of the create-server-thread reply as a two-alternative value.
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"

#include <stdexcept>
#include <string>

namespace Orlevant {

// Carries the result as two 32-bit numbers, the alternative's index and then its value; as both
// alternatives are built from the same kind of number, the index alone tells them apart, and one
// above 1 throws before the value is read.
CreateServerThreadResult ReadCreateServerThreadResult(BufferView& view) {
    const auto alternative = view.Read<std::uint32_t>();
    if (alternative > 1) {
        throw std::runtime_error("Invalid index " + std::to_string(alternative) + " for variant of size 2");
    }
    const auto value = view.Read<std::uint32_t>();
    if (alternative == 0) {
        return CreateServerThreadResult(std::in_place_index<0>, value);
    }
    return CreateServerThreadResult(std::in_place_index<1>, value);
}

void WriteCreateServerThreadResult(BufferView& view, const CreateServerThreadResult& result) {
    view.Write(static_cast<std::uint32_t>(result.index()));
    view.Write(result.index() == 0 ? std::get<0>(result) : std::get<1>(result));
}

}  // namespace Orlevant
