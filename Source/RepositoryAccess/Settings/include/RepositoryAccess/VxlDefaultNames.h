// structVxlDefaultNames: the names a repository gives the standard "dss_" columns in place of their own.
#pragma once

#include <optional>

#include "Platform/Mfc/CString.h"

// A standard column that a repository may mark as not used.
struct structVxlDefaultUsedName {
    int used = 0;  // 0 for "VXL_NOT_USED_BY_DSS" (any letter case) or an empty name
    CString name;
};

struct structVxlDefaultSourceSystem {
    int used = 0;
    CString name;
    CString keyColumn;
};

struct structVxlDefaultFactTable {
    CString name;
    CString keyColumn;
};

struct structVxlDefaultBatchTable {
    CString name;
    CString numberColumn;  // name + "_number"
};

// One member per standard column, absent until its vx_meta_names row is read; a
// later row for the same column replaces the value.
struct structVxlDefaultNames {
    std::optional<structVxlDefaultSourceSystem> sourceSystem;
    std::optional<structVxlDefaultFactTable> factTable;
    std::optional<CString> updateTime;
    std::optional<structVxlDefaultUsedName> createTime;
    std::optional<CString> startDate;
    std::optional<CString> endDate;
    std::optional<CString> version;
    std::optional<CString> currentFlag;
    std::optional<structVxlDefaultUsedName> count;
    std::optional<CString> fileName;
    std::optional<structVxlDefaultBatchTable> batchTable;
    std::optional<CString> loadDate;
    std::optional<CString> recordSource;
    std::optional<CString> changeHash;
};
