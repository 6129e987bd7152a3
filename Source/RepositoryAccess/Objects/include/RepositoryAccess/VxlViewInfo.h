// structVxlViewInfo: the definition of a view or dimension view as the view reader finds it.
#pragma once

#include "Platform/Mfc/CString.h"

struct structVxlViewInfo {
    CString typeIndicator;  // one letter; "U" marks a definition the user wrote
    int userDefined = 0;
    int completeStatement = 0;  // the user's definition is a whole CREATE, ALTER or REPLACE
    int replace = 0;
    int distinct = 0;
    CString viewWhere;
    CString definition;  // user-defined views only
    CString lockMode;    // views only; empty for a dimension view
};
