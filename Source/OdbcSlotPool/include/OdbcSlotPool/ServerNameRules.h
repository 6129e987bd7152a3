// ServerNameRules: the rules for names that a live server applies, asked of the server and its driver.
#pragma once

#include <sql.h>

#include <optional>

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"

namespace Orlevant {

// The rules for names of the server that connection reaches, a server of dbType:
// - the PostgreSQL family (and any type whose driver names PostgreSQL as its
//   product): max_identifier_length in bytes, the reserved and type-or-function-name
//   keywords of pg_get_keywords(), and server_encoding, in which the server counts
//   the bytes of a name (asked of the server for each name where it is not UTF-8);
// - any other type: the driver's SQL_MAX_IDENTIFIER_LEN, SQL_MAX_TABLE_NAME_LEN and
//   SQL_MAX_COLUMN_NAME_LEN where it gives them; the words of a type we do not know are
//   the driver's SQL_KEYWORDS, those of a known type its documentation's reserved
//   words (the driver's list holds words the server takes as names too).
// What the driver does not give is the type's documented rule (DocumentedNameRules);
// a type we do not know then keeps names of any length. The returned rules may ask
// the server again while connection stays open: it must outlive them. Nothing, with
// why set, when the PostgreSQL family's server cannot be asked.
std::optional<NameRules> AskServerNameRules(SQLHDBC connection, int dbType, CString& why);

}  // namespace Orlevant
