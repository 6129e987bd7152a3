// Reading the SQL block's lines with the run object's variables substituted.
#include "Executor/ProcedureText.h"

#include <optional>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Executor/ExecutorRunState.h"
#include "Executor/RunLog.h"
#include "OdbcSlotPool/ServerNameRules.h"
#include "RepositoryAccess/MetadataReferenceTokenReplacer.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/VxlProcedureUsage.h"
#include "_COMMON/StatementReading.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::ObjectType;

// Lookup types of GetObject: an object by key, or a source mapping by its own key.
constexpr int kLookupByKey = 0;
constexpr int kLookupSourceMapping = 1;

ObjectLookupResult ReadObject(structVxlObject& object) {
    ObjectLookupResult result = ObjectLookupResult::Error;
    const int lookupType =
        object.objType == static_cast<int>(ObjectType::SourceMapping) ? kLookupSourceMapping : kLookupByKey;
    const structVxlObjectLookup lookup{lookupType, false, false, false};
    return RunState.meta->GetObject(result, object, lookup);
}

// The run's report must say why, not repeat whatever was logged before.
void LogUnreadObject(int key, int type) {
    LogFormat(LogLevel::Error, "Unable to locate the object with a key of %d and a type of %d. %s", key, type,
              OnOneLine(RunState.meta->lastError.GetString()).c_str());
}

void LogUnsubstituted(const char* why) {
    LogFormat(LogLevel::Error, "Unable to substitute the variables of procedure %s. %s",
              RunState.procedureName.GetString(), why);
}

}  // namespace

std::optional<ProcedureBlock> LoadProcedureBlock(const CString& separator) {
    structVxlObject object;
    object.objKey = RunState.objectKey;
    object.objType = RunState.objectType;
    // A key below 1 names no object: the lookup would take it for a lookup by name.
    if (ReadObject(object) != ObjectLookupResult::Found) {
        LogUnreadObject(RunState.objectKey, RunState.objectType);
        return std::nullopt;
    }
    if (object.objType == static_cast<int>(ObjectType::Procedure)) {
        // A procedure used by exactly one object takes that object's variables.
        std::vector<structVxlProcedureUsage> usage;
        if (!RunState.meta->GetProcedureUsage(RunState.procedureKey, usage)) {
            LogFormat(LogLevel::Error, "Unable to read the users of procedure %s. %s",
                      RunState.procedureName.GetString(), OnOneLine(RunState.meta->lastError.GetString()).c_str());
            return std::nullopt;
        }
        if (usage.size() == 1) {
            structVxlObject user;
            user.objKey = usage.front().objKey;
            user.objType = usage.front().objType;
            user.name = usage.front().name;
            // A user that is there but cannot be read would leave the procedure
            // its own variables: another table in place of the user's.
            const ObjectLookupResult read = ReadObject(user);
            if (read == ObjectLookupResult::Error) {
                LogUnreadObject(usage.front().objKey, usage.front().objType);
                return std::nullopt;
            }
            if (read == ObjectLookupResult::Found) {
                object = user;
            }
        }
    }
    if (!RunState.meta->GetVxlProcedureCode(RunState.procedureKey, RunState.procedureLines)) {
        LogFormat(LogLevel::Error, "Unable to read the code of procedure %s. %s", RunState.procedureName.GetString(),
                  OnOneLine(RunState.meta->lastError.GetString()).c_str());
        return std::nullopt;
    }
    // The run's own token is replaced in the same pass: a name holding "$JOB_SEQ$"
    // stays that name.
    const Orlevant::MetadataReferenceTokenReplacer::CallerTokens runTokens = {{"$JOB_SEQ$", RunState.sequenceText}};
    // The names are held to the rules of the server the statements go to, asked of it.
    CString why;
    const std::optional<NameRules> names =
        Orlevant::AskServerNameRules(RunState.sourceConnection, object.effectiveDbType, why);
    if (!names) {
        LogFormat(LogLevel::Error, "Unable to read the rules for names of the source connection. %s", why.GetString());
        return std::nullopt;
    }
    // The lines are read as one text, so that each value is judged where it stands in
    // it; no value may hold or make a comment opener, which would hide the text after
    // it, or the separator. Where the block is cut into statements is the block
    // reading's alone.
    StatementReading reading;
    reading.names = &*names;
    reading.split.cuts = {{"--", "a comment opener (--)"}, {separator, "a statement separator (" + separator + ")"}};
    reading.lastText = false;
    std::vector<SubstitutedLine> lines;
    for (CString& text : RunState.procedureLines) {
        const int lineStart = reading.openStatement.GetLength();
        const std::size_t namesBefore = reading.openNames.size();
        if (!RunState.meta->StringSubstitutions(object, text, false, runTokens, &reading)) {
            LogUnsubstituted(OnOneLine(RunState.meta->lastError.GetString()).c_str());
            return std::nullopt;
        }
        SubstitutedLine line{text, {}};
        for (std::size_t index = namesBefore; index < reading.openNames.size(); ++index) {
            NameInStatement name = reading.openNames[index];
            name.begin -= lineStart;
            name.end -= lineStart;
            line.names.push_back(name);
        }
        lines.push_back(std::move(line));
    }
    std::optional<ProcedureBlock> block = ReadProcedureBlock(lines, separator, *names, why);
    if (!block) {
        LogUnsubstituted(why.GetString());
    }
    return block;
}
