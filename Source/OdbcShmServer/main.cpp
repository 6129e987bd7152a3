// VxOdbcShmServer: serves the ODBC bridge of the program that started it, until that program hangs up.
#include "ServerProcess.h"
#include "SharedMemoryBufferServer.h"

#include "OdbcBridgeCommonLib/ThreadManagementMessages.h"

#include <cstdio>
#include <cstring>

// Standard output belongs to the program that started the server; the server
// speaks only on standard error, and only when it cannot serve at all.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "VxOdbcShmServer: expected the management channel's name as the only argument\n");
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
    return Orlevant::ServerProcess(std::move(management)).Run();
}
