// Translation of the SQL dialect macros of repository SQL for one database type.
#pragma once

#include "Platform/Mfc/CString.h"

// The dbType below that stands for the repository's own type (MetaDatabaseType).
constexpr int RepositoryDatabaseType = -1;

// Rewrites "%VXNOW%", "%VXSUBSTRING%", "%VXCOALESCE%", "%VXLENGTH%" and every
// "%VXNULL(type)%" for dbType (-1: MetaDatabaseType). Never fails; a null macro
// without its closing ")%" stays in the text.
CString TranslateSqlDialectMacros(CString sql, int dbType);
// The expression converted to VARCHAR(width) on SQL Server, DB2 and Teradata; on any
// other database type (-1: MetaDatabaseType) the expression unchanged. Never fails.
CString CastToVarchar(const CString& expression, int dbType, int width);
