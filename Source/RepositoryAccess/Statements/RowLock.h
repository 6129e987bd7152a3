// LockRow: a repository row that no other writer can change until this writer's transaction ends.
#pragma once

#include "Platform/Mfc/CString.h"

class MetaStatement;

// Selects the row of table whose keyColumn holds key and locks it against every
// other writer until the transaction open on statement ends: a second writer of
// the same row waits here, and once the first has committed it reads what that
// one wrote. The lock is taken the way the repository's product locks one row;
// SQLite has no row locks, and its transactions are kept apart by the lock on the
// whole database that each takes when it opens (MetaTransaction). found tells
// whether the row is there. False when the select failed (reported through the
// central check with failureMessage).
bool LockRow(MetaStatement& statement, const char* table, const char* keyColumn, int key, bool& found,
             const CString& failureMessage);
