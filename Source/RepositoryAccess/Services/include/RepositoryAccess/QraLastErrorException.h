// The failure of making a QRA client: the reason a connection's service cannot be asked.
#pragma once

#include "Platform/Mfc/CString.h"

namespace Orlevant::QRA {

// Thrown by value by CVxlMetaCom::CreateQraClient and caught by the QRA methods,
// which turn it into a false result with this text.
struct LastErrorException {
    CString message;
};

}  // namespace Orlevant::QRA
