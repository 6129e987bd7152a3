// IndexRows: the repository rows of one index, read for its target statements.
#pragma once

#include "Platform/Mfc/CString.h"

class CVxlMetaCom;

// The header row of one index as the repository keeps it. Numbers left NULL read as 0,
// or -1 where a clause is then left out.
struct IndexHeaderRow {
    CString name;
    int ownerKey = 0;
    CString indexType;  // "P" primary, "B" bitmap, "H" hash
    CString keyType;    // "A" with a unique index: the table's primary key
    bool unique = false;
    CString tablespace;
    int initialKb = 0;
    int nextKb = 0;
    int minExtents = 0;
    int maxExtents = 0;
    int pctIncrease = 0;
    CString partitionType;
    int parallel = 0;
    bool clustered = false;
    CString options;
    CString bufferPool;
    int pctFree = 0;
    CString hashDistribution;
    CString hashOrderBy;
    int pctFree2 = 0;
    int minPctUsed = 0;
    CString where;
    CString active;
};

// How much of the header row a reader takes.
enum class IndexHeaderPart { Create, Drop };

// The header row of the index into index; found tells whether there was one (the
// last row read decides). dbType decides how NULL numbers read. False when a
// repository call failed, or a text of the row is stored longer than its field
// ("The <text> of index <key> is too long; ..."): the repository has reported it and
// holds its diagnostics.
bool ReadIndexHeader(CVxlMetaCom& meta, int indexKey, IndexHeaderPart part, int dbType, IndexHeaderRow& index,
                     bool& found);
// The index's column names joined with ","; on SQL Server (dbType) only the key
// columns, or with include only the include columns. False as ReadIndexHeader, with
// columns left as they were.
bool ReadIndexColumnNames(CVxlMetaCom& meta, int indexKey, int dbType, bool include, CString& columns);
