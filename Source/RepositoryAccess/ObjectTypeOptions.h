// The option texts of a user-defined object type, parsed into its record.
#pragma once

#include "RepositoryAccess/VxlObjectType.h"

// Sets the optional values of the type from its options (already in the record)
// and its index options; a token that is missing or malformed leaves its value
// absent. The regular foreign-key index kind is named for repositoryDbType.
// Never fails.
void ParseObjectTypeOptions(structVxlObjectType& type, const CString& indexOptions, int repositoryDbType);
