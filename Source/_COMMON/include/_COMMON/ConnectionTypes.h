// Connection type codes, the letters that store them and their display names.
#pragma once

#include "Platform/Mfc/CString.h"

enum ConnectionType : int {
    ConnNone = 0,
    ConnDatabase = 1,
    ConnOdbc = 2,
    ConnUnix = 3,
    ConnWindows = 4,
    ConnAnalysisServer2005 = 5,
    ConnAnalysisServer2000 = 6,
    ConnHadoop = 7,
    ConnConfiguredSource = 8,
};

// The display name of 1-8; the empty text for any other code.
CString ConnectionTypeName(int type);
// The stored letter of 1-8 ("D", "O", ...); the empty text for any other code.
CString ConnectionTypeCode(int type);
// The type whose letter equals the first character of code (case-sensitive); 0 when
// none does or code is empty.
int ConnectionTypeFromCode(const CString& code);
// The letter of the type whose name equals name exactly; the empty text when none.
CString ConnectionTypeCodeFromName(const CString& name);
// The display name of the type stored as code; the empty text when none.
CString ConnectionTypeNameFromCode(const CString& code);
// 1 for Windows, 2 for UNIX/Linux and Hadoop, 0 for every other code.
int ConnectionTypeHostKind(int type);
bool IsUnixWindowsOrHadoopConnectionType(int type);
