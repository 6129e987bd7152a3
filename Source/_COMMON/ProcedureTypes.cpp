// Procedure types and script types: stored letters, values and display names.
#include "_COMMON/ProcedureTypes.h"

#include <array>
#include <cwctype>
#include <stdexcept>

#include "CommonNonMfcLib/WideString.h"

namespace {

// Translates procedure types and script types between stored letters, typed values and display
// names. Procedure types go through one table: EntryOf searches it by type, and the From functions
// search it by letter or name. Script types instead keep their code text, and its first character
// decides the name, the user-defined case and the display suffix. The two letter sets are
// separate, so 'P' is a procedure in one and PowerShell in the other.
struct ProcedureTypeEntry {
    ProcedureType type;
    char letter;
    std::string name;
};

// Letters, types and names must each stay unique, since every search stops at the first match. A
// type without an entry here makes EntryOf throw.
const std::array<ProcedureTypeEntry, 5> kProcedureTypes = {{
    {ProcedureType::Block, 'B', "Block"},
    {ProcedureType::TeradataBteq, 'T', "Teradata BTEQ"},
    {ProcedureType::Function, 'F', "Function"},
    {ProcedureType::Macro, 'M', "Macro"},
    {ProcedureType::Procedure, 'P', "Procedure"},
}};

const std::string kInvalidProcedureType = "invalid procedure type";

// The reference points into the constant table, which is why ProcedureTypeName can return a
// reference as well.
const ProcedureTypeEntry& EntryOf(ProcedureType type) {
    for (const ProcedureTypeEntry& entry : kProcedureTypes) {
        if (entry.type == type) {
            return entry;
        }
    }
    throw std::runtime_error(kInvalidProcedureType);
}

// Folds one wchar_t at a time with towupper, so the result follows the current C locale and texts
// of different length never match.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

// '\0' stands for an empty text, which ScriptTypeName turns into "None".
char FirstCharacter(const CString& text) { return text.IsEmpty() ? '\0' : text.GetAt(0); }

}  // namespace

char ProcedureTypeToChar(ProcedureType type) { return EntryOf(type).letter; }

wchar_t ProcedureTypeToWChar(ProcedureType type) { return static_cast<wchar_t>(EntryOf(type).letter); }

const std::string& ProcedureTypeName(ProcedureType type) { return EntryOf(type).name; }

std::wstring ProcedureTypeWideName(ProcedureType type) { return Orlevant::Utf8ToUtf16(EntryOf(type).name); }

std::optional<ProcedureType> ProcedureTypeFromChar(char letter) {
    for (const ProcedureTypeEntry& entry : kProcedureTypes) {
        if (entry.letter == letter) {
            return entry.type;
        }
    }
    return std::nullopt;
}

// The range test must precede the narrowing: 0x0142 cut to eight bits would be 0x42, the letter
// 'B', and pass for a block.
std::optional<ProcedureType> ProcedureTypeFromWChar(wchar_t letter) {
    if (letter < 0 || letter > 0x7F) {
        return std::nullopt;
    }
    return ProcedureTypeFromChar(static_cast<char>(letter));
}

// The whole name must match apart from case: "teradata bteq" is found, its letter "T" is not.
std::optional<ProcedureType> ProcedureTypeFromName(const std::wstring& name) {
    for (const ProcedureTypeEntry& entry : kProcedureTypes) {
        if (EqualIgnoringCase(name, Orlevant::Utf8ToUtf16(entry.name))) {
            return entry.type;
        }
    }
    return std::nullopt;
}

std::optional<ProcedureType> ProcedureTypeFromUtf8Name(const std::string& name) {
    return ProcedureTypeFromName(Orlevant::Utf8ToUtf16(name));
}

// Only the first character counts and its case matters, so "B" and "Bx" are both blocks, while "b"
// and an empty code are not.
bool IsProcedureOfType(const CString& code, ProcedureType type) {
    return !code.IsEmpty() && code.GetAt(0) == ProcedureTypeToChar(type);
}

bool IsBlockProcedure(const CString& code) { return IsProcedureOfType(code, ProcedureType::Block); }
bool IsTeradataBteqProcedure(const CString& code) { return IsProcedureOfType(code, ProcedureType::TeradataBteq); }
bool IsFunctionProcedure(const CString& code) { return IsProcedureOfType(code, ProcedureType::Function); }
bool IsMacroProcedure(const CString& code) { return IsProcedureOfType(code, ProcedureType::Macro); }
bool IsProcedureProcedure(const CString& code) { return IsProcedureOfType(code, ProcedureType::Procedure); }

// The name is computed from the parameter rather than from the member code, so it does not depend
// on the order in which the members are initialised.
ScriptType::ScriptType(const CString& scriptCode) : code(scriptCode), name(ScriptTypeName(scriptCode)) {}

ScriptType::ScriptType(char scriptCode) : ScriptType(CString(scriptCode)) {}

// As in OperationType::Create, an indicator of -1 replaces the language key with 0. Codes not
// starting with 'X' ignore the language arguments.
ScriptType ScriptType::Create(const CString& scriptCode, int languageKey, long keyIndicator,
                              const CString& languageName) {
    if (FirstCharacter(scriptCode) == 'X') {
        return UserDefined(keyIndicator == -1 ? 0 : languageKey, languageName);
    }
    return ScriptType(scriptCode);
}

ScriptType ScriptType::None() { return ScriptType(CString()); }
ScriptType ScriptType::Block() { return ScriptType('B'); }
ScriptType ScriptType::Olap() { return ScriptType('O'); }
ScriptType ScriptType::PowerShell() { return ScriptType('P'); }
ScriptType ScriptType::Unix() { return ScriptType('U'); }
ScriptType ScriptType::Windows() { return ScriptType('W'); }

// The constructor first sets the name to "User-defined"; it is then replaced by the language name,
// or by "Unknown" when that is empty.
ScriptType ScriptType::UserDefined(int languageKey, const CString& languageName) {
    ScriptType type{CString("X")};
    type.key = languageKey;
    type.userDefined = true;
    type.name = languageName.IsEmpty() ? CString("Unknown") : languageName;
    return type;
}

bool ScriptType::IsUserDefined() const { return FirstCharacter(code) == 'X'; }

CString ScriptType::GetDisplayName() const { return ScriptTypeDisplayName(name, code); }

CString ScriptTypeName(const CString& scriptCode) {
    switch (FirstCharacter(scriptCode)) {
        case '\0': return "None";
        case 'B': return "Block";
        case 'O': return "OLAP (XML/A)";
        case 'P': return "PowerShell (32-bit)";
        case 'U': return "Unix";
        case 'W': return "Windows";
        case 'X': return "User-defined";
        default: return "Unknown";
    }
}

// Names for an empty code and for 'B' stand alone: "None" and "Block". Others get the suffix, so
// 'U' with "Unix" gives "Unix script".
CString ScriptTypeDisplayName(const CString& typeName, const CString& scriptCode) {
    const char first = FirstCharacter(scriptCode);
    if (first == '\0' || first == 'B') {
        return typeName;
    }
    return typeName + " script";
}

// Has no language name to use, so a code of 'X' gives the general "User-defined script".
CString ScriptTypeDisplayNameOfCode(const CString& scriptCode) {
    return ScriptTypeDisplayName(ScriptTypeName(scriptCode), scriptCode);
}
