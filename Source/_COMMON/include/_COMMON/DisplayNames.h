// Display names of schedule frequencies, table distributions and table sub-types.
#pragma once

#include "Platform/Mfc/CString.h"

// 0 "Never", 1 "Daily", 2 "Monday" to 8 "Sunday", 9 "Start Month", 10 "End Month";
// any other number "Unknown Frequency".
CString ScheduleFrequencyName(int frequency);

// The distribution of a table from its one-letter code: "N" on Netezza (6), "E" on
// PDW (11), "R" and "H" anywhere; any other code (also empty, or longer than one
// character) the database type's default. Letters compare with case.
CString NetezzaDistributionName(int dbType, int objectType, CString code);

// The name of a table sub-type letter for an object type; dbType 0 is the
// repository's type. The letter is the upper-cased first character of the given
// text, which is replaced by it. Never fails: an unknown letter has its type's
// default name, an unknown type the letter itself.
CString TableSubTypeName(int objectType, CString& letter, int dbType);
