// structVxlExport: an export's definition as one vx_export_tab row holds it.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/LoadTableOptions.h"

// The caller sets objectKey, or leaves it below 1 and sets name, before a read.
// A NULL gives an empty text, a space for a one-letter code, and 0 for a number
// except where the member says otherwise.
struct structVxlExport {
    int objectKey = 0;  // -1 when NULL
    CString name;
    CString shortName;
    CString schema;
    CString description;
    char active = ' ';
    CString created;
    CString updated;
    CString tablespace;
    int initialKb = 0;
    int nextKb = 0;
    int minExtents = 0;
    int maxExtents = 0;
    int pctIncrease = 0;
    char exportType = ' ';
    int connectKey = 0;  // -1 when NULL
    int scriptKey = 0;   // -1 when NULL
    CString sourceSchema;
    CString sourceTable;
    CString sourceColumns;
    CString fromTable;
    CString viewTable;
    CString viewColumns;
    CString whereClause;  // one line, trimmed, without ";"
    CString viewName;
    CString viewWhere;
    CString exportStatement;
    CString author;
    char preAction = ' ';
    CString preSql;
    CString dbCreated;
    CString dbModified;
    CString postFix;
    CString fileName;  // trimmed, as are the paths and the trigger file name
    CString filePath;
    char compressInd = ' ';
    CString compressName;
    CString compressPath;
    CString compressParameters;
    CString triggerName;
    CString triggerPath;
    CString triggerDelimiter;
    CString triggerParameters[3];
    int procedureKey = 0;
    char transformInd = ' ';
    char nonMandatoryInd = ' ';
    char missingColumnAction = ' ';
    int pctFree = 0;
    char bufferPoolInd = ' ';
    CString exportOptions;
    CString fromClause;
    CString exportFormat;
    CString exportRoutine;
    CString doc[16];
    // Trimmed unless it is made of white space only (a TAB delimiter stays a TAB).
    CString fileDelimiter;
    CString comments;
    char headerRowInd = ' ';
    CString enclosedBy;
    CString indexSpace;
    // From the attributes text: "UseTempTable=true;" and the SSIS entries.
    int useTempTable = 0;
    structVxlSsisOptions ssis;
};
