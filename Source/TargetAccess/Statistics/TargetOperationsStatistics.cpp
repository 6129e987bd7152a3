// Optimiser statistics of target tables and indexes: the statistics command and the object's own script.
#include <sqlext.h>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// The prefixes PostgreSQL-like drivers put before a message; the user reads it without them.
const std::vector<const char*> kMessagePrefixes{"NOTICE:", "ERROR:"};

// The statements of a script in order: the pieces between its ";", blank ones left out.
std::vector<CString> ScriptStatements(const CString& script) {
    std::vector<CString> statements;
    int start = 0;
    while (start <= script.GetLength()) {
        int end = script.Find(';', start);
        if (end < 0) {
            end = script.GetLength();
        }
        CString piece = script.Mid(start, end - start);
        if (!piece.Trim().IsEmpty()) {
            statements.push_back(piece);
        }
        start = end + 1;
    }
    return statements;
}

}  // namespace

void TargetOperations::StartMaintenance(CString& resultText) {
    ClearDiagnostics();
    lastRetCode = 0;
    lastErrorRetCode = 0;
    resultText.Empty();
}

bool TargetOperations::Refuse(const CString& text, CString& resultText) {
    lastError = text;
    resultText = text;
    return false;
}

bool TargetOperations::TableIsThere(structVxlObject& object, bool execute, CString& resultText) {
    if (!CheckTableExists(object)) {
        return false;
    }
    if (execute && object.existsInTarget == 0) {
        CString missing;
        missing.Format("%s %s does not exist.", object.typeName.GetString(), object.qualifiedName.GetString());
        return Refuse(missing, resultText);
    }
    return true;
}

bool TargetOperations::RunAndReadMessage(const structVxlObject& object, const CString& sql,
                                         const std::vector<const char*>& prefixes, CString& resultText) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = ExecuteSql(target.Handle(), sql);
    const bool failed = target.Failed(lastRetCode, sql, "");
    if (!failed) {
        // The notices of a statement that worked are what the user wants to read.
        ReadStatementDiagnostics(target.Slot());
    }
    resultText = lastErrorMessage;
    for (const char* prefix : prefixes) {
        resultText.Replace(prefix, "");
    }
    resultText.Trim();
    return !failed;
}

bool TargetOperations::RunStatistics(structVxlObject& object, int action, bool execute, CString& resultText) {
    StartMaintenance(resultText);
    const int dbType = object.effectiveDbType;
    CString refusal;
    if (!IsStatisticsSupported(dbType)) {
        refusal.Format("Statistics are not supported for the database type %s", DatabaseTypeName(dbType).GetString());
        return Refuse(refusal, resultText);
    }
    if (!IsPhysicalTableOrIndexObjectType(object.objType)) {
        refusal.Format("%s %s cannot have %s.", object.typeName.GetString(), object.qualifiedName.GetString(),
                       StatisticsCommandName(action).GetString());
        return Refuse(refusal, resultText);
    }
    // A stored command names the object through its tokens: a part past the server's
    // limit would still be cut to another table's name.
    if (!NamesWithinServerLimit(object, {object.name, object.schema, object.database}, nullptr, execute)) {
        return Refuse(CString(lastError), resultText);
    }
    // An index is only reached through its table, whose existence is not its own.
    if (!IsObjectType(object.objType, ObjectType::Index) && !TableIsThere(object, execute, resultText)) {
        return false;
    }
    // A generated command writes its names (an index's table's too) under the live
    // server's rules, which may count a name on the connection while it is held.
    CString command;
    bool made = false;
    if (!WithNameDoor(object, execute, [&](const NameDoor& door) {
            made = repositoryAccess->GetStatisticsCommand(object, action, command, &door.Rules());
        })) {
        return Refuse(CString(lastError), resultText);
    }
    if (!made) {
        CopyRepositoryDiagnostics();
        resultText = lastError;
        return false;
    }
    if (command.IsEmpty()) {
        refusal.Format("%s not supported for %s %s on %s.", StatisticsCommandName(action).GetString(),
                       object.typeName.GetString(), object.qualifiedName.GetString(),
                       DatabaseTypeName(dbType).GetString());
        return Refuse(refusal, resultText);
    }
    command += object.terminator;
    statementLog += command + statementSeparator;
    return !execute || RunAndReadMessage(object, command, kMessagePrefixes, resultText);
}

bool TargetOperations::RunStatisticsScript(structVxlObject& object, bool execute, CString& resultText,
                                           bool keepTokens) {
    StartMaintenance(resultText);
    CString script;
    int found = 0;
    if (!repositoryAccess->GetTableAttribute(object.objKey, RequestStatistics12, script, found)) {
        CopyRepositoryDiagnostics();
        resultText = lastError;
        return false;
    }
    script = repositoryAccess->StripSqlComments(script.Trim());
    if (found == 0 || script.IsEmpty()) {
        lastError.Empty();
        return true;
    }
    if (!NamesFitStatements(object, {}, execute)) {
        return Refuse(CString(lastError), resultText);
    }
    if (!TableIsThere(object, execute, resultText)) {
        return false;
    }
    bool allRan = true;
    for (CString statement : ScriptStatements(script)) {
        if ((execute || !keepTokens) && !TokensSubstituted(object, statement, execute)) {
            return Refuse(CString(lastError), resultText);
        }
        statement += object.terminator;
        statementLog += statement + statementSeparator;
        if (!execute) {
            continue;
        }
        TargetStatement target(*this, object.connectKey);
        if (!target.Acquired()) {
            return false;
        }
        lastRetCode = ExecuteSql(target.Handle(), statement);
        if (target.Failed(lastRetCode, statement, "Failure during Stats Collection")) {
            resultText.AppendFormat("%s Failed %s\r\n", statement.GetString(), lastError.GetString());
            allRan = false;
            continue;
        }
        resultText.AppendFormat("%s executed successfully.\r\n", statement.GetString());
    }
    return allRan;
}

}  // namespace Orlevant::TargetAccess
