// StoredStatementNames: the names a stored statement writes out, held to the limit of the server it runs on.
#pragma once

#include <optional>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"

namespace Orlevant::TargetAccess {

// A name a statement writes out that its server would not keep whole, and why.
struct NameCutByServer {
    CString name;
    CString why;  // the end of "<name> is ...", as WhyTooLongFor gives it
};

// The first name (a plain word or a quoted name, as the server takes it) of statement
// that is longer than rules keep, counted as the server counts, in any reading of the
// rules' type (StatementTokens.h): the PostgreSQL family would cut it to the name of
// another object and run the statement on that one. What literals, comments and
// dollar-quoted bodies hold is no name of the statement. Nothing when every name is
// kept whole. Never fails.
std::optional<NameCutByServer> NameTheServerWouldCut(const CString& statement, const NameRules& rules);

}  // namespace Orlevant::TargetAccess
