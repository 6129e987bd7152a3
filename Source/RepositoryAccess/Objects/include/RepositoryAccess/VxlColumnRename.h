// structVxlColumnRename and structVxlRenamePropagation: the work and the failures of a column rename.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"

class MetaStatement;

// One statement of a rename that failed.
struct structVxlColumnRename {
    CString repositoryTable;  // the table name and one blank, e.g. "vx_index_col "
    CString column;           // the column that was to be rewritten
    CString message;          // the last error text after the failure
};

// The work of one propagation: where it runs, what it renames, what failed so far.
struct structVxlRenamePropagation {
    MetaStatement* statement = nullptr;  // lent for the propagation, never owned
    int columnKey = 0;
    int objectKey = 0;
    CString tablePrefix;  // put before every repository table name
    CString tableName;    // the table as OLAP sources name it
    CString oldColumnName;
    CString newColumnName;
    std::vector<structVxlColumnRename> failures;  // in the order the statements ran
};
