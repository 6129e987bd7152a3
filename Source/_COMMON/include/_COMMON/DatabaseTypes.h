// Database type codes, their names and what each database type supports.
#pragma once

#include "CommonNonMfcLib/DatabaseType.h"
#include "Platform/Mfc/CString.h"

// The codes are those of DatabaseType; where a function says so, 0 stands for the
// repository's own type (MetaDatabaseType).

// The repository's type for 0, else the type itself.
int OrRepositoryType(int type);

// The display name; 13 gives the custom type name with "*", any unknown code "Unknown".
CString DatabaseTypeName(int type);
// The code 2-12 whose name equals name exactly; -1 for anything else, including
// "(local)", "Other" and the custom name.
int DatabaseTypeFromName(const CString& name);

bool IsCustomDatabaseType(int type);
bool IsHiveDatabaseType(int type);
bool IsGreenplumOrParAccel(int type);
bool IsStatisticsSupported(int type);
bool IsSequenceDatabaseType(int type);    // 0 = repository
bool IsSqlServerDb2OrOracle(int type);    // 0 = repository
// Fact tables (5) on SQL Server, DB2 and Oracle, and every object type on Hive.
bool SupportsPartitioning(int objectType, int type);
// Table and view object types on any database but PDW and Tabular; 0 = repository.
bool SupportsObjectComments(int type, int objectType);
bool IsRepositoryNotTeradata();
bool IsCode13OnSqlServerOrOracleRepository(int code);
bool IsNotNetezzaOrOlapDatabaseType(int type);
bool IsNotOlapDatabaseType(int type);

// 12 on DB2, else 22; 0 = repository.
int ValueForDatabaseType12Or22(int type);
// 30 on Oracle, else 64; 0 = repository.
int ValueForDatabaseType30Or64(int type);

// Fixed sets of codes whose meaning belongs to the caller.
bool IsCodeOneOrTwo(int code);      // 1, 2
bool IsCodeInSetP(int code);        // 7, 9, 10
bool IsCodeInSetQ(int code);        // 6, 8, 11, 15
bool IsCodeInSetR(int code);        // 6, 15
bool IsCodeAtLeast8004(int code);   // 8004 and above
