// Storage read-back of distributed targets: PDW, Greenplum, ParAccel and Netezza distribution and placement.
#include <cstdint>

#include "StorageCatalogReader.h"
#include "StorageReadBack.h"
#include "TargetAccess/StorageTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant::TargetAccess {
namespace {

// distribution_policy_desc is an nvarchar(60).
constexpr int kPdwDistributionWidth = 60;

// The most characters a catalog name of the type holds.
int CatalogNameWidth(int dbType) { return IdentifierLimitOf(dbType, false).most; }

// The catalog's name is added as the identifier that reaches it.
void AppendName(CString& names, const CString& name, int dbType) {
    // The comma goes in only when the list already holds a name, so adding "a" and then "b" gives
    // "a,b" with no separator at either end.
    if (!names.IsEmpty()) {
        names += ",";
    }
    names += CatalogNameAsIdentifier(name, dbType);
}

// The object identifier the query's one row gives; false once reported.
bool ReadObjectId(StorageCatalogReader& reader, const CatalogQuery& query, std::uint32_t& objectId) {
    // Both messages take two strings, the object's type name and its qualified name.
    if (!reader.Execute(query, "Attempt to Get Object ID has failed for %s %s has failed.\n")) {
        return false;
    }
    IntColumn id;
    reader.Bind(1, id);
    // The query must give a row. An object the catalog does not know is reported here as a
    // failure, so no caller goes on with the id it passed in.
    if (reader.FetchRequired("Attempt to fetch Object ID has failed for %s %s.\n") != FetchResult::Row) {
        return false;
    }
    // Object ids in this database family are unsigned 32-bit numbers, so one above 2147483647 must
    // not come out negative. The callers write the id into their next queries with %u for the same
    // reason.
    objectId = id.UnsignedValue();
    return true;
}

// Every non-NULL name of the query's rows, in order, joined by ","; false once reported.
bool ReadNameList(StorageCatalogReader& reader, int dbType, const CString& sql, const char* executeMessage,
                  const char* fetchMessage, const char* description, CString& names) {
    // The list is appended to and not cleared here, so callers empty it before the call.
    if (!reader.Execute(sql, executeMessage)) {
        return false;
    }
    TextColumn name(CatalogNameWidth(dbType) + 1);
    reader.Bind(1, name, description);
    FetchResult fetched;
    while ((fetched = reader.Fetch(fetchMessage)) == FetchResult::Row) {
        // A NULL name is skipped before the append, so it leaves no empty entry between two
        // commas.
        if (!name.IsNull()) {
            AppendName(names, name.Value(), dbType);
        }
    }
    // The loop stops at the end of the rows and at a failure alike, and only the former is
    // success. After a failure the list may hold the names read so far, so the return value has to
    // be checked first. A query without rows succeeds and adds nothing.
    return fetched == FetchResult::End;
}

// Greenplum: the names of the distribution policy's attribute numbers, each looked
// up on a second connection while the policy's rows stay open.
bool ReadGreenplumDistribution(TargetOperations& operations, const structVxlObject& object,
                               StorageCatalogReader& reader, std::uint32_t objectId, structVxlStorage& storage) {
    CString sql;
    // UNNEST turns the array of attribute numbers into one row for each number: {3,1} gives a row
    // with 3 and a row with 1. A table without key columns gives no row, which ends as "Random"
    // below.
    sql.Format("SELECT UNNEST(attrnums)  FROM   pg_catalog.gp_distribution_policy WHERE localoid = %u ",
               objectId);
    if (!reader.Execute(sql + object.terminator,
                        "Attempt to Get Distribution Info has failed for %s %s has failed.\n")) {
        return false;
    }
    IntColumn attributeNumber;
    reader.Bind(1, attributeNumber);
    // A reader has one statement, and running the name query on the first one would close the
    // cursor that still has policy rows to give.
    StorageCatalogReader names(operations, object);
    FetchResult fetched;
    while ((fetched = reader.Fetch("Attempt to fetch Distribution Info has failed for %s %s.\n")) ==
           FetchResult::Row) {
        // The second connection is taken at the first policy row and kept for the later ones, so a
        // table without key columns never takes it.
        if (!names.IsConnected() && !names.Connect()) {
            return false;
        }
        CString nameSql;
        // The attribute number is only unique within its table, so the query needs the table's id
        // as well.
        nameSql.Format("SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = %u AND   attnum = %d ",
                       objectId, attributeNumber.Value());
        CString name;
        const FetchResult named =
            names.ReadFirstText(nameSql + object.terminator,
                                "Attempt to Get Distribution Column has failed for %s %s has failed.\n",
                                CatalogNameWidth(object.effectiveDbType), "A distribution column", name);
        if (named == FetchResult::Failed) {
            return false;
        }
        // An attribute number without a catalog row adds no name and does not stop the loop. Only
        // a reported failure does.
        if (named == FetchResult::Row) {
            AppendName(storage.distributionColumns, name, object.effectiveDbType);
        }
    }
    // This test comes before the kind is derived, because a list cut short by a failed fetch could
    // be empty and would pass for a random distribution.
    if (fetched == FetchResult::Failed) {
        return false;
    }
    // The kind follows from the finished list: "id,region" gives "Hash", an empty list gives
    // "Random".
    storage.distributionKind = DistributionKindOf(storage.distributionColumns);
    return true;
}

}  // namespace

// Reads the policy's name first and asks for the key column only when that name is HASH. Both
// queries run one after the other on the same reader, and false means that a step failed.
bool ReadPdwDistribution(TargetOperations& operations, const structVxlObject& object, structVxlStorage& storage) {
    storage.distributionColumns.Empty();
    StorageCatalogReader reader(operations, object);
    if (!reader.Connect()) {
        return false;
    }
    // object_id() and the sys views answer for the connection's current database, so the switch
    // has to come before both queries.
    if (!operations.UseDatabase(reader.Slot(), object.database)) {
        return false;
    }
    CatalogQuery query = "SELECT d.distribution_policy_desc FROM sys.pdw_table_distribution_properties d "
                         "WHERE d.object_id = object_id(" +
                         CatalogValue(object.qualifiedName, DbPdw) + ") " + object.terminator;
    if (reader.ReadFirstText(query, "Attempt to Get Distribution Type has failed for %s %s has failed.\n",
                             kPdwDistributionWidth, "The distribution type",
                             storage.distributionKind) == FetchResult::Failed) {
        return false;
    }
    // Only a hash distribution has a key column. For ROUND_ROBIN or REPLICATE the read ends here,
    // successfully, with the column list empty.
    if (storage.distributionKind.CompareNoCase("Hash") != 0) {
        return true;
    }
    // Columns outside the distribution key have the ordinal 0, and the condition on
    // distribution_ordinal drops them.
    query = "SELECT c.name FROM sys.pdw_column_distribution_properties d LEFT JOIN sys.columns c "
            "ON c.object_id = d.object_id AND c.column_id = d.column_id "
            "WHERE d.object_id = object_id(" +
            CatalogValue(object.qualifiedName, DbPdw) +
            ") AND distribution_ordinal > 0 ORDER BY distribution_ordinal" + object.terminator;
    CString column;
    if (reader.ReadFirstText(query, "Attempt to Get Distribution Column has failed for %s %s has failed.\n",
                             CatalogNameWidth(DbPdw), "The distribution column", column) == FetchResult::Failed) {
        return false;
    }
    AppendName(storage.distributionColumns, column, DbPdw);
    return true;
}

// Finds the table's object id by name and schema, then uses that id for the tablespace and, except
// on ParAccel, for the distribution. The object is not const because the tablespace is stored in
// it, while the rest goes to storage.
bool ReadPostgresFamilyStorage(TargetOperations& operations, structVxlObject& object, structVxlStorage& storage) {
    // Cleared before the first query, so that values of an earlier read do not survive a failure
    // or an early return.
    storage.distributionKind.Empty();
    storage.distributionColumns.Empty();
    storage.organizeColumns.Empty();
    const int dbType = object.effectiveDbType;
    CatalogQuery query = "SELECT pg_class.oid FROM pg_catalog.pg_class "
                         "JOIN pg_catalog.pg_namespace ON pg_namespace.oid = pg_class.relnamespace WHERE " +
                         CatalogNameCondition("pg_class.relname", object.name, dbType) + " ";
    // Without a schema the table is looked up in the connection's current one, compared in upper
    // case on both sides.
    if (object.schema.IsEmpty()) {
        query += "AND   UPPER(pg_namespace.nspname) = UPPER(CURRENT_SCHEMA()) ";
    } else {
        query += "AND   " + CatalogNameCondition("pg_namespace.nspname", object.schema, dbType) + " ";
    }
    StorageCatalogReader reader(operations, object);
    std::uint32_t objectId = 0;
    // The order matters: the id query needs the statement that Connect takes, and the short
    // circuit keeps it from running without one.
    if (!reader.Connect() || !ReadObjectId(reader, query, objectId)) {
        return false;
    }
    CString sql;
    // A table in the database's default tablespace has reltablespace 0, which matches no row of
    // pg_tablespace. The outer join still gives a row then, with a NULL name.
    sql.Format("SELECT spcname FROM pg_catalog.pg_class "
               "LEFT OUTER JOIN pg_catalog.pg_tablespace ON pg_tablespace.oid = pg_class.reltablespace "
               "WHERE pg_class.oid = %u ",
               objectId);
    if (!reader.Execute(sql + object.terminator,
                        "Attempt to Get Tablespace Info has failed for %s %s has failed.\n")) {
        return false;
    }
    TextColumn tablespace(CatalogNameWidth(dbType) + 1);
    reader.Bind(1, tablespace, "The tablespace");
    const FetchResult fetched = reader.Fetch("Attempt to fetch Tablespace Info has failed for %s %s.\n");
    if (fetched == FetchResult::Failed) {
        return false;
    }
    // Without a row the object keeps the tablespace it came with.
    if (fetched == FetchResult::Row) {
        object.tablespace = tablespace.Value();
    }
    // ParAccel stops here, so its distribution kind and columns stay empty as set at the top.
    if (object.effectiveDbType == DbParAccel) {
        return true;
    }
    return ReadGreenplumDistribution(operations, object, reader, objectId, storage);
}

// Finds the table's id, then reads two name lists with it on one reader: the distribution key and
// the organizing columns. Each list's query replaces the one before it on the statement.
bool ReadNetezzaDistribution(TargetOperations& operations, const structVxlObject& object,
                             structVxlStorage& storage) {
    storage.distributionKind.Empty();
    storage.distributionColumns.Empty();
    storage.organizeColumns.Empty();
    CatalogQuery query = "SELECT objid FROM _v_table WHERE " + CatalogNameCondition("TABLENAME", object.name, DbNetezza) + " ";
    if (!object.schema.IsEmpty()) {
        query += "AND   " + CatalogNameCondition("SCHEMA", object.schema, DbNetezza) + " ";
    }
    StorageCatalogReader reader(operations, object);
    std::uint32_t objectId = 0;
    if (!reader.Connect() || !ReadObjectId(reader, query, objectId)) {
        return false;
    }
    CString sql;
    // DISTSEQNO gives the position in the key. The joined text relies on this sorting, since
    // ReadNameList keeps the order of the rows.
    sql.Format("SELECT ATTNAME FROM _V_TABLE_DIST_MAP WHERE objid = %u ORDER BY DISTSEQNO",
               objectId);
    if (!ReadNameList(reader, object.effectiveDbType, sql + object.terminator,
                      "Attempt to Get Distribution Info has failed for %s %s has failed.\n",
                      "Attempt to fetch Distribution Info has failed for %s %s.\n", "A distribution column",
                      storage.distributionColumns)) {
        return false;
    }
    // Set only once the whole list has been read. A table without rows in the distribution map
    // comes out as "Random".
    storage.distributionKind = DistributionKindOf(storage.distributionColumns);
    // A table without organizing columns gives no rows here, which is a success with an empty
    // list.
    sql.Format("SELECT ATTNAME FROM  _v_table_organize_column WHERE objid = %u ORDER BY ORGSEQNO",
               objectId);
    return ReadNameList(reader, object.effectiveDbType, sql + object.terminator,
                        "Attempt to Get Organize Info has failed for %s %s has failed.\n",
                        "Attempt to fetch Organize Info has failed for %s %s.\n", "An organizing column",
                        storage.organizeColumns);
}

}  // namespace Orlevant::TargetAccess
