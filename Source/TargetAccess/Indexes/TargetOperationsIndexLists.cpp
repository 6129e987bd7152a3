// Every index of a table at once (rebuild, drop all, drop before a load) and renaming one index.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "IndexDefinition.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlIndexList.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// The rename statement without terminator, its names written by the door; empty where
// the type renames no index itself; nullopt, with the door's why, when it refuses a name.
std::optional<CString> RenameIndexText(const structVxlObject& table, const CString& oldName, const CString& newName,
                                       const NameDoor& door, CString& why) {
    // SQL Server and the default branch return from inside the switch; the other types only fill
    // oldParts and share the two door calls and the return below.
    const int dbType = table.effectiveDbType;
    std::vector<CString> oldParts;
    switch (dbType) {
    // sp_rename finds an index only through its table, so the old name goes as table, dot, index,
    // while the new name must stay unqualified. The door is not asked on this path, so it never
    // yields nullopt.
    case DbSqlServer:
        // The names travel inside literals of the procedure call; the new one is taken
        // as it stands, so it is the name itself.
        return "sp_rename @objname = " + NameLiteral(table.sqlName + "." + oldName, DbSqlServer) +
               " ,@newname = " + NameLiteral(IdentifierText(newName, DbSqlServer), DbSqlServer) +
               " ,@objtype = 'INDEX'";
    case DbDb2:
        // With schema S and index IX1 the parts are S and IX1; without a schema IX1 stands alone,
        // so that no empty part reaches the door.
        oldParts = table.schema.IsEmpty() ? std::vector<CString>{oldName} : std::vector<CString>{table.schema, oldName};
        break;
    case DbOracle:
    case DbGreenplum: oldParts = QualifiedIndexName(table, oldName); break;
    // An empty text means there is no statement for this type, which RenameIndex tells apart from
    // nullopt, a refused name.
    default: return CString();
    }
    const std::optional<DoorName> oldText = door.Path(oldParts, NameKind::Any, why);
    // The new name is a single part, since the name after TO takes no qualifier. It is judged only
    // when the old one passed, so why keeps the first refusal.
    const std::optional<DoorName> newText = oldText ? door.Name(newName, NameKind::Any, why) : std::nullopt;
    if (!newText) {
        return std::nullopt;
    }
    return (dbType == DbDb2 ? "RENAME index " + *oldText + " TO " : "ALTER INDEX " + *oldText + " RENAME TO ") +
           *newText;
}

}  // namespace

// Reads the index list once, then drops (with dropFirst) and creates index by index; one failure
// does not stop the rest. True therefore means only that the list was worked through, and failed
// tells whether indexes are lacking. False means nothing was attempted and the counts are zero.
bool TargetOperations::ProcessIndexes(structVxlObject object, bool dropFirst, bool execute, int& created,
                                      int& failed, int& dropped, bool byIndexKey, bool dueOnly) {
    created = 0;
    failed = 0;
    dropped = 0;
    if (!NamesFitStatements(object, {}, execute)) {
        return false;
    }
    structVxlIndexList indexes;
    indexes.objKey = object.objKey;
    if (!repositoryAccess->GetIndexesToProcess(object, byIndexKey, indexes, false, dueOnly, true)) {
        CopyRepositoryDiagnostics();
        return false;
    }
    for (int i = 0; i < indexes.count; ++i) {
        const int indexKey = static_cast<int>(indexes.indexKeys.GetAt(i));
        // A failed drop is not counted and does not skip the create, so an index absent from the
        // target is still made. With three indexes, one of them absent, and every create working,
        // the result is dropped 2, created 3, failed 0.
        if (dropFirst && DropIndex(object, indexKey, execute)) {
            ++dropped;
        }
        // object goes by reference: ReadIndexForTarget may turn it into the table that owns the
        // index, and the next round starts from that table.
        if (CreateIndex(object, indexKey, execute)) {
            ++created;
        } else {
            ++failed;
        }
    }
    return true;
}

bool TargetOperations::RebuildDueIndexes(structVxlObject object, bool execute, int& created, int& failed,
                                         int& dropped) {
    // The object may be a table or a single index; its type decides how the list query reads
    // objKey.
    const bool byIndexKey = IsObjectType(object.objType, ObjectType::Index);
    return ProcessIndexes(object, true, execute, created, failed, dropped, byIndexKey, true);
}

bool TargetOperations::RebuildAllIndexes(structVxlObject object, bool execute, int& created, int& failed,
                                         int& dropped) {
    return ProcessIndexes(object, true, execute, created, failed, dropped, false, false);
}

bool TargetOperations::DropAllIndexes(structVxlObject object, bool execute, int& dropped, int& failed) {
    return DropListedIndexes(object, false, execute, dropped, failed);
}

bool TargetOperations::DropPreDropIndexes(structVxlObject object, bool execute, int& dropped, int& failed) {
    return DropListedIndexes(object, true, execute, dropped, failed);
}

// Shared loop of the two drop operations. They hand over their own by-value copy, so changes
// DropIndex makes to object stay out of their callers' record. As in ProcessIndexes, true can come
// with failed above zero.
bool TargetOperations::DropListedIndexes(structVxlObject& object, bool preDropOnly, bool execute, int& dropped,
                                         int& failed) {
    dropped = 0;
    failed = 0;
    if (!NamesFitStatements(object, {}, execute)) {
        return false;
    }
    structVxlIndexList indexes;
    indexes.objKey = object.objKey;
    // An unreadable list must not pass for a table without indexes.
    if (!repositoryAccess->GetIndexesToProcess(object, false, indexes, preDropOnly, false, true)) {
        CopyRepositoryDiagnostics();
        return false;
    }
    for (int i = 0; i < indexes.count; ++i) {
        if (DropIndex(object, static_cast<int>(indexes.indexKeys.GetAt(i)), execute)) {
            ++dropped;
        } else {
            ++failed;
        }
    }
    return true;
}

// Renames on the target only; no repository row is changed here. Without execute the statement is
// only logged, and true means that it could be written.
bool TargetOperations::RenameIndex(structVxlObject object, CString oldName, CString newName, bool execute) {
    ClearDiagnostics();
    if (object.effectiveDbType == DbCustom) {
        lastError.Format("Renaming is not supported for custom databases (%s)",
                         DatabaseTypeName(object.effectiveDbType).GetString());
        return false;
    }
    if (!NamesFitStatements(object, {oldName, newName}, execute)) {
        return false;
    }
    CString why;
    std::optional<CString> text;
    // Three outcomes must be kept apart: false here means no door was to be had, a text of nullopt
    // means the door refused a name, and an empty text means the type has no rename statement.
    if (!WithNameDoor(object, execute,
                      [&](const NameDoor& door) { text = RenameIndexText(object, oldName, newName, door, why); })) {
        return false;  // reported by the pool, in lastError
    }
    if (!text) {
        lastError.Format("%s %s has a name that is %s; nothing was changed", object.typeName.GetString(),
                         object.name.GetString(), why.GetString());
        view->ShowErrorMessage(lastError);
        return false;
    }
    if (text->IsEmpty()) {
        return false;
    }
    CString statement = *text;
    statement += object.terminator;
    // Logged before the run, so the log also holds statements that were only generated or that
    // failed.
    statementLog += statement + statementSeparator;
    if (!execute) {
        return true;
    }
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), statement);
    if (target.Failed(lastRetCode, statement, "Attempt to rename has failed!\n")) {
        return false;
    }
    // A failure with the driver's "no rows" code is not reported, yet nothing was renamed.
    return SQL_SUCCEEDED(lastRetCode);
}

// Tells whether the target can rename the index; if not, notice holds the text for the user. It is
// emptied first, so a true result leaves no old notice behind.
bool TargetOperations::CanRenameIndex(int dbType, bool primaryIndex, CString& notice) {
    notice.Empty();
    // Tested before the general Teradata case below, which would otherwise catch primary indexes
    // too and give them the wider notice.
    if (dbType == DbTeradata && primaryIndex) {
        notice = "For Primary Indexes, only the metadata will be changed.\n";
        return false;
    }
    if (dbType == DbTeradata || dbType == DbHive || dbType == DbPdw || dbType == DbCustom) {
        notice.Format("%s does not allow Index renaming; only the metadata will be changed.\n",
                      dbType == DbTeradata ? "Teradata" : DatabaseTypeName(dbType).GetString());
        return false;
    }
    return true;
}

}  // namespace Orlevant::TargetAccess
