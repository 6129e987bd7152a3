// Procedure types and script types: stored letters, values and display names.
#pragma once

#include <optional>
#include <string>

#include "Platform/Mfc/CString.h"

// The kind of a stored procedure or SQL block, stored as one letter in the
// procedure header.
enum class ProcedureType : int {
    Block = 0,           // "B"
    TeradataBteq = 1,    // "T"
    Function = 2,        // "F"
    Macro = 3,           // "M"
    Procedure = 4,       // "P"
};

// The stored letter and the name of a value; a value outside the five throws
// std::runtime_error "invalid procedure type".
char ProcedureTypeToChar(ProcedureType type);
wchar_t ProcedureTypeToWChar(ProcedureType type);
const std::string& ProcedureTypeName(ProcedureType type);
std::wstring ProcedureTypeWideName(ProcedureType type);

// The value of a stored letter (upper case only); no value for any other character.
std::optional<ProcedureType> ProcedureTypeFromChar(char letter);
std::optional<ProcedureType> ProcedureTypeFromWChar(wchar_t letter);
// The value whose name equals the text ignoring letter case; no value otherwise.
// The UTF-8 form throws std::range_error "bad conversion" for invalid UTF-8.
std::optional<ProcedureType> ProcedureTypeFromName(const std::wstring& name);
std::optional<ProcedureType> ProcedureTypeFromUtf8Name(const std::string& name);

// True when the stored code's first character is the value's letter.
bool IsProcedureOfType(const CString& code, ProcedureType type);
bool IsBlockProcedure(const CString& code);
bool IsTeradataBteqProcedure(const CString& code);
bool IsFunctionProcedure(const CString& code);
bool IsMacroProcedure(const CString& code);
bool IsProcedureProcedure(const CString& code);

// The kind of a host script: a one-letter code ("" none, "B", "O", "P", "U", "W")
// or "X" for a user-defined script language, which carries the language's key and
// name. Only the first character of a code counts.
class ScriptType {
public:
    explicit ScriptType(const CString& scriptCode = CString());
    explicit ScriptType(char scriptCode);

    // Code "X" gives a user-defined type with the key (0 when keyIndicator is the
    // fetched column's NULL indicator -1) and the name ("Unknown" when empty); any
    // other code the standard type of that code.
    static ScriptType Create(const CString& scriptCode, int languageKey, long keyIndicator,
                             const CString& languageName);
    static ScriptType None();
    static ScriptType Block();
    static ScriptType Olap();
    static ScriptType PowerShell();
    static ScriptType Unix();
    static ScriptType Windows();
    static ScriptType UserDefined(int languageKey, const CString& languageName);

    bool IsUserDefined() const;
    CString GetDisplayName() const;
    // Equal codes (with case) and user-defined flags, and for user-defined types
    // equal keys.
    bool operator==(const ScriptType& other) const;

    CString code;
    int key = 0;
    bool userDefined = false;
    CString name;
};

// The standard name of a code: "None" for the empty code, "Unknown" for a letter
// outside the table.
CString ScriptTypeName(const CString& scriptCode);
// The name followed by " script", except for the none and block codes.
CString ScriptTypeDisplayName(const CString& typeName, const CString& scriptCode);
CString ScriptTypeDisplayNameOfCode(const CString& scriptCode);
