// QualifiedNamePart: a database or schema as it stands before a name on its target.
#pragma once

#include "_COMMON/VxlConnection.h"

// In double quotes when the target encapsulates identifiers that way, right-trimmed,
// followed by ".".
inline CString QualifiedNamePart(const CString& part, const structVxlTargetAttributes& attributes) {
    CString text = attributes.encapsulation == "\"\"" ? "\"" + part + "\"" : part;
    text.TrimRight();
    return text + ".";
}
