// Display names of update processing types, statistics commands, storage locations and index kinds.
#include "_COMMON/DisplayNames.h"

#include <iterator>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SchedulerActions.h"

namespace {

// Indexed by the type number; 7 is the unnamed type that a blank name selects.
const char* const kUpdateProcessingTypes[] = {"",      "Cursor",    "Sorted Cursor", "Set",
                                              "Set+Cursor", "Merge", "Bulk Bind", ""};
// Type 7 lies beyond this limit: UpdateProcessingTypeFromName can return it, but it has no name to
// show.
constexpr int kLastNamedProcessingType = 6;
// Follows from the table's eight entries, so it is 7 and moves along if an entry is added.
constexpr int kLastProcessingType = static_cast<int>(std::size(kUpdateProcessingTypes)) - 1;

// The names of index kinds 1, 2 and 3 for one database type. An empty name means that the type has
// none for that kind.
struct IndexKindNames {
    const char* ordinary;
    const char* second;
    const char* third;
};

// Expects a type already passed through OrRepositoryType, as IndexTypeName does.
IndexKindNames IndexKindsOf(int dbType) {
    switch (dbType) {
        case DbSqlServer: return {"Nonclustered Index", "COVERING", "COVERING ColumnStore Index"};
        case DbDb2: return {"Regular Index", "COVERING", ""};
        case DbTeradata: return {"Index", "", ""};
        case DbOracle:
        case DbGreenplum:
        case DbParAccel: return {"B-Tree Index", "BITMAP", ""};
        case DbHive: return {"Compact", "", ""};
        case DbPdw: return {"Nonclustered Index", "", ""};
        default: return {"", "", ""};
    }
}

}  // namespace

CString UpdateProcessingTypeName(int type) {
    if (type < 1 || type > kLastNamedProcessingType) {
        return "";
    }
    return kUpdateProcessingTypes[type];
}

// Matches without regard to case or outer blanks, so " merge " gives 5. The search starts at 1
// because slot 0 is empty too: a blank name must find 7 and not 0. An unknown name gives -1.
int UpdateProcessingTypeFromName(CString name) {
    name.Trim();
    for (int type = 1; type <= kLastProcessingType; ++type) {
        if (name.CompareNoCase(kUpdateProcessingTypes[type]) == 0) {
            return type;
        }
    }
    return -1;
}

CString StatisticsCommandName(int action) {
    switch (action) {
        case ActionAnalyze: return "Analyze";
        case ActionQuickAnalyze: return "Quick Analyze";
        case ActionQuickStats: return "Quick Statistics";
        default: return "Statistics";
    }
}

// Types without a case of their own, such as Hive, get the general word, so the result is not
// empty.
CString StorageLocationName(int dbType) {
    switch (OrRepositoryType(dbType)) {
        case DbSqlServer: return "Filegroup";
        case DbDb2: return "Table space";
        case DbTeradata: return "Database";
        case DbOracle:
        case DbGreenplum:
        case DbParAccel: return "Tablespace";
        default: return "Storage";
    }
}

// A kind outside 1 to 3 gives an empty text, as does a kind the type has no name for: DB2 answers
// "COVERING" for 2 and nothing for 3.
CString IndexTypeName(int dbType, int kind) {
    const IndexKindNames names = IndexKindsOf(OrRepositoryType(dbType));
    switch (kind) {
        case 1: return names.ordinary;
        case 2: return names.second;
        case 3: return names.third;
        default: return "";
    }
}
