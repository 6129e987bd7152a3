// Connection type codes, the letters that store them and their display names.
#include "_COMMON/ConnectionTypes.h"

#include "_COMMON/MetaGlobals.h"

namespace {

// Translates a connection type number to its stored letter and display name, and back, through one
// table indexed by the type. Lookups by number check the range before they index; lookups by
// letter or name scan the same rows in type order. The last type has no fixed name and shows
// ConfiguredSourceConnectionName, read at each call.
const int kHostKindWindows = 1;
const int kHostKindUnix = 2;

struct ConnectionTypeEntry {
    char letter;
    const char* name;  // null: the configured source connection's name
};

// Indexed by type 1-8; the registered sign after "Hadoop" is written in UTF-8.
const ConnectionTypeEntry kConnectionTypes[] = {
    {'\0', ""},
    {'D', "Database"},
    {'O', "ODBC"},
    {'U', "UNIX/Linux"},
    {'W', "Windows"},
    {'M', "Microsoft Analysis Server 2005+"},
    {'A', "Analysis Server 2000"},
    {'H', "Hadoop\xC2\xAE"},
    {'Z', nullptr},
};

bool IsStoredType(int type) { return type >= ConnDatabase && type <= ConnConfiguredSource; }

}  // namespace

CString ConnectionTypeName(int type) {
    if (!IsStoredType(type)) {
        return CString();
    }
    const char* name = kConnectionTypes[type].name;
    return name != nullptr ? CString(name) : ConfiguredSourceConnectionName;
}

CString ConnectionTypeCode(int type) {
    return IsStoredType(type) ? CString(kConnectionTypes[type].letter) : CString();
}

// Judges the first character alone and minds its case: "D" and "Dx" both give ConnDatabase, while
// "d" gives ConnNone.
int ConnectionTypeFromCode(const CString& code) {
    if (code.IsEmpty()) {
        return ConnNone;
    }
    for (int type = ConnDatabase; type <= ConnConfiguredSource; ++type) {
        if (code.GetAt(0) == kConnectionTypes[type].letter) {
            return type;
        }
    }
    return ConnNone;
}

// The lowest matching type wins, so a configured source that is itself named "ODBC" yields "O" and
// not "Z".
CString ConnectionTypeCodeFromName(const CString& name) {
    for (int type = ConnDatabase; type <= ConnConfiguredSource; ++type) {
        if (ConnectionTypeName(type) == name) {
            return ConnectionTypeCode(type);
        }
    }
    return CString();
}

CString ConnectionTypeNameFromCode(const CString& code) { return ConnectionTypeName(ConnectionTypeFromCode(code)); }

// Types without a host kind, such as ConnDatabase, give 0.
int ConnectionTypeHostKind(int type) {
    switch (type) {
    case ConnWindows:
        return kHostKindWindows;
    case ConnUnix:
    case ConnHadoop:
        return kHostKindUnix;
    default:
        return 0;
    }
}

bool IsUnixWindowsOrHadoopConnectionType(int type) {
    return type == ConnUnix || type == ConnWindows || type == ConnHadoop;
}
