// structVxlIndexList: the indexes of one object that are to be processed.
#pragma once

#include "Platform/Mfc/CArrays.h"
#include "Platform/Mfc/CString.h"

// Entry i of the three arrays describes the same index; all have count entries.
struct structVxlIndexList {
    int objKey = 0;  // an object key, or an index key, set by the caller
    int count = 0;
    CUIntArray indexKeys;
    CStringArray indexNames;
    CByteArray preDropFlags;  // 1: dropped before a load

    void Append(unsigned int indexKey, const CString& indexName, bool preDrop) {
        indexKeys.Add(indexKey);
        indexNames.Add(indexName);
        preDropFlags.Add(preDrop ? 1 : 0);
        ++count;
    }
};
