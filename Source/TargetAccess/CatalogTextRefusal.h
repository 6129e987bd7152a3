// CatalogTextRefusal: a text a target's catalog answers, taken whole or refused.
#pragma once

#include <sql.h>

#include "Platform/Mfc/CString.h"

namespace Orlevant {
class TextColumn;
}

namespace Orlevant::TargetAccess {

// Why the catalog's answer read into text cannot be used as it stands, what naming
// it ("The argument list of procedure p"): "<what> is too long; maximum allowed
// length is <n>." when it holds more characters than text takes, or "<what> holds a
// NUL character; it is never used cut." when a NUL hides its rest. Cut either way,
// it would drop, name or compare something other than what the catalog holds.
// Empty when the answer is whole; a NULL answer is whole.
CString CatalogTextRefusal(const TextColumn& text, const CString& what);

// The same for an answer fetched as SQL_C_CHAR into a buffer of bufferSize bytes,
// its terminator included, with the driver's length indicator; n is bufferSize - 1.
CString CatalogTextRefusal(const char* buffer, SQLLEN bufferSize, SQLLEN indicator, const CString& what);

}  // namespace Orlevant::TargetAccess
