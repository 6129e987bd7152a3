// StatisticsCommandText: the statistics command each database type understands for a table or an index.
#include "StatisticsCommandText.h"

#include <optional>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SchedulerActions.h"
#include "_COMMON/SqlLiterals.h"

namespace {

using Orlevant::ObjectType;

// The sample size of every sampled action that states one.
constexpr int kSamplePercent = 3;

// A bare object name as an identifier: as it stands when it is a plain one, else
// quoted, so that a stray character cannot end the name and start more SQL.
CString IdentifierText(const CString& name) {
    if (IsPlainIdentifier(name)) {
        return name;
    }
    CString quoted = name;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

// A qualified name as SQL: each part as IdentifierText gives it, except a part
// already enclosed in double quotes or brackets (the target's encapsulation) and an
// empty part ("db..table"), which stay as they are.
CString QualifiedNameText(const CString& name) {
    const int length = name.GetLength();
    CString text;
    int at = 0;
    for (;;) {
        const char first = at < length ? name.GetAt(at) : '\0';
        const int closing = first == '"' ? name.Find('"', at + 1) : first == '[' ? name.Find(']', at + 1) : -1;
        int end = 0;  // where the part ends: its "." or the end of the name
        if (closing > at && (closing + 1 == length || name.GetAt(closing + 1) == '.')) {
            end = closing + 1;
            text += name.Mid(at, end - at);
        } else {
            const int dot = name.Find('.', at);
            end = dot < 0 ? length : dot;
            const CString part = name.Mid(at, end - at);
            text += part.IsEmpty() ? part : IdentifierText(part);
        }
        if (end >= length) {
            return text;
        }
        text += ".";
        at = end + 1;
    }
}

CString Refusal(int dbType) {
    return "Quick Statistics/Analyze (Sampling) not available for " + DatabaseTypeName(dbType) + " Tables";
}

CString SqlServerCommand(const structVxlObject& object, const structVxlObject& table, bool isIndex, bool full) {
    CString command = "UPDATE STATISTICS ";
    command += isIndex ? QualifiedNameText(table.sqlName) + " " + IdentifierText(object.name)
                       : QualifiedNameText(object.sqlName);
    if (full) {
        command += " WITH FULLSCAN ";
    } else {
        command.AppendFormat(" WITH SAMPLE %d PERCENT ", kSamplePercent);
    }
    return command;
}

CString Db2Command(const structVxlObject& object, const structVxlObject& table, bool isIndex, bool full) {
    CString command = "RUNSTATS ON TABLE " + QualifiedNameText(table.sqlName) + " ";
    if (isIndex) {
        command += "FOR INDEXES " + IdentifierText(object.name);
    } else if (full) {
        command += " WITH DISTRIBUTION AND DETAILED INDEXES ALL ";
    }
    return command;
}

// Empty when the owner or the name has no Oracle literal (SqlTextLiteralOf).
CString OracleCommand(const structVxlObject& object, const structVxlObject& table, bool isIndex, int action) {
    const CString kind = isIndex ? "INDEX " : "TABLE ";
    if (action == ActionAnalyze) {
        return "ANALYZE " + kind + QualifiedNameText(object.sqlName) + " COMPUTE STATISTICS ";
    }
    if (action == ActionQuickAnalyze) {
        return "ANALYZE " + kind + QualifiedNameText(object.sqlName) + " ESTIMATE STATISTICS SAMPLE 3 PERCENT ";
    }
    // The names are literals of the statistics package, in Oracle's literal form.
    const std::optional<CString> owner = SqlTextLiteralOf(isIndex ? table.schema : object.schema, DbOracle);
    const std::optional<CString> name = SqlTextLiteralOf(object.name, DbOracle);
    if (!owner || !name) {
        return CString();  // refused by the caller
    }
    CString command = isIndex ? "BEGIN dbms_stats.gather_index_stats(ownname=>" + *owner + ", indname=>"
                              : "BEGIN dbms_stats.gather_table_stats(ownname=>" + *owner + ", tabname=>";
    command += *name + " ";
    if (action == ActionQuickStats) {
        command += ",estimate_percent=>'3' ";
    }
    if (!isIndex) {
        command += ", cascade=>TRUE";
    }
    return command + "); END;";
}

}  // namespace

bool GenerateStatisticsCommand(const structVxlObject& object, const structVxlObject& table, int action,
                               CString& command, CString& refusal) {
    command.Empty();
    const bool isIndex = IsObjectType(object.objType, ObjectType::Index);
    const bool full = action == ActionAnalyze || action == ActionStats;
    const int dbType = object.effectiveDbType;
    switch (dbType) {
        case DbSqlServer: command = SqlServerCommand(object, table, isIndex, full); return true;
        case DbDb2: command = Db2Command(object, table, isIndex, full); return true;
        case DbOracle:
            command = OracleCommand(object, table, isIndex, action);
            if (command.IsEmpty()) {
                refusal = SqlTextLiteralRefusal(isIndex ? table.schema : object.schema, DbOracle, {}, "The owner") +
                          SqlTextLiteralRefusal(object.name, DbOracle, {}, "The object's name");
                return false;
            }
            return true;
        case DbTeradata:
            if (full) {
                command = "COLLECT STATISTICS ON " + QualifiedNameText(object.sqlName) + " ";
            } else if (isIndex) {
                command = "COLLECT STATISTICS USING SAMPLE ON " + QualifiedNameText(object.sqlName) + " ";
            } else {
                refusal = Refusal(dbType);
                return false;
            }
            return true;
        case DbNetezza:
        case DbGreenplum:
        case DbParAccel:
            if (!full) {
                refusal = Refusal(dbType);
                return false;
            }
            command = (dbType == DbNetezza ? "GENERATE STATISTICS ON " : "ANALYZE ") +
                      QualifiedNameText(object.sqlName) + " ";
            return true;
        default: return true;
    }
}
