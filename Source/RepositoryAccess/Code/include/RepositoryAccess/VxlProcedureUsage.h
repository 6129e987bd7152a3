// structVxlProcedureUsage: one object or source mapping that uses a procedure.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlProcedureUsage {
    int objType = 0;  // 69 for a source mapping
    int objKey = 0;   // the object key, or the source-mapping key
    CString name;     // the object name, or the source mapping's table name
    bool usedAsBuildKey = false;
    bool usedAsUpdateKey = false;
    bool usedAsProcedureKey = false;
    bool usedAsGetKey = false;
};
