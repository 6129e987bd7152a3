// RunInTransaction: repository writes on one slot that are stored all together or not at all.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"

// Takes a slot, turns autocommit off and runs body on the statement, then commits
// (a failed commit reported with commitMessage). False, with everything body wrote
// rolled back, when no slot or transaction can be had, body returns false (it has
// reported why) or the commit fails.
bool RunInTransaction(CVxlMetaCom& meta, const CString& commitMessage,
                      const std::function<bool(MetaStatement&)>& body);

// Runs each statement in turn under check with its own failure message, the
// cursor closed between them, and commits them together; false, everything rolled
// back, at the first failure.
bool RunStatementsInTransaction(CVxlMetaCom& meta, std::initializer_list<std::pair<CString, CString>> statements,
                                const MetaCheck& check, const CString& commitMessage);
