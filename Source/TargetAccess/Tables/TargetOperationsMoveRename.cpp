// Moving a table to another schema of its database and renaming a table or view in place.
#include <sqlext.h>

#include <functional>
#include <optional>

#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

CString MoveRefusal(const char* format, const CString& first, const CString& second) {
    CString message;
    message.Format(format, first.GetString(), second.GetString());
    return message;
}

// The names a move writes, each as the statement name writer wrote it.
struct MoveNames {
    CString schema;           // the destination's schema
    CString schemaQualified;  // the source's schema-qualified name
    CString qualified;        // the source's qualified name
    CString destination;      // the destination's own name
};

// The names a rename writes, each as the door wrote it.
struct RenameNames {
    DoorName from;     // the old object's SQL name
    DoorName to;       // the new object's SQL name
    DoorName oldName;  // the old object's own name
    DoorName newName;  // the new object's own name
};

CString RenameStatement(const structVxlObject& oldObject, const structVxlObject& newObject,
                        const RenameNames& names) {
    const bool oldIsView = IsViewObjectType(oldObject.objType);
    const DoorName& from = names.from;
    const DoorName& to = names.to;
    switch (oldObject.effectiveDbType) {
    case DbSqlServer:
        // Both names are literals of the procedure call. The old one is read as SQL
        // reads a name; the new one is taken as it stands, so it is the name itself.
        return "execute sp_rename " + NameLiteral(oldObject.sqlName, DbSqlServer) + ", " +
               NameLiteral(IdentifierText(newObject.name, DbSqlServer), DbSqlServer);
    case DbDb2: return "RENAME TABLE " + from + " TO " + names.newName;
    case DbTeradata: return (oldIsView ? "RENAME VIEW " : "RENAME TABLE ") + from + " TO " + to;
    case DbOracle:
        if (IsViewObjectType(newObject.objType)) {
            return "RENAME " + names.oldName + " TO " + names.newName;
        }
        return "ALTER TABLE " + from + " RENAME TO " + names.newName;
    case DbNetezza:
    case DbHive: return (oldIsView ? "ALTER VIEW " : "ALTER TABLE ") + from + " RENAME TO " + to;
    case DbGreenplum: return "ALTER TABLE " + from + " RENAME TO " + names.newName;
    case DbPdw: return "RENAME OBJECT " + names.oldName + " TO " + names.newName;
    default: return "RENAME " + from + " TO " + to;
    }
}

}  // namespace

bool TargetOperations::MoveTable(structVxlObject source, structVxlObject destination, bool execute,
                                 CString& message) {
    ClearDiagnostics();
    message.Empty();
    if (source.effectiveDbType != destination.effectiveDbType) {
        message = MoveRefusal("Moving from %s to %s.", DatabaseTypeName(source.effectiveDbType),
                              DatabaseTypeName(destination.effectiveDbType));
        return false;
    }
    CString sql = MoveStatement(source, destination, message);
    if (sql.IsEmpty()) {
        return false;
    }
    if (execute && (!NamesFitStatements(source, {}, true) || !NamesFitStatements(destination, {}, true))) {
        message = lastError;
        return false;
    }
    sql += destination.terminator;
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    // A failure whose native error 100 kept it from being reported still fails the move.
    return RunLoggedStatements(destination, {sql}, "Attempt to alter db/schema has failed!\n") &&
           SQL_SUCCEEDED(lastRetCode);
}

CString TargetOperations::MoveStatement(const structVxlObject& source, const structVxlObject& destination,
                                        CString& message) {
    const CString schema = repositoryAccess->GetObjectSchema(destination);
    // A move that can be done is refused still when a name would be more than a name in
    // its statement; the statement names each as the statement name writer writes it.
    const auto named = [&](const std::function<CString(const MoveNames&)>& statement) {
        for (const structVxlObject* object : {&source, &destination}) {
            bool reported = false;
            if (const std::optional<CString> refusal = NameRefusal(*object, {schema}, false, reported)) {
                message = *refusal;
                return CString();
            }
        }
        const auto write = [&](const NameDoor& door, const CString& name, NameKind kind, CString& written) {
            CString why;
            const std::optional<DoorName> text = name.IsEmpty() ? std::nullopt : door.Name(name, kind, why);
            if (!name.IsEmpty() && !text) {
                message.Format("%s %s has a name that is %s: %s; nothing was changed", source.typeName.GetString(),
                               source.name.GetString(), why.GetString(), name.GetString());
                return false;
            }
            written = text ? text->Text() : name;
            return true;
        };
        MoveNames names;
        bool written = false;
        if (!WithNameDoor(source, true, [&](const NameDoor& door) {
                written = write(door, schema, NameKind::Any, names.schema) &&
                          write(door, source.schemaQualifiedName, NameKind::Table, names.schemaQualified) &&
                          write(door, source.qualifiedName, NameKind::Table, names.qualified) &&
                          write(door, destination.name, NameKind::Table, names.destination);
            })) {
            message = lastError;  // the pool's report
            return CString();
        }
        if (!written) {
            return CString();
        }
        return statement(names);
    };
    switch (source.effectiveDbType) {
    case DbSqlServer: {
        const CString sourceDatabase = SqlServerDatabaseOf(source);
        const CString destinationDatabase = destination.database.IsEmpty() && destination.connectKey == source.connectKey
                                                ? sourceDatabase
                                                : SqlServerDatabaseOf(destination);
        if (sourceDatabase != destinationDatabase) {
            message = MoveRefusal("Cannot move between database '%s' and '%s'.", sourceDatabase, destinationDatabase);
            return CString();
        }
        return named([](const MoveNames& n) { return "ALTER SCHEMA " + n.schema + " TRANSFER " + n.schemaQualified; });
    }
    case DbPdw:
        if (source.connectKey != destination.connectKey) {
            message = MoveRefusal("Can not move between database '%s' and '%s'.", source.database, destination.database);
            return CString();
        }
        return named([](const MoveNames& n) { return "ALTER SCHEMA " + n.schema + " TRANSFER " + n.schemaQualified; });
    case DbGreenplum:
    case DbParAccel:
        if (source.database != destination.database) {
            message = MoveRefusal("Can not move between database '%s' and '%s'.", source.database, destination.database);
            return CString();
        }
        return named([](const MoveNames& n) { return "ALTER TABLE " + n.schemaQualified + " SET SCHEMA " + n.schema; });
    case DbHive:
        return named([](const MoveNames& n) {
            return "ALTER TABLE " + n.qualified + " RENAME TO " + (n.schema.IsEmpty() ? CString() : n.schema + ".") +
                   n.destination;
        });
    case DbCustom:
        message.Format("Moving from schema to schema is not supported for custom databases -- from %s to %s (%s)",
                       source.qualifiedName.GetString(), schema.GetString(),
                       DatabaseTypeName(source.effectiveDbType).GetString());
        return CString();
    default:
        message.Format("%s does not support move of %s to %s", DatabaseTypeName(source.effectiveDbType).GetString(),
                       source.qualifiedName.GetString(), schema.GetString());
        return CString();
    }
}

// The object's own database, else its connection's, else the local server's.
CString TargetOperations::SqlServerDatabaseOf(const structVxlObject& object) {
    if (!object.database.IsEmpty()) {
        return object.database;
    }
    CString database;
    if (repositoryAccess->GetConnectionDatabase(object.connectKey, database) && !database.IsEmpty()) {
        return database;
    }
    return "(local)";
}

bool TargetOperations::CanRenameTable(structVxlObject oldObject, structVxlObject newObject, CString& reason) {
    reason.Empty();
    const int dbType = oldObject.effectiveDbType;
    if (dbType == DbTabular || dbType == DbCustom) {
        reason.Format("Cannot rename %s; recreate required.", oldObject.name.GetString());
        return false;
    }
    if (oldObject.name.CompareNoCase(newObject.name) == 0) {
        return true;
    }
    // An Oracle view can only be renamed in the connected user's own schema.
    if (dbType == DbOracle && IsViewObjectType(newObject.objType) && newObject.schema != MetaUserName) {
        reason.Format("Cannot rename %s; recreate required.", oldObject.name.GetString());
        return false;
    }
    if ((dbType == DbDb2 || dbType == DbPdw) && IsViewObjectType(oldObject.objType)) {
        reason.Format("Cannot rename view %s; recreate required.", oldObject.name.GetString());
        return false;
    }
    return true;
}

bool TargetOperations::RenameTable(structVxlObject oldObject, structVxlObject newObject, bool execute) {
    ClearDiagnostics();
    if (oldObject.effectiveDbType == DbCustom) {
        lastError.Format("Renaming is not supported for custom databases (%s)",
                         DatabaseTypeName(oldObject.effectiveDbType).GetString());
        return false;
    }
    if (!NamesFitStatements(oldObject, {}, execute) || !NamesFitStatements(newObject, {}, execute)) {
        return false;
    }
    const std::optional<DoorName> from = StatementName(oldObject, oldObject.sqlName, NameKind::Table);
    const std::optional<DoorName> to = from ? StatementName(newObject, newObject.sqlName, NameKind::Table) : std::nullopt;
    const std::optional<DoorName> oldName = to ? StatementName(oldObject, oldObject.name, NameKind::Table) : std::nullopt;
    const std::optional<DoorName> newName =
        oldName ? StatementName(newObject, newObject.name, NameKind::Table) : std::nullopt;
    if (!newName) {
        return false;
    }
    const CString sql = RenameStatement(oldObject, newObject, {*from, *to, *oldName, *newName}) + newObject.terminator;
    statementLog += sql + statementSeparator;
    if (!execute) {
        return true;
    }
    // As with a move, a failure kept from being reported by native error 100 is no rename.
    return RunLoggedStatements(newObject, {sql}, "Attempt to rename has failed!\n") && SQL_SUCCEEDED(lastRetCode);
}

}  // namespace Orlevant::TargetAccess
