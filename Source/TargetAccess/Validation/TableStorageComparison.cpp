// How a table's storage on its target differs from the repository's, as alteration statements.
#include "TargetAccess/TableStorageComparison.h"

#include "TableChangeEntries.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/IdentifierText.h"

namespace Orlevant::TargetAccess {
namespace {

// CString arguments convert to const char* at the call, so the variable arguments of Format
// receive plain pointers rather than objects. A format with a single %s may leave out second: the
// spare empty argument is ignored, as with the DISTRIBUTED prefix in ComparePostgresFamily.
CString Formatted(const char* format, const char* first, const char* second = "") {
    CString text;
    text.Format(format, first, second);
    return text;
}

CString Formatted(const char* format, const char* first, int number) {
    CString text;
    text.Format(format, first, number);
    return text;
}

// Callers pass the target's value first and the repository's second, so the text reads in the
// direction of the change.
CString FromTo(const char* what, int from, int to) {
    CString text;
    text.Format(" %s from '%d' to '%d'", what, from, to);
    return text;
}

// Find matches case, so a token must be spelled just as the options text holds it:
// "compress=TRUE;" is not found in "Compress=TRUE;".
bool HasToken(const CString& options, const char* token) { return options.Find(token) >= 0; }

// An empty result means that none of the three tokens is present. CompareDb2 takes that as no wish
// when it comes from the repository, but as different from a wanted value when it comes from the
// target.
CString IndexBuildLogging(const CString& options) {
    if (HasToken(options, "IndexBuildLog=0002;On;")) {
        return "ON";
    }
    if (HasToken(options, "IndexBuildLog=0003;Off;")) {
        return "OFF";
    }
    if (HasToken(options, "IndexBuildLog=0004;Null;")) {
        return "NULL";
    }
    return CString();
}

// A present token means on and a missing one means off; there is no unset state. A token that only
// the target has therefore yields the clause that switches the option off.
struct Db2Switch {
    const char* token;
    const char* whenRepositoryOnly;
    const char* whenTargetOnly;
};

constexpr Db2Switch kDb2Switches[] = {
    {"Append=TRUE;", "APPEND ON", "APPEND OFF"},
    {"Volatile=TRUE;", "VOLATILE", "NOT VOLATILE"},
    {"compress=TRUE;", "COMPRESS YES", "COMPRESS NO"},
};

// Each difference gets its own description, but the clauses are gathered into one ALTER TABLE.
// With "Append=TRUE;" only in the repository and "Volatile=TRUE;" only on the target, table T gets
// "ALTER TABLE T APPEND ON NOT VOLATILE ". The trailing space after each clause keeps the next one
// apart.
void CompareDb2(const CString& sqlName, const structVxlStorage& metadata, const structVxlStorage& target,
                StorageDifferences& found) {
    CString clauses;
    for (const Db2Switch& option : kDb2Switches) {
        const bool inRepository = HasToken(metadata.options.text, option.token);
        if (inRepository == HasToken(target.options.text, option.token)) {
            continue;
        }
        const char* clause = inRepository ? option.whenRepositoryOnly : option.whenTargetOnly;
        AppendDifference(found.description, CString(" ") + clause);
        clauses += CString(clause) + " ";
    }
    const CString wantedLogging = IndexBuildLogging(metadata.options.text);
    if (!wantedLogging.IsEmpty() && wantedLogging != IndexBuildLogging(target.options.text)) {
        AppendDifference(found.description, Formatted(" LOG INDEX BUILD %s ", wantedLogging));
        clauses += Formatted("LOG INDEX BUILD %s ", wantedLogging);
    }
    // Values below 1 count as 0 on both sides, so -1 in the repository against 0 on the target is
    // no difference.
    const int wantedFree = metadata.pctFree < 1 ? 0 : metadata.pctFree;
    const int targetFree = target.pctFree < 1 ? 0 : target.pctFree;
    if (wantedFree != targetFree) {
        AppendDifference(found.description, Formatted(" %s to %d", "Percent Free", metadata.pctFree));
        clauses += Formatted("%s %d ", "PCTFREE", metadata.pctFree);
    }
    if (!clauses.IsEmpty()) {
        AppendChangeStatement(found.statements, Formatted("ALTER TABLE %s %s", sqlName, clauses));
    }
}

// A tablespace statement names the tablespace as the object record holds it.
void CompareTablespace(int dbType, const CString& sqlName, const TablespacesToCompare& tablespaces,
                       const char* statementFormat, StorageDifferences& found) {
    // An empty repository tablespace states no wish, so the table stays where it is. The
    // comparison uses the name after parameter substitution, since the target can only report a
    // real name.
    if (tablespaces.metadata.IsEmpty() || tablespaces.metadata == tablespaces.target) {
        return;
    }
    AppendDifference(found.description,
                     Formatted(" %s to '%s'", StorageLocationName(dbType).GetString(), tablespaces.metadata));
    // The format needs two %s, the table first and the tablespace second; a parameter in the
    // recorded name stays unsubstituted in the statement.
    AppendChangeStatement(found.statements, Formatted(statementFormat, sqlName, tablespaces.asRecorded));
}

// Unlike CompareDb2, this writes a separate ALTER TABLE for each difference, with the tablespace
// move first.
void CompareOracle(const CString& sqlName, const TablespacesToCompare& tablespaces, const structVxlStorage& metadata,
                   const structVxlStorage& target, StorageDifferences& found) {
    CompareTablespace(DbOracle, sqlName, tablespaces, "ALTER TABLE %s MOVE TABLESPACE %s", found);
    // The repository keeps the next extent in kilobytes, the catalog in bytes (beyond an int from 2 GiB on).
    const long long nextBytes = static_cast<long long>(metadata.nextKb) * 1024;
    // A next extent of 0 in the repository means unset and is skipped. A value of 64 becomes 65536
    // and matches a target that reports 65536.
    if (metadata.nextKb != 0 && nextBytes != target.nextKb) {
        AppendDifference(found.description, FromTo("Next Extent", target.nextKb, metadata.nextKb));
        CString statement;
        statement.Format("ALTER TABLE %s STORAGE (NEXT %lld)", sqlName.GetString(), nextBytes);
        AppendChangeStatement(found.statements, statement);
    }
    // The statement format must take the table name as %s and then the wanted number as %d,
    // because the loop below fills all the rows the same way.
    struct Setting {
        const char* what;
        int wanted;
        int present;
        bool zeroMeansUnset;
        const char* statement;
    };
    const Setting settings[] = {
        {"Min Extent", metadata.minExtents, target.minExtents, true, "ALTER TABLE %s STORAGE(MINEXTENTS %d)"},
        {"Max Extent", metadata.maxExtents, target.maxExtents, true, "ALTER TABLE %s STORAGE(MAXEXTENTS %d)"},
        {"Percent Increase", metadata.pctIncrease, target.pctIncrease, false, "ALTER TABLE %s STORAGE(PCTINCREASE %d)"},
        {"Percent Free", metadata.pctFree, target.pctFree, false, "ALTER TABLE %s PCTFREE %d"},
    };
    for (const Setting& setting : settings) {
        // Zero is skipped only for the extent counts. A wanted Min Extent of 0 against 1 gives
        // nothing, while a wanted Percent Free of 0 against 10 gives "PCTFREE 0", as 0 is a real
        // setting there.
        if ((setting.zeroMeansUnset && setting.wanted == 0) || setting.wanted == setting.present) {
            continue;
        }
        AppendDifference(found.description, FromTo(setting.what, setting.present, setting.wanted));
        AppendChangeStatement(found.statements, Formatted(setting.statement, sqlName, setting.wanted));
    }
}

void ComparePostgresFamily(int dbType, const CString& sqlName, const TablespacesToCompare& tablespaces,
                           const structVxlStorage& metadata, const structVxlStorage& target,
                           StorageDifferences& found) {
    CompareTablespace(dbType, sqlName, tablespaces, "ALTER TABLE %s SET TABLESPACE %s", found);
    // Only the column lists decide whether the distribution differs; the distribution kind is
    // looked at afterwards, to choose between RANDOMLY and BY.
    if (SameCatalogNameList(target.distributionColumns, metadata.distributionColumns, dbType)) {
        return;
    }
    // REORGANIZE=TRUE makes the server redistribute the rows that are already stored.
    CString statement = Formatted("ALTER TABLE %s SET WITH (REORGANIZE=TRUE) DISTRIBUTED ", sqlName);
    if (metadata.distributionKind.Find("Random") >= 0) {
        AppendDifference(found.description, Formatted(" to '%s'", metadata.distributionKind),
                         "Alter Distribution Method");
        statement += "RANDOMLY";
    } else {
        AppendDifference(found.description, Formatted(" to '%s'", metadata.distributionColumns),
                         "Alter Distribution Keys");
        statement += Formatted("BY (%s)", metadata.distributionColumns);
    }
    AppendChangeStatement(found.statements, statement);
}

}  // namespace

StorageDifferences CompareTableStorage(int dbType, const CString& sqlName, const TablespacesToCompare& tablespaces,
                                       const structVxlStorage& metadata, const structVxlStorage& target) {
    StorageDifferences found;
    switch (dbType) {
    case DbSqlServer:
    case DbCustom: {
        CString wanted = tablespaces.metadata;
        // The primary filegroup counts as no location: "[PRIMARY]" becomes empty and equals a
        // target location read back as empty. The description still shows the repository's full
        // text.
        wanted.Replace("[PRIMARY]", "");
        if (wanted != tablespaces.target) {
            AppendDifference(found.description, Formatted(" %s to '%s'", StorageLocationName(dbType).GetString(),
                                                          tablespaces.metadata));
        }
        // This is set even when nothing differs. ValidateTargetTable reads it only if the
        // description is not empty, so the description alone says whether there is a difference.
        found.needsRecreation = true;
        break;
    }
    case DbDb2: CompareDb2(sqlName, metadata, target, found); break;
    case DbTeradata:
        // Teradata differences are only described, without statements, because re-creating the
        // table is what removes them.
        if (metadata.fallback != target.fallback) {
            AppendDifference(found.description, Formatted(" Fallback to %s", TrueFalse(metadata.fallback)));
        }
        if (metadata.multiset != target.multiset) {
            AppendDifference(found.description, Formatted(" Multiset to %s", TrueFalse(metadata.multiset)));
        }
        found.needsRecreation = true;
        break;
    case DbOracle: CompareOracle(sqlName, tablespaces, metadata, target, found); break;
    case DbGreenplum:
    case DbParAccel: ComparePostgresFamily(dbType, sqlName, tablespaces, metadata, target, found); break;
    case DbHive:
        if (metadata.options.isPartitioned != target.options.isPartitioned) {
            AppendDifference(found.description,
                             Formatted(" Partitioned to %s", TrueFalse(metadata.options.isPartitioned != 0)));
        }
        found.needsRecreation = true;
        break;
    case DbPdw:
        if (!SameCatalogNameList(metadata.distributionColumns, target.distributionColumns, dbType)) {
            // The parentheses appear only around a filled list: kind K with columns A,B reads
            // "K(A,B)", and without columns just "K".
            const CString columns =
                metadata.distributionColumns.IsEmpty() ? CString() : "(" + metadata.distributionColumns + ")";
            AppendDifference(found.description,
                             Formatted(" Distribution to %s%s", metadata.distributionKind, columns));
        }
        found.needsRecreation = true;
        break;
    default: break;
    }
    return found;
}

}  // namespace Orlevant::TargetAccess
