// structVxlViewReplication: one vx_view_repl row with its target and connection.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlViewReplication {
    int rowState = 0;
    int replKey = -1;  // -1: NULL
    CString viewName;
    int targetKey = 0;
    CString schema;    // the target's schema when targetKey is above 0
    CString database;  // the target's database when targetKey is above 0
    CString description;
    int active = 1;  // 0 only for vr_active "N"
    int order = 0;
    CString viewWhere;
    CString typeInd;
    CString attributes;
    CString lockMode;
    int connectKey = 0;
};
