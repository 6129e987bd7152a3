// Reading and checking the bridge's channel size setting.
#include "OdbcClientLib/BridgeChannelSetting.h"

#include "OdbcBridgeCommonLib/ThreadChannelSize.h"
#include "OdbcClientLib/RefusedCallException.h"
#include "Platform/Env/Environment.h"
#include "VxOdbcShmBackEndImpl.h"

#include <optional>
#include <string>

namespace Orlevant {

// Takes the thread channel size from an environment variable, or the built-in default when the
// variable is not set.
std::uint32_t BridgeChannelSize() {
    const std::optional<std::string> setting = Platform::Env::GetEnvironmentVariable(BridgeChannelVariable);
    if (!setting) {
        return ThreadChannelSize;
    }
    if (const std::optional<std::uint32_t> size = ParseThreadChannelSize(*setting)) {
        return *size;
    }
    // A value that does not parse stops the call and does not fall back to the default, so a
    // mistyped setting cannot go unnoticed. The message quotes the value and the rule it has to
    // meet.
    throw RefusedCallException(GeneralErrorState, std::string(BridgeChannelVariable) + "=" + *setting +
                                                      " is no thread channel size for the ODBC bridge: expected " +
                                                      ThreadChannelSizeRule());
}

}  // namespace Orlevant
