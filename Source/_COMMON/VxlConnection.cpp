// structVxlConnection moves: copies that hand over the target-key set and the SSIS connection map.
#include "_COMMON/VxlConnection.h"

#include <utility>

namespace {

// Called after the copy, so a failed copy leaves the source as it was.
void TakeOverKeysAndConnections(structVxlConnection& destination, structVxlConnection& source) {
    destination.targetKeys = std::move(source.targetKeys);
    source.targetKeys.clear();
    destination.connectString.ssisConnections = std::move(source.connectString.ssisConnections);
    source.connectString.ssisConnections.clear();
}

}  // namespace

structVxlConnection::structVxlConnection(structVxlConnection&& other) : structVxlConnection(std::as_const(other)) {
    TakeOverKeysAndConnections(*this, other);
}

structVxlConnection& structVxlConnection::operator=(structVxlConnection&& other) {
    if (this != &other) {
        *this = std::as_const(other);
        TakeOverKeysAndConnections(*this, other);
    }
    return *this;
}
