// structVxlConnectionTargetEntry: one connection with one of its targets, as the connection lists give them.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlConnectionTargetEntry {
    int connectKey = 0;
    int connectType = 0;  // ConnectionType, from the stored letter
    int dbType = 0;       // as stored; 0 when unset
    int targetKey = 0;    // 0 for a connection without targets
    bool otherDbType = false;      // a database type set and not the repository's
    bool isDataWarehouse = false;  // the data warehouse's own connection
    CString connectName;
    CString targetName;   // "<NoTarget>" for a connection without targets
    CString displayName;  // connectName ":" targetName
    CString database;
    CString schema;
};
