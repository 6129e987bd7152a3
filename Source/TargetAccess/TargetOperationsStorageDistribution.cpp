// Storage read-back of distributed targets: PDW, Greenplum, ParAccel and Netezza distribution and placement.
#include "StorageCatalogReader.h"
#include "StorageReadBack.h"
#include "TargetAccess/StorageTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant::TargetAccess {
namespace {

// Buffer sizes of the catalog columns, terminator included.
constexpr SQLLEN kPdwDistributionBufferSize = 60;
constexpr SQLLEN kColumnNameBufferSize = 200;
constexpr SQLLEN kPostgresTablespaceBufferSize = 64;

void AppendName(CString& names, const CString& name) {
    if (!names.IsEmpty()) {
        names += ",";
    }
    names += name;
}

// The object identifier the query's one row gives; false once reported.
bool ReadObjectId(StorageCatalogReader& reader, const CString& sql, SQLINTEGER& objectId) {
    if (!reader.Execute(sql, "Attempt to Get Object ID has failed for %s %s has failed.\n")) {
        return false;
    }
    SQLLEN indicator = 0;
    objectId = 0;
    reader.BindInteger(1, &objectId, &indicator);
    if (reader.FetchRequired("Attempt to fetch Object ID has failed for %s %s.\n") != Fetched::Row) {
        return false;
    }
    if (indicator == SQL_NULL_DATA) {
        objectId = 0;
    }
    return true;
}

// Every non-NULL name of the query's rows, in order, joined by ","; false once reported.
bool ReadNameList(StorageCatalogReader& reader, const CString& sql, const char* executeMessage,
                  const char* fetchMessage, CString& names) {
    if (!reader.Execute(sql, executeMessage)) {
        return false;
    }
    char name[kColumnNameBufferSize] = {};
    SQLLEN indicator = 0;
    reader.BindText(1, name, sizeof name, &indicator);
    Fetched fetched;
    while ((fetched = reader.Fetch(fetchMessage)) == Fetched::Row) {
        if (indicator != SQL_NULL_DATA) {
            AppendName(names, name);
        }
    }
    return fetched == Fetched::End;
}

// Greenplum: the names of the distribution policy's attribute numbers, each looked
// up on a second connection while the policy's rows stay open.
bool ReadGreenplumDistribution(TargetOperations& operations, const structVxlObject& object,
                               StorageCatalogReader& reader, SQLINTEGER objectId, structVxlStorage& storage) {
    CString sql;
    sql.Format("SELECT UNNEST(attrnums)  FROM   pg_catalog.gp_distribution_policy WHERE localoid = %d ",
               static_cast<int>(objectId));
    if (!reader.Execute(sql + object.terminator,
                        "Attempt to Get Distribution Info has failed for %s %s has failed.\n")) {
        return false;
    }
    SQLINTEGER attributeNumber = 0;
    SQLLEN numberIndicator = 0;
    reader.BindInteger(1, &attributeNumber, &numberIndicator);
    StorageCatalogReader names(operations, object);
    Fetched fetched;
    while ((fetched = reader.Fetch("Attempt to fetch Distribution Info has failed for %s %s.\n")) == Fetched::Row) {
        if (!names.IsConnected() && !names.Connect()) {
            return false;
        }
        CString nameSql;
        nameSql.Format("SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = %d AND   attnum = %d ",
                       static_cast<int>(objectId), numberIndicator == SQL_NULL_DATA ? 0 : attributeNumber);
        CString name;
        const Fetched named =
            names.ReadFirstText(nameSql + object.terminator,
                                "Attempt to Get Distribution Column has failed for %s %s has failed.\n",
                                kColumnNameBufferSize, name);
        if (named == Fetched::Failed) {
            return false;
        }
        if (named == Fetched::Row) {
            AppendName(storage.distributionColumns, name);
        }
    }
    if (fetched == Fetched::Failed) {
        return false;
    }
    storage.distributionKind = DistributionKindOf(storage.distributionColumns);
    return true;
}

}  // namespace

bool ReadPdwDistribution(TargetOperations& operations, const structVxlObject& object, structVxlStorage& storage) {
    storage.distributionColumns.Empty();
    StorageCatalogReader reader(operations, object);
    if (!reader.Connect()) {
        return false;
    }
    operations.UseDatabase(reader.Slot(), object.database);
    const CString objectId = SqlQuotesDoubled(object.qualifiedName);
    CString sql;
    sql.Format("SELECT d.distribution_policy_desc FROM sys.pdw_table_distribution_properties d "
               "WHERE d.object_id = object_id(N'%s') ",
               objectId.GetString());
    if (reader.ReadFirstText(sql + object.terminator,
                             "Attempt to Get Distribution Type has failed for %s %s has failed.\n",
                             kPdwDistributionBufferSize, storage.distributionKind) == Fetched::Failed) {
        return false;
    }
    if (storage.distributionKind.CompareNoCase("Hash") != 0) {
        return true;
    }
    sql.Format("SELECT c.name FROM sys.pdw_column_distribution_properties d LEFT JOIN sys.columns c "
               "ON c.object_id = d.object_id AND c.column_id = d.column_id "
               "WHERE d.object_id = object_id(N'%s') "
               "AND distribution_ordinal > 0 ORDER BY distribution_ordinal",
               objectId.GetString());
    return reader.ReadFirstText(sql + object.terminator,
                                "Attempt to Get Distribution Column has failed for %s %s has failed.\n",
                                kColumnNameBufferSize, storage.distributionColumns) != Fetched::Failed;
}

bool ReadPostgresFamilyStorage(TargetOperations& operations, structVxlObject& object, structVxlStorage& storage) {
    storage.distributionKind.Empty();
    storage.distributionColumns.Empty();
    storage.organizeColumns.Empty();
    CString sql;
    sql.Format("SELECT pg_class.oid FROM pg_catalog.pg_class "
               "JOIN pg_catalog.pg_namespace ON pg_namespace.oid = pg_class.relnamespace "
               "WHERE UPPER(pg_class.relname) = UPPER('%s') ",
               SqlQuotesDoubled(object.name).GetString());
    if (object.schema.IsEmpty()) {
        sql += "AND   UPPER(pg_namespace.nspname) = UPPER(CURRENT_SCHEMA()) ";
    } else {
        sql += "AND   UPPER(pg_namespace.nspname) = UPPER(" + SqlTextLiteral(object.schema) + ") ";
    }
    StorageCatalogReader reader(operations, object);
    SQLINTEGER objectId = 0;
    if (!reader.Connect() || !ReadObjectId(reader, sql, objectId)) {
        return false;
    }
    sql.Format("SELECT spcname FROM pg_catalog.pg_class "
               "LEFT OUTER JOIN pg_catalog.pg_tablespace ON pg_tablespace.oid = pg_class.reltablespace "
               "WHERE pg_class.oid = %d ",
               static_cast<int>(objectId));
    if (!reader.Execute(sql + object.terminator,
                        "Attempt to Get Tablespace Info has failed for %s %s has failed.\n")) {
        return false;
    }
    char tablespace[kPostgresTablespaceBufferSize] = {};
    SQLLEN indicator = 0;
    reader.BindText(1, tablespace, sizeof tablespace, &indicator);
    const Fetched fetched = reader.Fetch("Attempt to fetch Tablespace Info has failed for %s %s.\n");
    if (fetched == Fetched::Failed) {
        return false;
    }
    if (fetched == Fetched::Row) {
        object.tablespace = FetchedText(tablespace, indicator);
    }
    if (object.effectiveDbType == DbParAccel) {
        return true;
    }
    return ReadGreenplumDistribution(operations, object, reader, objectId, storage);
}

bool ReadNetezzaDistribution(TargetOperations& operations, const structVxlObject& object,
                             structVxlStorage& storage) {
    storage.distributionKind.Empty();
    storage.distributionColumns.Empty();
    storage.organizeColumns.Empty();
    CString sql;
    sql.Format("SELECT objid FROM _v_table WHERE TABLENAME = UPPER('%s') ",
               SqlQuotesDoubled(object.name).GetString());
    if (!object.schema.IsEmpty()) {
        sql += "AND   SCHEMA = UPPER(" + SqlTextLiteral(object.schema) + ") ";
    }
    StorageCatalogReader reader(operations, object);
    SQLINTEGER objectId = 0;
    if (!reader.Connect() || !ReadObjectId(reader, sql, objectId)) {
        return false;
    }
    sql.Format("SELECT ATTNAME FROM _V_TABLE_DIST_MAP WHERE objid = %d ORDER BY DISTSEQNO",
               static_cast<int>(objectId));
    if (!ReadNameList(reader, sql + object.terminator,
                      "Attempt to Get Distribution Info has failed for %s %s has failed.\n",
                      "Attempt to fetch Distribution Info has failed for %s %s.\n", storage.distributionColumns)) {
        return false;
    }
    storage.distributionKind = DistributionKindOf(storage.distributionColumns);
    sql.Format("SELECT ATTNAME FROM  _v_table_organize_column WHERE objid = %d ORDER BY ORGSEQNO",
               static_cast<int>(objectId));
    return ReadNameList(reader, sql + object.terminator,
                        "Attempt to Get Organize Info has failed for %s %s has failed.\n",
                        "Attempt to fetch Organize Info has failed for %s %s.\n", storage.organizeColumns);
}

}  // namespace Orlevant::TargetAccess
