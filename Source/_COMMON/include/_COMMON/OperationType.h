// OperationType: the kind of generated code or script an operation produces or runs.
#pragma once

#include <vector>

#include "Platform/Mfc/CString.h"

// A code character ('0' none, '1' to '9' and 'a' the standard kinds, 'x' a script
// of a user-defined script language, which carries the language's key and name).
// The code is what is stored and compared; the display name is what users see.
class OperationType {
public:
    explicit OperationType(char operationCode);

    // Code 'x' gives a user-defined type with the key (0 when keyIndicator is the
    // fetched column's NULL indicator -1) and the name; any other code the plain
    // type of that code. Never fails.
    static OperationType Create(char operationCode, int languageKey, long keyIndicator, const CString& languageName);
    static OperationType None();
    static OperationType Unix();
    static OperationType Olap();
    static OperationType Windows();
    static OperationType Function();
    static OperationType PowerShell();
    static OperationType DDL();
    static OperationType Utility();
    static OperationType Block();
    static OperationType Procedure();
    static OperationType Alter();
    // The name is kept as given, also when empty.
    static OperationType UserDefined(int languageKey, const CString& languageName);

    // The name of a code character; "None" for a character outside the table.
    static CString ToString(char operationCode);

    // A user-defined code shows its language's name with " Script"; any other code
    // the name of the code.
    CString GetDisplayName() const;
    bool IsUserDefined() const;
    // '1' to '9' and 'a' when not flagged user-defined, 'x' only when flagged.
    bool IsValid() const;

    // Equal codes and flags and, for user-defined types, equal keys; the name
    // does not count.
    bool operator==(const OperationType& other) const;
    // By code; for equal codes a type not flagged user-defined first, then
    // user-defined types by key.
    bool operator<(const OperationType& other) const;

    char code;
    int key = 0;
    bool userDefined = false;
    CString name;
};

// The same as OperationType::ToString.
CString OperationTypeName(char operationCode);
// The name followed by " Script".
CString UserDefinedOperationDisplayName(const CString& languageName);

// The eleven standard types (None, DDL, Procedure, Function, Block, Windows, Unix,
// OLAP, PowerShell, Utility, Alter) in the order they are listed to users.
std::vector<OperationType> StandardOperationTypeList();
// Made from StandardOperationTypeList before main runs; the script-language code
// appends the user-defined types of the repository to it.
extern std::vector<OperationType> StandardOperationTypes;
