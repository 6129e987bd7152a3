// structVxlUiConfig: one named UI configuration document.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlUiConfig {
    int key = 0;
    CString type;
    CString description;
    CString configText;  // the JSON document
    CString name;
};
