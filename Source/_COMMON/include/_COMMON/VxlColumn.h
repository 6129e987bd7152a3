// structVxlColumn and structVxlColumnList: the columns of one repository object.
#pragma once

#include <memory>

#include "Platform/Mfc/CString.h"

// One column of an object as the column reader fills it: a plain value whose
// copies share no text.
struct structVxlColumn {
    CString spareText1;
    int colKey = 0;
    CString colName;
    CString dataType;
    int spareNumbers[4] = {};
    CString nullsFlag;
    CString format;
    CString displayName;
    CString caseFlag;
    CString caseText;
    bool compressFlag = false;
    CString compressValue;
    CString defaultValue;
    CString spareText2;
    CString numericFlag;
    CString srcTable;
    CString srcColumn;
    CString srcStrategy;
    CString transformType;
    CString transformCode;
    CString sourceExpression;
    CString zeroKeyValue;
    CString characterSet;
    // 0 none, 1 join column, 2 manual join (or sharing a manual join's source
    // table), 3 joined through another object's pre-join source.
    int joinKind = 0;
    int joinKindAsRead = 0;
    CString keyType;
    CString attributes;
    CString preJoinSource;
    bool spareFlags[4] = {};
    bool additiveFlag = false;
    bool eulFlag = false;
    bool artificialKeyFlag = false;
    bool partitionFlag = false;
    int clusterPosition = 0;
    int clusterSortPosition = 0;
    int skewPosition = 0;
    CString doc[16];

    // The Teradata case clause of a case flag letter: "C", "N", "U" and "B" have
    // one, any other text gives the empty text.
    static CString CaseTextOf(const CString& caseFlag);
};

// The columns of one object in slots 1 to count; slot 0 is never used. Too large
// for the stack: make one with MakeColumnList.
struct structVxlColumnList {
    static constexpr int Capacity = 2048;

    bool loaded = false;
    int objKey = 0;
    int objType = 0;  // 69: a source mapping, read with its owning object's columns
    int dbType = -1;  // set by the caller; Teradata (4) reads character sets
    int count = 0;
    structVxlColumn columns[Capacity + 1];
};

// A fresh list on the heap (dbType -1, count 0, every slot default). Throws
// std::bad_alloc when memory runs out, as any allocation does.
std::unique_ptr<structVxlColumnList> MakeColumnList();
// A heap copy of the header and of all slots.
std::unique_ptr<structVxlColumnList> CopyColumnList(const structVxlColumnList& list);
