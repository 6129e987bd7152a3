// Update processing type names as the update option strings spell them.
#include "UpdateOptionText.h"

namespace {

constexpr int kHighestProcessingType = 7;  // the one without a name ends the search

}  // namespace

CString UpdateProcessingName(int type) {
    switch (type) {
        case 1: return "Cursor";
        case 2: return "Sorted Cursor";
        case 3: return "Set";
        case 4: return "Set+Cursor";
        case 5: return "Merge";
        case 6: return "Bulk Bind";
        default: return "";
    }
}

int UpdateProcessingFromName(CString name) {
    name.Trim();
    for (int type = 1; type <= kHighestProcessingType; ++type) {
        if (name.CompareNoCase(UpdateProcessingName(type)) == 0) {
            return type;
        }
    }
    return -1;
}
