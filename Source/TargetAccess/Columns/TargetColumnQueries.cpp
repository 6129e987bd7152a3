// The catalog queries that read a target table's columns, per database type.
#include "TargetColumnQueries.h"

#include "CatalogNameCondition.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"

namespace Orlevant::TargetAccess {
namespace {

// "<keyword> <condition> " finding the identifier as the type's catalog stores it.
CatalogQuery NameClause(const char* keyword, const char* column, const CString& identifier, int dbType) {
    // The trailing space lets the next clause or ORDER BY follow directly. For a plain DB2 table
    // name orders, the text is "WHERE UPPER(tabname) = UPPER('orders') ".
    return CString(keyword) + " " + CatalogNameCondition(column, identifier, dbType) + " ";
}

// The clause, or nothing for an empty name.
CatalogQuery OptionalNameClause(const char* keyword, const char* column, const CString& identifier, int dbType) {
    // Leaving the clause out widens the search: without a schema, same-named tables in two schemas
    // can both contribute columns.
    return identifier.IsEmpty() ? CatalogQuery() : NameClause(keyword, column, identifier, dbType);
}

// CatalogColumnRow binds the result by position, so the select order is fixed: name, type, length,
// precision, scale, nulls, default, default constraint. The other queries here keep the same eight
// places and put a constant where they supply no value.
CatalogQuery SqlServerQuery(const structVxlObject& object) {
    // prec fills both the length and the precision place. It counts characters, so an nvarchar(50)
    // column gives 50, not its 100 bytes. The outer joins keep columns that have no default.
    return CString("SELECT a.name, c.name, COALESCE(a.prec, -1), COALESCE(a.prec, -1), ") +
           "COALESCE(a.scale, -1), convert(varchar,COALESCE(a.isnullable,0)), d.text ,object_name(cdefault) " +
           "FROM syscolumns a " + "LEFT JOIN systypes c " + "ON a.xusertype = c.xusertype " +
           "LEFT OUTER JOIN syscomments d " + "ON d.id = a.cdefault " +
           "WHERE a.id = object_id(" + CatalogValue(object.qualifiedName, DbSqlServer) + ") " + "ORDER BY a.colid";
}

// The length is repeated as precision because DatabaseSize compares the precision for DB2. Unlike
// on Netezza, an empty schema is still compared, not left out.
CatalogQuery Db2Query(const structVxlObject& object) {
    return CString("SELECT colname, typename, length, length, ") + "scale,nulls,default, ''  " + "FROM " +
           "syscat.columns " + NameClause("WHERE", "tabname", object.name, DbDb2) +
           NameClause("AND", "tabschema", object.schema, DbDb2) + "ORDER BY colno ";
}

// ColumnType comes back as a short code that DecodeTeradataTypeCode turns into a type name when
// the row is stored. A ColumnLength of 100 is read as 50 when CharType is 2.
CatalogQuery TeradataQuery(const structVxlObject& object) {
    return CString("SELECT ColumnName, ") + "ColumnType," +
           "CASE WHEN CharType = 2 THEN COALESCE(ColumnLength,0) /2 ELSE COALESCE(ColumnLength,0) END," +
           "COALESCE(DecimalTotalDigits,0)," + "COALESCE(DecimalFractionalDigits,0),COALESCE(Nullable,'N')," +
           "DefaultValue, '' " + "FROM DBC.ColumnsV " +
           "WHERE TableName = " + CatalogValue(IdentifierText(object.name, DbTeradata), DbTeradata) + " " +
           "AND DatabaseName = " + CatalogValue(IdentifierText(object.database, DbTeradata), DbTeradata) + " " +
           "ORDER BY ColumnId ";
}

// A -1 keeps a missing precision or scale apart from a real 0. IsSameDataType lets it pass against
// a type written without sizes, since only values above 0 force a comparison.
CatalogQuery OracleQuery(const structVxlObject& object) {
    return CString("SELECT column_name, data_type, data_length, NVL(data_precision, -1), ") +
           "NVL(data_scale, -1), nullable, data_default, '' " + "FROM " + "all_tab_columns " +
           NameClause("WHERE", "table_name", object.name, DbOracle) +
           NameClause("AND", "owner", object.schema, DbOracle) + "ORDER BY column_id ";
}

// The sizes are constant zeros because format_type carries them in its text; SplitNetezzaSizes
// takes them out later. attnotnull has the opposite sense to the other catalogs' nullable columns,
// which NullsFlagOf allows for.
CatalogQuery NetezzaQuery(const structVxlObject& object) {
    return CString("SELECT attname, format_type, 0, 0, ") + "0, attnotnull, coldefault, '' " + "FROM " +
           "_v_relation_column " + NameClause("WHERE", "name", object.name, DbNetezza) +
           OptionalNameClause("AND", "schema", object.schema, DbNetezza) + "ORDER BY attnum ";
}

CatalogQuery PostgresQuery(const structVxlObject& object) {
    // Two database types share this query, and the folding of plain names takes the type, so the
    // object's own type is passed on.
    const int dbType = object.effectiveDbType;
    return CString("SELECT column_name, data_type, character_maximum_length, "
                   "COALESCE(numeric_precision,datetime_precision), ") +
           "numeric_scale, is_nullable, column_default, '' " + "FROM " + "information_schema.columns " +
           NameClause("WHERE", "table_name", object.name, dbType) +
           OptionalNameClause("AND", "table_schema", object.schema, dbType) +
           OptionalNameClause("AND", "table_catalog", object.database, dbType) + "ORDER BY ordinal_position ";
}

CatalogQuery PdwQuery(const structVxlObject& object) {
    // Used for both length and precision. An nvarchar(50) column has precision 0 and max_length
    // 100, so both become 100, and DatabaseSize halves the length to 50; a decimal(12,2) column
    // gives 12.
    const char* size = "CASE a.precision WHEN 0 THEN a.max_length ELSE a.precision END, ";
    return CString("SELECT a.name, c.name, ") + size + size +
           "COALESCE(a.scale, -1), convert(varchar,COALESCE(a.is_nullable,0)), " +
           "d.definition,object_name(a.default_object_id)" + "FROM sys.columns a " + "LEFT JOIN sys.types c " +
           "ON a.user_type_id = c.user_type_id " + "LEFT JOIN sys.default_constraints d " +
           "ON d.object_id = a.default_object_id " +
           "WHERE a.object_id = object_id(" + CatalogValue(object.qualifiedName, DbPdw) + ") " + "ORDER BY a.column_id";
}

}  // namespace

CatalogQuery DatabaseColumnsQuery(const structVxlObject& object) {
    CatalogQuery query;
    switch (object.effectiveDbType) {
    case DbSqlServer: query = SqlServerQuery(object); break;
    case DbDb2: query = Db2Query(object); break;
    case DbTeradata: query = TeradataQuery(object); break;
    case DbOracle: query = OracleQuery(object); break;
    case DbNetezza: query = NetezzaQuery(object); break;
    case DbGreenplum:
    case DbParAccel: query = PostgresQuery(object); break;
    case DbPdw: query = PdwQuery(object); break;
    // Returned without the terminator, because GetDatabaseColumns takes an empty query as the sign
    // to use the ODBC catalog call.
    default: return query;
    }
    return query + object.terminator;
}

}  // namespace Orlevant::TargetAccess
