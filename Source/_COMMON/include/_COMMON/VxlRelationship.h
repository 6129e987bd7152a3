// structVxlRelationship: one relationship between two tables with its column pairs.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"

// One column pair of a relationship, one row of vx_table_joins.
struct structVxlRelationshipJoin {
    int joinKey = 0;
    int parentColumnKey = 0;
    int childColumnKey = 0;
    CString parentColumn;
    CString childColumn;
};

// A plain value. The object types stay -1 until a reader fills them; reversed is
// never read, only set by a caller that wants the mirrored join type stored.
struct structVxlRelationship {
    int relationshipKey = 0;
    int joinType = 0;
    bool priority = false;
    bool reversed = false;
    int parentObjectType = -1;
    int parentObjectKey = 0;
    int childObjectType = -1;
    int childObjectKey = 0;
    CString parentTable;
    CString childTable;
    std::vector<structVxlRelationshipJoin> joins;  // in ascending join key
};
