// InsertHierarchyRows: a dimension hierarchy's header and links, written inside the caller's transaction.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"

inline constexpr const char* kAddHierarchyMessage = "Unable to add a hierarchy";

// Inserts the header of the object's hierarchy (name and description as
// parameters) and one link per (parent, child) column pair, all on statement.
// False at the first failure, reported through the central check with
// kAddHierarchyMessage; the caller's transaction then undoes the rest.
bool InsertHierarchyRows(MetaStatement& statement, int objectKey, const CString& name, const CString& description,
                         const std::vector<std::pair<int, int>>& links);
