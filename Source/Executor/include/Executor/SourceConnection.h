// The connection on which the SQL block's statements run.
#pragma once

// Reads the run's connection record (0: the data warehouse's own) into the run
// state and sets the event level from its notes; false (logged) when not found or
// a value does not fit its field.
bool ReadSourceConnection();
// Connects to the source data source; false (logged) on failure, the handles then
// staying allocated until DisconnectODBCSource.
bool ConnectODBCSource();
// Disconnects and frees the source connection, then its environment; nothing to do
// when they are not allocated. Always true.
bool DisconnectODBCSource();
