// structVxlProcedureInfo: one procedure object as the target operations call it.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"

// Filled by the procedure reader and passed by value to one call of the target
// operations. On input to the reader procKey (or, when it is 0 or less, procName)
// names the procedure.
struct structVxlProcedureInfo {
    int procKey = 0;
    int procConnectKey = 0;
    int targetKey = 0;  // 0: no target
    CString terminator;
    int dbType = 0;
    int effectiveDbType = 0;
    int templateKey = 0;
    CString procTypeCode;  // a procedure type letter
    CString lockInd;
    bool useProcConnection = false;
    CString procName;
    CString procDatabase;  // qualifies the name on Teradata
    CString procSchema;    // qualifies the name on DB2
    CString purpose;
    CString author;
    CString status;
    CString created;
    CString updated;
    CString compiled;
    CString userName;
    CString state;  // "Generated" or "Modified"
    CString documentation;
    std::vector<std::pair<CString, CString>> parameters;  // name, value
    CString procSqlName;
    CString callName;
    CString spareProcTexts[3];
    // The argument list a drop names the procedure with; empty until a drop on
    // Netezza reads it from the catalog.
    CString argumentList;
};
