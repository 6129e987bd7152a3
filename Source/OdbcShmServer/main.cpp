// VxOdbcShmServer: serves the ODBC bridge of the program that started it, until that program hangs up.
#include "OdbcShmServer/ServerCalls.h"
#include "OdbcShmServer/ServerProcess.h"
#include "OdbcShmServer/SharedMemoryBufferServer.h"

#include "OdbcBridgeCommonLib/ThreadChannelSize.h"
#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"
#include "OdbcDriverManager/VxOdbcDirectBackEnd.h"
#include "Platform/Env/Environment.h"
#include "Platform/Env/FileSizeLimit.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

// Standard output belongs to the program that started the server; the server
// speaks only on standard error, and only when it cannot serve at all.
int main(int argc, char** argv) {
    // A driver's file that outgrows the file-size limit the server was started
    // with fails that driver's call; it must not end the server and every call with it.
    Platform::Env::FailWritesBeyondFileSizeLimit();
    if (argc != 3) {
        std::fprintf(stderr, "VxOdbcShmServer: expected the management channel's name and the thread channels' "
                             "size as the arguments\n");
        return 2;
    }
    // The client's size and no other: the server reads no setting of its own
    // that could disagree with the channels the client makes.
    const std::optional<std::uint32_t> threadChannelSize = Orlevant::ParseThreadChannelSize(argv[2]);
    if (!threadChannelSize) {
        std::fprintf(stderr, "VxOdbcShmServer: thread channel size %s unusable: expected %s\n", argv[2],
                     Orlevant::ThreadChannelSizeRule().c_str());
        return 2;
    }
    int error = 0;
    auto management = Orlevant::SharedMemoryBufferServer::Open(
        Orlevant::ManagementChannelSize, Platform::Ipc::Descriptor(Orlevant::ManagementMemoryDescriptor),
        Platform::Ipc::Descriptor(Orlevant::ManagementDoorbellDescriptor), error);
    if (management == nullptr) {
        std::fprintf(stderr, "VxOdbcShmServer: management channel %s unusable: %s\n", argv[1], std::strerror(error));
        return 2;
    }
    // The driver manager converts between narrow and wide text by the locale: the
    // server's must be the program's, whichever driver connects first.
    Platform::Env::EnsureUtf8Locale();
    // The driver manager of this process's architecture, the same one that the
    // in-process back end loads.
    Orlevant::ServerCalls calls([] { return std::make_unique<Orlevant::VxOdbcDirectBackEnd>(); });
    const Orlevant::CallHandler handler = [&calls](std::uint32_t code, Orlevant::BufferView& arguments) {
        return calls.Answer(code, arguments);
    };
    return Orlevant::ServerProcess(std::move(management), handler, *threadChannelSize).Run();
}
