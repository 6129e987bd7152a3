// The executor's own connections to the metadata repository.
#pragma once

// True when the repository is connected and the repository-access objects are
// ready. On failure the reason is logged, the run is aborted (AbortRun) and the
// handles stay allocated until DisconnectODBCDW.
bool ConnectODBCDW();
// Disconnects and frees both repository connections, the second first, then the
// environment; nothing to do when they are not allocated. Always true.
bool DisconnectODBCDW();
