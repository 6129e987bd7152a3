// Process-wide repository settings and the run's global initialisation.
#include "_COMMON/MetaGlobals.h"

#include <cstring>

#include "CommonNonMfcLib/OdbcArchitecture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/EnvironmentReference.h"
#include "_COMMON/ObjectTypes.h"

int MetaDatabaseType = 0;
int MetaDsnArchitecture = 0;
CString MetaDsn;
CString MetaUser;
CString MetaIdentifierUser;
CString MetaPassword;
CString MetaSchema;
CString MetaDatabase;
CString MetaUserName;
CString MetaTerminator;
CStringArray ObjectTypeNames;
CStringArray ObjectTypeUserNames;
char BarredIdentifierCharacters[257] = {};

const CString DefaultStatementSeparator = "<EOS>";
const CString EndOfLineToken = "{VX_EOL}";
const CString CustomDatabaseTypeName = "Custom";
const CString ConfiguredSourceConnectionName = "Configured Source Connection";
const CString CreateProcsInTableTgtKey = "CreateProcsInTableTgt";
const CString DoNotCreateIndexesKey = "DoNotCreateIndexes";

namespace {

const int kObjectTypeSlots = LastNamedObjectType + 1;

const char* const kStandardObjectTypeNames[] = {
    "Procedure", "KPI Fact Table", "Host Script", "Template", "Fact Table", "Dimension",
    "Stage Table", "Load Table", "Aggregate", "Index", "Connection", "Dimension View",
    "Export", "Group", "Cube", "Cube Virtual", "Report", "View", "File", "Join Index",
    "Retro", "Retro Copy", "OLAP Cube", "OLAP Dimension", "OLAP Role", "Data Store",
    "EDW 3NF", "Hub", "Satellite", "Link", "CUSTOM 1", "CUSTOM 2"};

void FillObjectTypeNames() {
    ObjectTypeNames.RemoveAll();
    ObjectTypeNames.SetSize(kObjectTypeSlots);
    ObjectTypeUserNames.RemoveAll();
    ObjectTypeUserNames.SetSize(kObjectTypeSlots);
    for (int slot = 0; slot < kObjectTypeSlots; ++slot) {
        ObjectTypeUserNames.SetAt(slot, "Unused");
    }
    int type = FirstNamedObjectType;
    for (const char* name : kStandardObjectTypeNames) {
        ObjectTypeNames.SetAt(type++, name);
    }
}

bool IsBarred(char ch) {
    return ch != '\0' && std::strchr(BarredIdentifierCharacters, ch) != nullptr;
}

}  // namespace

CString TerminatorForDatabaseType(int dbType) { return dbType == DbOracle ? "" : ";"; }

void InitializeMetaGlobals(CString dsn, CString user, CString password, CString database,
                           CString schemaPrefix, CString userName, int dbType, int arch) {
    MetaDatabaseType = dbType;
    MetaSchema = schemaPrefix;
    MetaDatabase = database;
    MetaUserName = userName;
    MetaIdentifierUser = user;
    MetaDsn = dsn;
    MetaUser = user;
    MetaPassword = password;
    MetaDsnArchitecture = arch;
    MetaTerminator = TerminatorForDatabaseType(dbType);
    FillObjectTypeNames();

    // Child processes inherit the repository login from here; failures are not fatal.
    SetEnvironmentValue("ZARN_META_USER", user, false);
    SetEnvironmentValue("ZARN_META_PWD", password, false);
    SetEnvironmentValue("ZARN_META_DSN", dsn, false);
    SetEnvironmentValue("ZARN_META_SCHEMA", schemaPrefix, false);
    SetEnvironmentValue("ZARN_META_DB", database, false);
    SetEnvironmentValue("ZARN_META_DSN_ARCH",
                        Orlevant::OdbcArchitectureToUtf8(static_cast<Orlevant::OdbcArchitecture>(arch)).c_str(),
                        false);

    ResetBarredIdentifierCharacters();
}

void ResetBarredIdentifierCharacters() {
    std::memset(BarredIdentifierCharacters, 0, sizeof BarredIdentifierCharacters);
    int count = 0;
    const auto bar = [&count](int first, int last) {
        for (int code = first; code <= last; ++code) {
            BarredIdentifierCharacters[count++] = static_cast<char>(code);
        }
    };
    bar(1, 31);
    bar(' ', '"');
    bar('%', '/');
    bar(':', '@');
    bar('[', '^');
    bar('`', '`');
    bar('{', 255);
}

bool HasBarredIdentifierCharacter(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        if (IsBarred(text.GetAt(i))) {
            return true;
        }
    }
    return false;
}

bool IsPlainIdentifier(const CString& text) { return !text.IsEmpty() && !HasBarredIdentifierCharacter(text); }

bool HasNoEdgeBlanks(const CString& text) {
    return !text.IsEmpty() && text.GetAt(0) != ' ' && text.GetAt(text.GetLength() - 1) != ' ';
}

CString ReplaceBarredIdentifierCharacters(CString text, bool keepBlanks, bool keepHyphens) {
    for (const char* barred = BarredIdentifierCharacters; *barred != '\0'; ++barred) {
        if ((*barred == ' ' && keepBlanks) || (*barred == '-' && keepHyphens)) {
            continue;
        }
        text.Replace(*barred, '_');
    }
    return text;
}

namespace {

bool IsPlainIdentifierCharacter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '$' || ch == '#';
}

// Reads one identifier at position at; false when none stands there.
bool SkipIdentifier(const CString& text, int& at) {
    const int length = text.GetLength();
    if (at >= length) {
        return false;
    }
    const char first = text.GetAt(at);
    if (first == '"' || first == '[') {
        const char closing = first == '"' ? '"' : ']';
        const int end = text.Find(closing, at + 1);
        if (end <= at + 1) {
            return false;
        }
        at = end + 1;
        return true;
    }
    const int start = at;
    while (at < length && IsPlainIdentifierCharacter(text.GetAt(at))) {
        ++at;
    }
    return at > start;
}

}  // namespace

bool IsValidSchemaPrefix(const CString& schemaPrefix) {
    CString path = schemaPrefix;
    path.Trim();
    int at = 0;
    while (at < path.GetLength()) {
        if (!SkipIdentifier(path, at)) {
            return false;
        }
        if (at < path.GetLength() && path.GetAt(at++) != '.') {
            return false;
        }
    }
    return true;
}
