// Blanking of the columns that a per-type repository table does not have.
#pragma once

#include "Platform/Mfc/CString.h"

// Replaces, in sql itself, every reference to a column that some per-type table
// lacks by "CAST(NULL AS CHAR)" (key columns by 0), so that one select list runs
// against every type's table. Kind "TABLE" rewrites table columns, any other kind
// column-table columns; dbType is not consulted. Returns a copy of the result;
// never fails. Plain substring replacement, without word boundaries.
CString MapColumnTemplate(CString& sql, int dbType, const CString& kind);
