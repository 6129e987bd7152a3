// structVxlTypeTablespaces: the default tablespaces of one object type.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlTypeTablespaces {
    int objectTypeKey = 0;
    CString tablespace;
    CString indexTablespace;
};
