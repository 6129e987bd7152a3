// Display names of schedules, processing types, storage, indexes, distributions and table sub-types.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlObject.h"

// 0 "Never", 1 "Daily", 2 "Monday" to 8 "Sunday", 9 "Start Month", 10 "End Month";
// any other number "Unknown Frequency".
CString ScheduleFrequencyName(int frequency);

// The distribution of a table from its one-letter code: "N" on Netezza (6), "E" on
// PDW (11), "R" and "H" anywhere; any other code (also empty, or longer than one
// character) the database type's default. Letters compare with case. A database
// type of 0 is the repository's type.
CString NetezzaDistributionName(int dbType, int objectType, CString code);

// The name of a table sub-type letter for an object type; dbType 0 is the
// repository's type. The letter is the upper-cased first character of the given
// text, which is replaced by it. Never fails: an unknown letter has its type's
// default name, an unknown type the letter itself.
CString TableSubTypeName(int objectType, CString& letter, int dbType);

// Processing types, statistics commands, storage and index words, distribution and
// sub-type codes. A database type of 0 is the repository's type; none of these fails:
// a code outside its table gives the default named with it.

// 1 "Cursor", 2 "Sorted Cursor", 3 "Set", 4 "Set+Cursor", 5 "Merge", 6 "Bulk Bind";
// the empty text for any other number.
CString UpdateProcessingTypeName(int type);
// The first of 1 to 7 whose name equals the trimmed name ignoring case (7 has the
// empty name, so a blank name gives 7); -1 when none does.
int UpdateProcessingTypeFromName(CString name);
// "Analyze", "Quick Analyze" or "Quick Statistics" for the actions 11, 12 and 14;
// "Statistics" for every other action.
CString StatisticsCommandName(int action);
// What the database calls a table's storage location; "Storage" where it has no word.
CString StorageLocationName(int dbType);
// The name of index kind 1 (ordinary), 2 or 3 on a database; empty where it has none.
CString IndexTypeName(int dbType, int kind);
// The stored code of a distribution name: "E" for a round-robin name on PDW, else the
// name's first character.
CString DistributionCode(int dbType, const CString& name);
// The sub-type letters offered for an object type on a database, in display order;
// none for an object type without sub-types.
std::vector<char> TableSubTypeLetters(int dbType, int objectType);
// The stored letter of a sub-type name: "S" for KPI fact tables and "V" for dimension
// views, else the name's first character (empty for an empty name).
CString TableSubTypeCode(int objectType, const CString& name);
bool IsNotDateDimensionName(const CString& text);
// The character that stands for a table object type in generated names; -1 for a
// type without one.
int ObjectTypeCharacterCode(int objectType);
// Partitioned fact tables other than work and exchange tables on SQL Server, DB2 and
// Oracle, and every object on Hive, by the object's effective database type.
bool ObjectSupportsPartitioning(structVxlObject object);
