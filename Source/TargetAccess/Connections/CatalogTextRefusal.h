// CatalogTextRefusal: a text a target's catalog answers, taken whole or refused.
#pragma once

#include <sql.h>

#include <initializer_list>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/BoundTextColumns.h"

namespace Orlevant {
class TextColumn;
}

namespace Orlevant::TargetAccess {

class TargetOperations;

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

// The refusal of the first of a row's texts that cannot be used, each named
// "<description> of <owner>"; empty when all can.
CString CatalogTextRefusal(std::initializer_list<DescribedText> texts, const CString& owner);

// Reports a refused answer as the read's failure: the cursor of statement is closed,
// lastError holds the refusal and the view shows it under sql as caption. True when
// there was a refusal; false, with nothing done, for an empty one.
bool ReportCatalogRefusal(TargetOperations& operations, SQLHSTMT statement, const CString& sql,
                          const CString& refusal);

}  // namespace Orlevant::TargetAccess
