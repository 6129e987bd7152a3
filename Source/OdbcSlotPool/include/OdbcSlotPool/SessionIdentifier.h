// SessionIdentifier: tells an Oracle session which user works through it.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"

namespace Orlevant {

// Runs the call that names user as the session's client identifier on statement,
// the name bound as a parameter so that it can only ever be the value, and leaves
// the statement closed, unbound and without parameters, so no binding outlives the
// call. Failures are not looked at: the identifier only labels the session.
void AnnounceSessionIdentifier(SQLHSTMT statement, const CString& user);

}  // namespace Orlevant
