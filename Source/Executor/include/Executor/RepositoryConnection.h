// The executor's own connections to the metadata repository.
#pragma once

// True when the repository is connected and the repository-access objects are
// ready; on failure the reason is logged and nothing is disconnected.
bool ConnectODBCDW();
// Closes both repository connections and the environment; always true.
bool DisconnectODBCDW();
