// "VXENV~name~" references: values that name an environment variable.
#pragma once

#include "Platform/Mfc/CString.h"

// Replaces value by the variable it names when it is a reference and the variable
// is set (with a value shorter than 1,024 bytes); otherwise leaves it as written.
void ExpandEnvironmentReference(CString& value);
// "VXENV~" + name + "~"; an empty name gives the empty text.
CString MakeEnvironmentReference(CString name);
// The variable's value with *found = 1, or the empty text with *found = 0.
CString GetEnvironmentValue(CString name, int* found);
// Sets the variable, or removes it when remove is set; false when the system refuses.
bool SetEnvironmentValue(CString name, CString value, bool remove);
