// StatisticsCommandText: the statistics command each database type understands for a table or an index.
#include "StatisticsCommandText.h"

#include <optional>
#include <vector>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SchedulerActions.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/StatementNameWriter.h"

namespace {

using Orlevant::ObjectType;

// The sample size of every sampled action that states one.
constexpr int kSamplePercent = 3;

// Writes the names of one command through the statement's door (StatementNameText),
// keeping the first refusal: a command with a refused name is never handed out.
class CommandNames {
public:
    CommandNames(const structVxlObject& object, const NameRules& rules) : object_(object), rules_(rules) {}

    // A name as the repository writes it (a record's SQL name, a path of parts).
    CString Path(const CString& name, NameKind kind) {
        CString why;
        return Kept(name, WrittenStatementName(name, rules_, kind, why), why);
    }
    // A name that is one part whatever it holds (an index's own name).
    CString Part(const CString& name) {
        CString why;
        return Kept(name, StatementNameText({name}, rules_, NameKind::Any, why), why);
    }

    const CString& Refusal() const { return refusal_; }

private:
    CString Kept(const CString& name, const std::optional<CString>& text, const CString& why) {
        if (text) {
            return *text;
        }
        if (refusal_.IsEmpty()) {
            refusal_.Format("%s %s has a name that is %s: %s; nothing was changed", object_.typeName.GetString(),
                            object_.name.GetString(), why.GetString(), name.GetString());
        }
        return CString();
    }

    const structVxlObject& object_;
    const NameRules& rules_;
    CString refusal_;
};

CString Refusal(int dbType) {
    return "Quick Statistics/Analyze (Sampling) not available for " + DatabaseTypeName(dbType) + " Tables";
}

CString SqlServerCommand(const structVxlObject& object, const structVxlObject& table, bool isIndex, bool full,
                         CommandNames& names) {
    CString command = "UPDATE STATISTICS ";
    command += isIndex ? names.Path(table.sqlName, NameKind::Table) + " " + names.Part(object.name)
                       : names.Path(object.sqlName, NameKind::Table);
    if (full) {
        command += " WITH FULLSCAN ";
    } else {
        command.AppendFormat(" WITH SAMPLE %d PERCENT ", kSamplePercent);
    }
    return command;
}

CString Db2Command(const structVxlObject& object, const structVxlObject& table, bool isIndex, bool full,
                   CommandNames& names) {
    CString command = "RUNSTATS ON TABLE " + names.Path(table.sqlName, NameKind::Table) + " ";
    if (isIndex) {
        command += "FOR INDEXES " + names.Part(object.name);
    } else if (full) {
        command += " WITH DISTRIBUTION AND DETAILED INDEXES ALL ";
    }
    return command;
}

// Empty when the owner or the name has no Oracle literal (SqlTextLiteralOf).
CString OracleCommand(const structVxlObject& object, const structVxlObject& table, bool isIndex, int action,
                      CommandNames& names) {
    const CString kind = isIndex ? "INDEX " : "TABLE ";
    const NameKind nameKind = isIndex ? NameKind::Any : NameKind::Table;
    if (action == ActionAnalyze) {
        return "ANALYZE " + kind + names.Path(object.sqlName, nameKind) + " COMPUTE STATISTICS ";
    }
    if (action == ActionQuickAnalyze) {
        return "ANALYZE " + kind + names.Path(object.sqlName, nameKind) + " ESTIMATE STATISTICS SAMPLE 3 PERCENT ";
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
                               const NameRules& rules, CString& command, CString& refusal) {
    command.Empty();
    const bool isIndex = IsObjectType(object.objType, ObjectType::Index);
    const bool full = action == ActionAnalyze || action == ActionStats;
    const int dbType = object.effectiveDbType;
    const NameKind kind = isIndex ? NameKind::Any : NameKind::Table;
    CommandNames names(object, rules);
    switch (dbType) {
        case DbSqlServer: command = SqlServerCommand(object, table, isIndex, full, names); break;
        case DbDb2: command = Db2Command(object, table, isIndex, full, names); break;
        case DbOracle:
            command = OracleCommand(object, table, isIndex, action, names);
            if (command.IsEmpty()) {
                refusal = SqlTextLiteralRefusal(isIndex ? table.schema : object.schema, DbOracle, {}, "The owner") +
                          SqlTextLiteralRefusal(object.name, DbOracle, {}, "The object's name");
                return false;
            }
            break;
        case DbTeradata:
            if (full) {
                command = "COLLECT STATISTICS ON " + names.Path(object.sqlName, kind) + " ";
            } else if (isIndex) {
                command = "COLLECT STATISTICS USING SAMPLE ON " + names.Path(object.sqlName, kind) + " ";
            } else {
                refusal = Refusal(dbType);
                return false;
            }
            break;
        case DbNetezza:
        case DbGreenplum:
        case DbParAccel:
            if (!full) {
                refusal = Refusal(dbType);
                return false;
            }
            command = (dbType == DbNetezza ? "GENERATE STATISTICS ON " : "ANALYZE ") + names.Path(object.sqlName, kind) +
                      " ";
            break;
        default: return true;
    }
    if (!names.Refusal().IsEmpty()) {
        command.Empty();
        refusal = names.Refusal();
        return false;
    }
    return true;
}
