// ViewReplicationRows: the repository rows of a view's replicas, read for their target statements.
#pragma once

#include <vector>

#include "_COMMON/VxlViewReplication.h"

class CVxlMetaCom;

// Appends the replicas of the view sourceKey to rows, in their order. False, with rows
// unchanged, when a repository call failed or a text of a row is stored longer than its
// field ("The <text> of view replica <key> is too long; ..."): the repository has
// reported it and holds its diagnostics.
bool ReadViewReplicationRows(CVxlMetaCom& meta, int sourceKey, std::vector<structVxlViewReplication>& rows);
