// Writing entries of a table's change list and the texts they are made of.
#pragma once

#include "Platform/Mfc/CString.h"
#include "TargetAccess/TableChangeList.h"

namespace Orlevant::TargetAccess {

// Every statement of an entry ends with the statement log's separator.
inline constexpr const char* kChangeStatementSeparator = "{VX_EOS}";

// One entry at position count of every array; count grows by one. Never fails.
void AddTableChange(structVxlTableChangeList& list, unsigned int kind, int objectKey, unsigned int columnKey,
                    const CString& name, const CString& description, const CString& statements);

// Appends one difference: lead (normally "Alter") when the description is still
// empty, else " & \r\n", then rest. Never fails.
void AppendDifference(CString& description, const CString& rest, const char* lead = "Alter");

// Appends the statement and the separator. Never fails.
void AppendChangeStatement(CString& statements, const CString& statement);

// "TRUE" or "FALSE".
inline const char* TrueFalse(bool value) { return value ? "TRUE" : "FALSE"; }

}  // namespace Orlevant::TargetAccess
