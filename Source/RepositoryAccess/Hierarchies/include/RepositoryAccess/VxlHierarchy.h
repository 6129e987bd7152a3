// Hierarchy records: the hierarchies of a relational object with their column links, and those of an OLAP dimension.
#pragma once

#include <array>

#include "Platform/Mfc/CString.h"

// One parent/child column link of a hierarchy.
struct structVxlHierarchyLink {
    int hierarchyKey = 0;
    int objectKey = 0;
    int childColumnKey = 0;
    int parentColumnKey = 0;
};

// The links of one hierarchy in slots 1 to count; slot 0 is never used.
struct structVxlHierarchyLinks {
    static constexpr int Capacity = 16;

    int hierarchyKey = 0;
    int objectKey = 0;
    int count = 0;
    std::array<structVxlHierarchyLink, Capacity + 1> slots{};
};

// One hierarchy of an object (vx_hie_header) with its links (vx_hie_link).
struct structVxlHierarchy {
    int hierarchyKey = 0;
    int objectKey = 0;
    CString name;
    CString description;
    CString tableSchema;
    CString tableName;
    structVxlHierarchyLinks links;
};

// The hierarchies of one object in entries 1 to count; entry 0 is never used.
// Large: make it on the heap (std::make_unique).
struct structVxlHierarchySet {
    static constexpr int Capacity = 64;

    int objectKey = 0;  // the object whose hierarchies are read
    int count = 0;
    std::array<structVxlHierarchy, Capacity + 1> entries{};
};

// One hierarchy of an OLAP dimension (vx_olap_dim_hie with its vx_olap_dim row).
struct structVxlOlapHierarchy {
    int hierarchyKey = 0;
    int objectKey = 0;
    int sourceDimensionKey = 0;
    CString name;
    CString dimensionName;
    CString alternateName;
    CString description;
};
