// Repository checks on one object: short names already in use and metadata changed since the last build.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

// The answers of IsObjectUnchangedSinceBuild.
constexpr int ChangedSinceBuild = 0;
constexpr int UnchangedSinceBuild = 1;
constexpr int NoPerTypeTable = 2;

// A missing update time counts as long ago and a missing build time as far ahead,
// so that an object never built or never edited reads as unchanged.
CString UpdateTimeComparison(int repositoryType) {
    switch (repositoryType) {
        case DbSqlServer:
            return "AND ISNULL(vx_ZA_updated, CONVERT(datetime, '19900101', 112))"
                   " <= ISNULL(vx_ZA_dbmodified_dt, CONVERT(datetime, '30000101', 112))";
        case DbTeradata:
            return "AND COALESCE(vx_ZA_updated, CAST('19900101' AS TIMESTAMP FORMAT 'Y4MMDD'))"
                   " <= COALESCE(vx_ZA_dbmodified_dt, CAST('30000101' AS TIMESTAMP FORMAT 'Y4MMDD'))";
        case DbDb2:
            return "AND COALESCE(vx_ZA_updated, TIMESTAMP('19900101000000'))"
                   " <= COALESCE(vx_ZA_dbmodified_dt, TIMESTAMP('30000101000000'))";
        default:
            return "AND NVL(vx_ZA_updated, TO_DATE('19900101', 'YYYYMMDD'))"
                   " <= NVL(vx_ZA_dbmodified_dt, TO_DATE('30000101', 'YYYYMMDD'))";
    }
}

}  // namespace

bool CVxlMetaCom::FindObjectByShortName(const CString& shortName, int objectType, CString* tableName,
                                        int* objectKey) {
    if (shortName.IsEmpty()) {
        return false;
    }
    if (!IsTableBasedObjectType(objectType) && !IsObjectType(objectType, Orlevant::ObjectType::SourceMapping)) {
        return false;
    }
    // The names are bound as parameters: a short name is typed by users and may hold quotes.
    CString sql = "SELECT vx_ZA_obj_key, vx_ZA_table_name FROM vx_ZAAA_tab ";
    sql += MetaDatabaseType == DbTeradata
               ? "WHERE UPPER(TRIM(BOTH FROM vx_ZA_short_name)) = UPPER(TRIM(BOTH FROM ?))"
               : "WHERE LTRIM(RTRIM(UPPER(vx_ZA_short_name))) = LTRIM(RTRIM(UPPER(?)))";
    if (tableName != nullptr) {
        sql += " AND UPPER(vx_ZA_table_name) <> UPPER(?)";
    }
    sql = ReplaceMetaTablePlaceholders(sql, objectType, "TABLE") + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    statement.BindText(1, shortName);
    if (tableName != nullptr) {
        statement.BindText(2, *tableName);
    }
    IntColumn key;
    // A table name cut at its width would name another table as the short name's owner.
    StoredTextColumn table(IsObjectType(objectType, Orlevant::ObjectType::LoadTable) ? StoredText::LoadTableName
                                                                                      : StoredText::ObjectTableName);
    statement.Bind(1, key);
    table.BindTo(statement, 2);
    bool found = false;
    CString refusal;
    const CString message = "Unable to determine if the short name exists\n";
    // A failing fetch ends the search; a name already seen in use stays in use.
    ReadRows(
        statement, sql, message, message,
        [&] {
            CString name;
            if (refusal.IsEmpty()) {
                CString what;
                what.Format("The table name of object %d", key.IsNull() ? 0 : key.Value());
                refusal = table.Read(name, what);
            }
            if (!refusal.IsEmpty()) {
                return;
            }
            if (!key.IsNull() && objectKey != nullptr) {
                *objectKey = key.Value();
            }
            if (!name.IsEmpty() && tableName != nullptr) {
                *tableName = name;
            }
            found = true;
        },
        MetaCheck{.appendDriverText = true, .releaseOnError = false, .ignoreNative100 = true});
    // Whether the name is in use is not known once an owner's name is refused.
    return !ReportRefusal(*this, refusal) && found;
}

int CVxlMetaCom::IsObjectUnchangedSinceBuild(int objectType, int objectKey) {
    CString sql;
    sql.Format("SELECT COUNT(1)\nFROM vx_ZAAA_tab\nWHERE vx_ZA_obj_key = %d\n", objectKey);
    sql = ReplaceMetaTablePlaceholders(sql + UpdateTimeComparison(MetaDatabaseType), objectType, "TABLE");
    if (sql.Find("vx_ZAAA_tab") >= 0) {
        return NoPerTypeTable;
    }
    sql += MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return UnchangedSinceBuild;
    }
    IntColumn count;
    statement.Bind(1, count);
    const FetchResult row =
        ReadFirstRow(statement, sql, "Attempt to check update times has failed!\n",
                     "Attempt to check update times has failed!\n",
                     MetaCheck{.appendDriverText = true, .releaseOnError = false, .ignoreNative100 = true});
    return row == FetchResult::Row && !count.IsNull() && count.Value() == 0 ? ChangedSinceBuild
                                                                            : UnchangedSinceBuild;
}
