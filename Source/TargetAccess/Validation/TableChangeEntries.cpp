// Writing entries of a table's change list and the texts they are made of.
#include "TableChangeEntries.h"

namespace Orlevant::TargetAccess {

// Builds a change list kept as parallel arrays, together with its texts. An entry takes the same
// position in six arrays, so count rises only after the last write.
void AddTableChange(structVxlTableChangeList& list, unsigned int kind, int objectKey, unsigned int columnKey,
                    const CString& name, const CString& description, const CString& statements) {
    const int at = list.count;
    list.kinds.SetAtGrow(at, kind);
    list.objectKeys.SetAtGrow(at, static_cast<unsigned int>(objectKey));
    list.columnKeys.SetAtGrow(at, columnKey);
    list.names.SetAtGrow(at, name);
    list.descriptions.SetAtGrow(at, description);
    list.statements.SetAtGrow(at, statements);
    ++list.count;
}

// Callers start rest with a blank: " name from A" becomes "Alter name from A", and a second
// difference follows the joiner.
void AppendDifference(CString& description, const CString& rest, const char* lead) {
    description += description.IsEmpty() ? lead : " & \r\n";
    description += rest;
}

void AppendChangeStatement(CString& statements, const CString& statement) {
    statements += statement;
    statements += kChangeStatementSeparator;
}

}  // namespace Orlevant::TargetAccess
