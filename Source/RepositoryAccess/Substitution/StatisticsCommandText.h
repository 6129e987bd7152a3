// StatisticsCommandText: the statistics command each database type understands for a table or an index.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/VxlObject.h"

// Builds the command for object (a table, or an index whose owning table is table;
// for a table both are the same record) and a statistics action (11 to 14; any other
// is taken as a sampled "Statistics") on the object's effective database type, every
// name written by StatementNameText under rules. The command is empty for a type that
// has none. False, with the reason in refusal and no command, for a sampled action the
// database cannot sample and for a name (the index's table's included) past the limit.
bool GenerateStatisticsCommand(const structVxlObject& object, const structVxlObject& table, int action,
                               const NameRules& rules, CString& command, CString& refusal);
