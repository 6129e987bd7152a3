// structVxlTableChangeList: the differences between a repository table and its target table.
#pragma once

#include "Platform/Mfc/CArrays.h"

// What an entry of the change list stands for. Column entries add their kinds up
// (a renamed and retyped column is 16 + 32).
enum TableChangeKind : unsigned int {
    TableChangeNone = 0,
    TableChangeMissingTable = 1,
    TableChangeStorageInPlace = 4,
    TableChangeAddColumn = 8,
    TableChangeColumnName = 16,
    TableChangeColumnType = 32,
    TableChangeColumnNulls = 64,
    TableChangeColumnDefault = 128,
    TableChangeDropColumn = 256,
    TableChangeTypeThroughTemporaryColumn = 512,
    TableChangeRecreateTable = 1024,
};

// The column key of an entry for a column that the repository no longer has.
constexpr unsigned int DroppedColumnKey = 0xFFFFFFFFu;

// A plain record owned by the caller; entries accumulate: the next one is written
// at position count of every array and count grows by one. Each statement text
// holds its statements, each followed by the statement separator.
struct structVxlTableChangeList {
    int quiet = 0;  // not zero: no "Validate OK." entry for a table without differences
    int count = 0;
    CUIntArray kinds;
    CUIntArray objectKeys;
    CUIntArray columnKeys;  // 0 for table entries
    CStringArray names;
    CStringArray descriptions;
    CStringArray statements;
};
