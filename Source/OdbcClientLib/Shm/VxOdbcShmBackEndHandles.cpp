// VxOdbcShmBackEnd: handles tagged with the server start that gave them, and the environments of ended servers.
#include "VxOdbcShmBackEndImpl.h"

namespace Orlevant {
namespace {

constexpr int HandleStartShift = 32;

// The upper half of the server's number widened with its sign.
std::uint64_t SignHalf(std::uint32_t number) noexcept { return (number & 0x80000000U) != 0 ? 0xFFFFFFFFU : 0U; }

// The start is laid over the upper half of the server's number widened with its
// sign, so that the first server's handles read as the numbers themselves.
std::uint64_t StartOf(VxOdbcHandle handle) noexcept {
    const auto number = static_cast<std::uint32_t>(handle);
    return ((std::uint64_t{handle} >> HandleStartShift) ^ SignHalf(number)) & 0xFFFFFFFFU;
}

// Starts run below 2^31: a handle that reads as a later one is none that a
// server gave, and is refused as a number that cannot travel.
constexpr std::uint64_t StartLimit = 0x80000000U;

}  // namespace

VxOdbcHandle VxOdbcShmBackEnd::Impl::ClientHandle(std::int32_t handle, std::uint64_t start) noexcept {
    if (handle == 0) {
        return 0;
    }
    const auto number = static_cast<std::uint32_t>(handle);
    return static_cast<VxOdbcHandle>((((start % StartLimit) ^ SignHalf(number)) << HandleStartShift) | number);
}

bool VxOdbcShmBackEnd::Impl::FromEndedServer(VxOdbcHandle handle) const noexcept {
    const std::uint64_t start = StartOf(handle);
    return handle != 0 && start < StartLimit && start != server.Generation() % StartLimit;
}

std::int32_t VxOdbcShmBackEnd::Impl::ServerHandle(VxOdbcHandle handle) const {
    if (StartOf(handle) >= StartLimit) {
        return CheckedCastToInt32(static_cast<std::int64_t>(handle));
    }
    if (FromEndedServer(handle)) {
        throw RefusedCallException(LinkFailureState, EndedServerMessage);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(handle));
}

VxOdbcHandle VxOdbcShmBackEnd::Impl::LiveEnvironment(VxOdbcHandle environment) {
    if (!FromEndedServer(environment)) {
        return environment;
    }
    std::lock_guard lock(environmentMutex);
    const auto found = liveEnvironments.find(environment);
    if (found != liveEnvironments.end() && !FromEndedServer(found->second)) {
        return found->second;
    }
    const std::uint64_t start = server.Generation();
    ReplyPayload reply(Call(VxOdbcCallCode::AllocEnv));
    const auto result = reply.Read<std::int16_t>();
    const VxOdbcHandle allocated = ClientHandle(reply.Read<std::int32_t>(), start);
    if (!SQL_SUCCEEDED(result)) {
        throw RefusedCallException(LinkFailureState, EndedServerMessage);
    }
    liveEnvironments[environment] = allocated;
    return allocated;
}

SQLRETURN VxOdbcShmBackEnd::Impl::ForgetEndedEnvironment(VxOdbcHandle environment) {
    std::optional<VxOdbcHandle> standIn;
    {
        std::lock_guard lock(environmentMutex);
        const auto found = liveEnvironments.find(environment);
        if (found != liveEnvironments.end()) {
            standIn = found->second;
            liveEnvironments.erase(found);
        }
    }
    if (standIn && !FromEndedServer(*standIn)) {
        CallForReturnCode(VxOdbcCallCode::FreeEnv, ServerHandle(*standIn));
    }
    return SQL_SUCCESS;
}

}  // namespace Orlevant
