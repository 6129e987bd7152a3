// structVxlUpdateOptions: how a table's update procedure is generated, parsed from its option string.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"

// The settings of one column inside the option string.
struct structVxlUpdateOptionEntry {
    CString column;
    int autoAdd = 0;
    int autoAddT = 0;  // the digit after "~T"
    int addLog = 0;
    int noWarn = 0;
    int autoAddW = 0;  // the digit after "~W"
    int scc = 0;
    CString sccText;
};

using VxlNamedValues = std::vector<std::pair<CString, CString>>;

// The option string (text) and source clause of a table's update procedure with
// every setting they carry. The member values are the reset values.
struct structVxlUpdateOptions {
    int dbType = -1;  // decides the older forms; overrideDbType wins when above 0
    int targetDbType = 1;
    CString text;
    CString sourceClause;
    CString selectPart;
    CString fromPart;
    CString wherePart;
    CString groupByPart;
    int version = 0;
    int processingType = 0;
    CString processingTypeName;
    int ansiJoin = 1;
    int zeroKey = 1;
    int initialBuild = 0;
    int lockTarget = -1;  // -1: not set
    CString lockTargetOption;
    int distinct = 0;
    int groupByDimension = 0;
    int preDelete = 0;
    int useWhere = 0;
    int batch = 0;
    int update = 0;
    int minusUpdate = 0;
    int insert = 0;
    int minusInsert = 0;
    int merge = 0;
    int minusMerge = 0;
    int mergeDelete = 0;
    CString selectHint;
    CString insertHint;
    CString insertMinusHint;
    CString updateHint;
    CString updateMinusHint;
    CString mergeHint;
    CString mergeMinusHint;
    VxlNamedValues sourceLocks;
    int historyCurrentOnly = 1;
    int historyNullSupport = 0;
    CString historyInitialDate;
    CString historyCurrentDate;
    CString historyNewDate;
    CString historyExpiringDate;
    int deleteWarning = 0;
    CString deleteWhere;
    int deleteMultiple = 0;
    int deleteMultiRecordNum = 50000;
    int deleteTruncate = 0;
    CString truncateOption;
    CString minusUpdateText;
    CString minusInsertText;
    CString minusMergeText;
    CString batchKey;
    CString batchType;
    CString batchTable;
    CString batchColumn;
    int batchDetail = 0;
    CString partitionName;
    CString partitionKey;
    CString partitionType;
    CString partitionColumn;
    CString partitionDate;
    int partitionEnd = 0;
    int partitionStart = 0;
    int factMinus = 0;
    int parallelDml = 0;
    int minimalLogging = 0;
    int lookup = 0;
    int joined = 0;
    CString ttable;
    CString tcolumn;
    VxlNamedValues factTables;
    std::vector<structVxlUpdateOptionEntry> columnEntries;
    int crStInAfterCtas = 0;
    int overrideDbType = -1;
};
