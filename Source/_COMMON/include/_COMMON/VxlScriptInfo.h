// structVxlScriptInfo: one host script object with its target, as its reader fills it.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/ProcedureTypes.h"

// On input to the reader scriptKey (or, when it is 0 or less, scriptName) names
// the script.
struct structVxlScriptInfo {
    int scriptKey = 0;
    int scriptConnectKey = 0;
    int targetKey = 0;  // 0: no target
    CString terminator;
    int dbType = 0;
    int effectiveDbType = 0;
    int templateKey = 0;
    ScriptType scriptType;
    CString lockInd;
    CString scriptName;
    CString database;
    CString schema;
    CString purpose;
    CString author;
    CString status;
    CString created;
    CString updated;
    CString compiled;
    CString userName;
    CString state;  // "Generated" or "Modified"
    CString documentation;
    CString spare[2];
};
