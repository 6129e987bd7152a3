// Finding the SQL block of the run's object and the connection it runs on.
#pragma once

#include "Platform/Mfc/CString.h"

// Reads the procedure key of the object's action, the procedure header and the
// connection of the object's target into the run state; true only for an "ODBC
// SQL" ('B') procedure. Every failure is logged.
bool LookupProcedure();

// An object looked up by name with its load-table schema and tablespace.
struct ObjectNameRecord {
    CString name;
    int objectType = 0;
    int objectKey = 0;
    CString schema;
    CString tablespace;
};

// Finds the object by name (any letter case) on repository connection 2; false
// when it does not exist, a query failed or its schema or tablespace is longer than
// its field (failures and refusals are logged).
bool LookupObjectByName(ObjectNameRecord& record);
// The value of a named repository parameter (the last row wins); empty when none,
// and empty with the refusal logged when a value cannot be read whole.
void LookupParameter(const char* name, CString& value);
