// Data type texts: the family of a column's stored type text and its identity-free form.
#pragma once

#include "Platform/Mfc/CString.h"

// The families ClassifyDataType tells apart.
enum DataTypeClass : int {
    DataTypeInteger = 1,
    DataTypeNumber = 2,
    DataTypeFixedCharacter = 3,
    DataTypeVariableCharacter = 4,  // also every text that is not recognised
    DataTypeTime = 5,               // time or date-time
    DataTypeDate = 6,
    DataTypeTimestamp = 7,
};

// Trims dataType and turns it to lower case in place, then returns its class
// (a DataTypeClass value); never fails: an unknown text is a variable-length character.
int ClassifyDataType(CString& dataType);

// True when the text names a number type: it holds a number word and no
// character, time, date or interval word anywhere. Never fails.
bool IsNumericDataType(CString dataType);

// The type without a GENERATED or IDENTITY clause, a serial type written as the
// integer type it stands for; trailing blanks removed. Never fails.
CString NormalizeIdentityDataType(CString dataType);
