// OperationType: the kind of generated code or script an operation produces or runs.
#include "_COMMON/OperationType.h"

namespace {

// Models an operation type as a one-character code, with a language key and name that matter only
// for user-defined code. Create is the entry point for stored values: it routes 'x' to UserDefined
// and wraps other codes unchecked, so IsValid is the separate test of whether the parts agree.
// Equality and ordering use code, flag and key but leave the name out. Display text comes from
// ToString, or from the language name when the code is 'x'.
constexpr char kUserDefinedCode = 'x';

}  // namespace

OperationType::OperationType(char operationCode) : code(operationCode) {}

// An indicator of -1 means languageKey is not used: Create('x', 12, -1, name) gets key 0, while an
// indicator of 4 keeps 12. For other codes the language arguments are dropped.
OperationType OperationType::Create(char operationCode, int languageKey, long keyIndicator,
                                    const CString& languageName) {
    if (operationCode == kUserDefinedCode) {
        return UserDefined(keyIndicator == -1 ? 0 : languageKey, languageName);
    }
    return OperationType(operationCode);
}

OperationType OperationType::None() { return OperationType('0'); }
OperationType OperationType::Unix() { return OperationType('1'); }
OperationType OperationType::Olap() { return OperationType('2'); }
OperationType OperationType::Windows() { return OperationType('3'); }
OperationType OperationType::Function() { return OperationType('4'); }
OperationType OperationType::PowerShell() { return OperationType('5'); }
OperationType OperationType::DDL() { return OperationType('6'); }
OperationType OperationType::Utility() { return OperationType('7'); }
OperationType OperationType::Block() { return OperationType('8'); }
OperationType OperationType::Procedure() { return OperationType('9'); }
OperationType OperationType::Alter() { return OperationType('a'); }

// Sets the flag together with the code, because IsValid rejects 'x' without it.
OperationType OperationType::UserDefined(int languageKey, const CString& languageName) {
    OperationType type(kUserDefinedCode);
    type.key = languageKey;
    type.userDefined = true;
    type.name = languageName;
    return type;
}

// Unknown codes share the text "None" with '0', so the text cannot tell them apart.
CString OperationType::ToString(char operationCode) {
    switch (operationCode) {
        case '1': return "Unix Script";
        case '2': return "OLAP (XML/A) Script";
        case '3': return "Windows Script";
        case '4': return "Function";
        case '5': return "PowerShell (32-bit) Script";
        case '6': return "DDL";
        case '7': return "Utility";
        case '8': return "Block";
        case '9': return "Procedure";
        case 'a': return "Alter";
        case kUserDefinedCode: return "User-defined Script";
        default: return "None";
    }
}

CString OperationType::GetDisplayName() const {
    return IsUserDefined() ? UserDefinedOperationDisplayName(name) : ToString(code);
}

bool OperationType::IsUserDefined() const { return code == kUserDefinedCode; }

// None, code '0', does not count as valid. A standard code carrying the user-defined flag is
// rejected too.
bool OperationType::IsValid() const {
    if (code == kUserDefinedCode) {
        return userDefined;
    }
    return !userDefined && ((code >= '1' && code <= '9') || code == 'a');
}

bool OperationType::operator==(const OperationType& other) const {
    return code == other.code && userDefined == other.userDefined && (!userDefined || key == other.key);
}

// Agrees with operator==: two values that compare equal are never ordered before one another. With
// the same code, the one without the flag comes first, and keys decide only between user-defined
// types.
bool OperationType::operator<(const OperationType& other) const {
    if (code != other.code) {
        return code < other.code;
    }
    if (userDefined != other.userDefined) {
        return !userDefined;
    }
    return userDefined && key < other.key;
}

CString OperationTypeName(char operationCode) { return OperationType::ToString(operationCode); }

CString UserDefinedOperationDisplayName(const CString& languageName) { return languageName + " Script"; }

// The order is deliberately its own, not that of the codes, and user-defined types are absent
// because they need a language.
std::vector<OperationType> StandardOperationTypeList() {
    return {OperationType::None(),     OperationType::DDL(),     OperationType::Procedure(),
            OperationType::Function(), OperationType::Block(),   OperationType::Windows(),
            OperationType::Unix(),     OperationType::Olap(),    OperationType::PowerShell(),
            OperationType::Utility(),  OperationType::Alter()};
}

std::vector<OperationType> StandardOperationTypes = StandardOperationTypeList();
