// The create statement of an index for every built-in target type, clause by clause.
#include "IndexDefinition.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/OptionStrings.h"

namespace Orlevant::TargetAccess {
namespace {

// Oracle keeps percent free times 1000 plus percent increase in one number above this.
constexpr int kPackedPercentLimit = 1000;

// What the option tokens of an index ask for.
struct IndexOptions {
    CString functionIndex;
    bool invisible = false;
    CString createStats;
    bool columnstore = false;
    bool sortInTemp = false;
    CString buildOptions;
    bool computeStats = false;
    int compressed = -1;
};

// The value of "key=" up to the next ";" (or the end); empty when absent.
CString ValueUpToSemicolon(const CString& options, const CString& key) {
    const int start = options.Find(key);
    if (start < 0) {
        return CString();
    }
    const int valueStart = start + key.GetLength();
    const int end = options.Find(';', valueStart);
    return end < 0 ? options.Mid(valueStart) : options.Mid(valueStart, end - valueStart);
}

// The index's data compression as SQL Server's options write it: none when the build
// options name one themselves.
CString WrittenDataCompression(const CString& options, const CString& buildOptions) {
    CString lowered = buildOptions;
    lowered.MakeLower();
    return lowered.Find("data_compression") < 0 ? ValueUpToSemicolon(options, "datacompression=") : CString();
}

IndexOptions ParseOptions(const CString& options) {
    IndexOptions parsed;
    parsed.functionIndex = GetOptionText(options, "function_index", "");
    parsed.invisible = options.Find("invisible=TRUE;") >= 0;
    parsed.createStats = GetOptionText(options, "create_stats", "");
    parsed.columnstore = options.Find("columnstore=TR") >= 0;
    parsed.sortInTemp = options.Find("sortintemp=TR") >= 0;
    parsed.buildOptions = GetOptionText(options, "buildopts", "");
    parsed.computeStats = options.Find("compute_stats;") >= 0;
    parsed.compressed = GetOptionInt(options, "compressed", -1);
    // The operations refuse a compression that is none of the clause's words first (IndexWordRefusal).
    if (const CString compression = WrittenDataCompression(options, parsed.buildOptions); !compression.IsEmpty()) {
        if (!parsed.buildOptions.IsEmpty()) {
            parsed.buildOptions += ", ";
        }
        parsed.buildOptions.AppendFormat("DATA_COMPRESSION=%s ", compression.GetString());
    }
    return parsed;
}

// The parenthesised list of a hash index's BY or ORDER BY as stored, without its
// parentheses and, after ORDER BY, without the VALUES or HASH that may stand before it.
CString HashIndexColumnList(const CString& stored, bool ordering) {
    CString list = stored;
    list.Trim();
    if (ordering) {
        for (const char* word : {"VALUES", "HASH"}) {
            const int length = static_cast<int>(CString(word).GetLength());
            if (list.Left(length).CompareNoCase(word) == 0 &&
                (list.GetLength() == length || list[length] == ' ' || list[length] == '(')) {
                list = list.Mid(length);
                list.TrimLeft();
                break;
            }
        }
    }
    if (list.Left(1) == "(" && list.Right(1) == ")") {
        list = list.Mid(1, list.GetLength() - 2);
    }
    return list;
}

bool BeginsWithWhere(const CString& text) {
    return text.Left(5).CompareNoCase("where") == 0;
}

// The filter text of a non-clustered index, trimmed.
CString Filter(const IndexDefinition& index) {
    CString where = index.clustered ? CString() : index.where;
    where.Trim();
    return where;
}

bool UsesBareName(const IndexDefinition& index, int dbType, bool constraint) {
    switch (dbType) {
    case DbSqlServer:
    case DbGreenplum:
    case DbParAccel:
    case DbPdw:
    case DbCustom: return true;
    case DbTeradata: return !IsHashIndex(index);
    default: return constraint;
    }
}

// The names of an index's statement as the statement writer writes them.
struct WrittenIndexNames {
    CString table;
    CString index;
    std::vector<CString> partitions;
};

// The names of the index's statement written by the door; nullopt, with its why, when it refuses one.
std::optional<WrittenIndexNames> WriteIndexNames(const structVxlObject& table, const IndexDefinition& index,
                                                 bool constraint, const NameDoor& door, CString& why) {
    const int dbType = table.effectiveDbType;
    WrittenIndexNames names;
    std::optional<DoorName> written = door.Name(table.sqlName, NameKind::Table, why);
    if (!written) {
        return std::nullopt;
    }
    names.table = written->Text();
    written = UsesBareName(index, dbType, constraint) ? door.Name(index.name, NameKind::Any, why)
                                                      : door.Path(QualifiedIndexName(table, index.name), NameKind::Any, why);
    if (!written) {
        return std::nullopt;
    }
    names.index = written->Text();
    for (const CString& partition : index.partitionNames) {
        if (!(written = door.Name(partition, NameKind::Any, why))) {
            return std::nullopt;
        }
        names.partitions.push_back(written->Text());
    }
    return names;
}

void AppendHead(CString& text, const structVxlObject& table, const IndexDefinition& index, const IndexOptions& options,
                const WrittenIndexNames& names, bool constraint) {
    const int dbType = table.effectiveDbType;
    if (constraint) {
        text += "ALTER TABLE " + names.table + " ";
        text += "ADD CONSTRAINT " + names.index + " PRIMARY KEY ";
        if (dbType == DbSqlServer) {
            text += index.clustered ? "CLUSTERED " : "NONCLUSTERED ";
        }
        return;
    }
    text += "CREATE ";
    if (index.unique) {
        text += "UNIQUE ";
    }
    if (dbType == DbOracle && index.indexType == "B") {
        text += "BITMAP ";
    } else if (dbType == DbTeradata && IsHashIndex(index)) {
        text += "HASH ";
    } else if (dbType == DbSqlServer || dbType == DbPdw) {
        if (options.columnstore) {
            text += index.clustered ? "CLUSTERED COLUMNSTORE " : "COLUMNSTORE ";
        } else {
            text += index.clustered ? "CLUSTERED " : "NONCLUSTERED ";
        }
    }
    text += "INDEX " + names.index + " ";
    if (dbType != DbTeradata) {
        text += "ON " + names.table + " ";
    }
}

void AppendSqlServerOptions(CString& text, const IndexDefinition& index, const IndexOptions& options) {
    CString buildOptions = options.buildOptions;
    if (options.columnstore) {
        buildOptions.Trim();
        const bool maxdop = index.parallel >= 1;
        if (maxdop) {
            text.AppendFormat("WITH ( MAXDOP = %d ", index.parallel);
        }
        if (!buildOptions.IsEmpty()) {
            text += maxdop ? ", " : "WITH ( ";
            text += buildOptions + " ) ";
        } else if (maxdop) {
            text += ") ";
        }
        return;
    }
    text += "WITH (";
    text += options.sortInTemp ? "SORT_IN_TEMPDB = ON" : "SORT_IN_TEMPDB = OFF";
    if (!buildOptions.IsEmpty()) {
        text.AppendFormat(", %s", buildOptions.GetString());
    }
    if (index.parallel > 0) {
        text.AppendFormat(", MAXDOP = %d", index.parallel);
    }
    if (index.pctFree >= 1) {
        text.AppendFormat(", FILLFACTOR = %d", index.pctFree);
    }
    text += ") ";
}

void AppendOracleStorage(CString& text, const IndexDefinition& index, const IndexOptions& options,
                         const std::vector<CString>& partitionNames) {
    if (!index.options.IsEmpty()) {
        if (options.invisible) {
            text += "INVISIBLE ";
        }
        if (options.computeStats) {
            text += "COMPUTE STATISTICS ";
        }
        if (options.compressed > 0) {
            text.AppendFormat("COMPRESS %d ", options.compressed);
        } else if (options.compressed == 0) {
            text += "COMPRESS ";
        }
    }
    const bool packed = index.pctIncrease > kPackedPercentLimit;
    text.AppendFormat("PCTFREE %d ", packed ? index.pctIncrease / kPackedPercentLimit : index.pctFree);
    text += " STORAGE (";
    if (index.initialKb + index.nextKb != 0) {
        text.AppendFormat("INITIAL %dK ", index.initialKb);
        text.AppendFormat("NEXT %dK ", index.nextKb);
    }
    if (index.minExtents + index.maxExtents != 0) {
        text.AppendFormat("MINEXTENTS %d ", index.minExtents);
        text.AppendFormat("MAXEXTENTS %d ", index.maxExtents);
    }
    text.AppendFormat("PCTINCREASE %d ", packed ? index.pctIncrease % kPackedPercentLimit : index.pctIncrease);
    CString pool = index.bufferPool;
    pool.MakeUpper();
    if (pool == "K") {
        text += "BUFFER_POOL KEEP ";
    } else if (pool == "R") {
        text += "BUFFER_POOL RECYCLE ";
    } else if (pool == "D") {
        text += "BUFFER_POOL DEFAULT ";
    }
    text += ")";
    if (index.partitioned) {
        if (index.partitionType.Left(1) == "L") {
            text += "LOCAL ";
        }
        text += "( ";
        for (std::size_t i = 0; i < partitionNames.size(); ++i) {
            if (i > 0) {
                text += ", ";
            }
            text += "PARTITION " + partitionNames[i] + " ";
        }
        text += " ) ";
    }
}

void AppendTypeClauses(CString& text, const structVxlObject& table, const IndexDefinition& index,
                       const IndexOptions& options, const WrittenIndexNames& names, bool constraint) {
    switch (table.effectiveDbType) {
    case DbGreenplum: {
        const CString where = Filter(index);
        if (!where.IsEmpty()) {
            text.AppendFormat(BeginsWithWhere(where) ? "%s " : "WHERE (%s) ", where.GetString());
        }
        break;
    }
    case DbTeradata:
        text += "ON " + names.table + " ";
        if (IsHashIndex(index)) {
            if (!index.hashDistribution.IsEmpty()) {
                text.AppendFormat("BY %s ", index.hashDistribution.GetString());
            }
            if (!index.hashOrderBy.IsEmpty()) {
                text.AppendFormat("ORDER BY %s ", index.hashOrderBy.GetString());
            }
        }
        break;
    case DbDb2:
        if (constraint) {
            break;
        }
        if (index.clustered) {
            text += "CLUSTER ";
        }
        if (index.pctFree >= 0) {
            text.AppendFormat("PCTFREE %d ", index.pctFree);
        }
        if (index.pctFree2 >= 0) {
            text.AppendFormat("LEVEL2 PCTFREE %d ", index.pctFree2);
        }
        if (index.minPctUsed >= 0) {
            text.AppendFormat("MINPCTUSED %d ", index.minPctUsed);
        }
        if (!options.createStats.IsEmpty()) {
            text += options.createStats + " ";
        }
        break;
    case DbOracle: AppendOracleStorage(text, index, options, names.partitions); break;
    default: break;
    }
}

}  // namespace

CString IndexWordRefusal(int dbType, const IndexDefinition& index) {
    if (dbType != DbSqlServer) {
        return CString();
    }
    const CString compression =
        WrittenDataCompression(index.options, GetOptionText(index.options, "buildopts", ""));
    if (compression.IsEmpty()) {
        return CString();
    }
    for (const char* word : {"NONE", "ROW", "PAGE", "COLUMNSTORE", "COLUMNSTORE_ARCHIVE"}) {
        if (compression.CompareNoCase(word) == 0) {
            return CString();
        }
    }
    return "the data compression " + compression +
           ", which is none of SQL Server's (NONE, ROW, PAGE, COLUMNSTORE, COLUMNSTORE_ARCHIVE)";
}

std::vector<CString> HashIndexColumnLists(int dbType, const IndexDefinition& index) {
    if (dbType != DbTeradata || !IsHashIndex(index)) {
        return {};
    }
    return {HashIndexColumnList(index.hashDistribution, false), HashIndexColumnList(index.hashOrderBy, true)};
}

bool BuildCreateIndexText(const structVxlObject& table, const IndexDefinition& index, const NameDoor& door,
                          CString& text, CString& why) {
    const int dbType = table.effectiveDbType;
    const IndexOptions options = ParseOptions(index.options);
    const bool constraint = IsPrimaryKeyConstraint(index, dbType);
    text.Empty();
    why.Empty();
    const std::optional<WrittenIndexNames> names = WriteIndexNames(table, index, constraint, door, why);
    if (!names) {
        return false;
    }
    AppendHead(text, table, index, options, *names, constraint);
    if (dbType == DbGreenplum) {
        text += index.indexType == "B" ? "USING BITMAP " : "USING BTREE ";
    }
    if (!(dbType == DbPdw && index.clustered && options.columnstore)) {
        const CString list = index.columns.IsEmpty() ? options.functionIndex : index.columns;
        if (list.IsEmpty() && !index.clustered) {
            text.Empty();
            return false;
        }
        if (!list.IsEmpty()) {
            text += "(" + list + ") ";
        }
        if (dbType == DbSqlServer && !index.includeColumns.IsEmpty()) {
            text.AppendFormat("INCLUDE (%s) ", index.includeColumns.GetString());
        }
    }
    if (dbType == DbSqlServer) {
        const CString where = Filter(index);
        if (!where.IsEmpty()) {
            text.AppendFormat(BeginsWithWhere(where) ? " %s " : "WHERE (%s) ", where.GetString());
        }
        AppendSqlServerOptions(text, index, options);
    } else if (dbType == DbOracle) {
        if (constraint) {
            text += "USING INDEX ";
        } else {
            text += "NOLOGGING ";
            if (index.parallel == 1) {
                text += "PARALLEL ";
            } else if (index.parallel >= 2) {
                text.AppendFormat("PARALLEL %d ", index.parallel);
            }
        }
    } else if (dbType == DbGreenplum && index.pctFree > 0) {
        text.AppendFormat("WITH ( FILLFACTOR = %d ) ", index.pctFree);
    }
    if (!index.tablespace.IsEmpty() && (dbType == DbSqlServer || dbType == DbOracle || IsGreenplumOrParAccel(dbType))) {
        const std::optional<DoorName> location = door.StorageLocation(index.tablespace, why);
        if (!location) {
            text.Empty();
            return false;
        }
        text += (dbType == DbSqlServer ? "ON " : "TABLESPACE ") + *location + " ";
    }
    AppendTypeClauses(text, table, index, options, *names, constraint);
    text.Trim();
    return true;
}

}  // namespace Orlevant::TargetAccess
