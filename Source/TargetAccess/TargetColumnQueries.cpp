// The catalog queries that read a target table's columns, per database type.
#include "TargetColumnQueries.h"

#include "CatalogNameCondition.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/SqlLiterals.h"

namespace Orlevant::TargetAccess {
namespace {

// The clause with the name in its literal.
CString LiteralClause(const char* format, const CString& name) {
    // The format must hold exactly one %s, inside single quotes. Doubling quotes keeps the literal
    // closed: O'Neil is written as O''Neil. The name is an argument and not part of the format, so
    // a percent sign in it is copied as it is.
    CString clause;
    clause.Format(format, SqlQuotesDoubled(name).GetString());
    return clause;
}

// "<keyword> <condition> " finding the identifier as the type's catalog stores it.
CString NameClause(const char* keyword, const char* column, const CString& identifier, int dbType) {
    // The trailing blank lets the next clause or ORDER BY be joined on directly; the builders
    // below rely on it.
    return CString(keyword) + " " + CatalogNameCondition(column, identifier, dbType) + " ";
}

// The clause, or nothing for an empty name.
CString OptionalNameClause(const char* keyword, const char* column, const CString& identifier, int dbType) {
    // Leaving the clause out widens the search: with an empty schema, columns of same-named tables
    // in other schemas match too.
    return identifier.IsEmpty() ? CString() : NameClause(keyword, column, identifier, dbType);
}

// Sets the row layout that the other builders keep as well: name, type, length, precision, scale,
// nullability, default text and default name, in this order. A change to one query's select list
// must keep these eight places. Here prec fills both length and precision, NULL sizes become -1,
// and the left joins keep columns that have no default.
CString SqlServerQuery(const structVxlObject& object) {
    return CString("SELECT a.name, c.name, COALESCE(a.prec, -1), COALESCE(a.prec, -1), ") +
           "COALESCE(a.scale, -1), convert(varchar,COALESCE(a.isnullable,0)), d.text ,object_name(cdefault) " +
           "FROM syscolumns a " + "LEFT JOIN systypes c " + "ON a.xusertype = c.xusertype " +
           "LEFT OUTER JOIN syscomments d " + "ON d.id = a.cdefault " +
           LiteralClause("WHERE a.id = object_id(N'%s') ", object.qualifiedName) + "ORDER BY a.colid";
}

// DB2's single length serves as both length and precision. The empty literal holds the eighth
// place, where SQL Server gives the default's name.
CString Db2Query(const structVxlObject& object) {
    return CString("SELECT colname, typename, length, length, ") + "scale,nulls,default, ''  " + "FROM " +
           "syscat.columns " + NameClause("WHERE", "tabname", object.name, DbDb2) +
           NameClause("AND", "tabschema", object.schema, DbDb2) + "ORDER BY colno ";
}

// Where CharType is 2 the stored length is halved, so a ColumnLength of 40 comes back as 20;
// otherwise it is returned unchanged. Missing numbers become 0 here, not -1, and a missing
// Nullable is read as 'N'. The names go through IdentifierText first, because the literals are
// compared with catalog values and not parsed as identifiers.
CString TeradataQuery(const structVxlObject& object) {
    return CString("SELECT ColumnName, ") + "ColumnType," +
           "CASE WHEN CharType = 2 THEN COALESCE(ColumnLength,0) /2 ELSE COALESCE(ColumnLength,0) END," +
           "COALESCE(DecimalTotalDigits,0)," + "COALESCE(DecimalFractionalDigits,0),COALESCE(Nullable,'N')," +
           "DefaultValue, '' " + "FROM DBC.ColumnsV " +
           LiteralClause("WHERE TableName = '%s' ", IdentifierText(object.name, DbTeradata)) +
           LiteralClause("AND DatabaseName = '%s' ", IdentifierText(object.database, DbTeradata)) +
           "ORDER BY ColumnId ";
}

// NVL marks a missing precision or scale with -1, which keeps it apart from a real scale of 0. A
// VARCHAR2(30) column gives its length followed by -1 and -1.
CString OracleQuery(const structVxlObject& object) {
    return CString("SELECT column_name, data_type, data_length, NVL(data_precision, -1), ") +
           "NVL(data_scale, -1), nullable, data_default, '' " + "FROM " + "all_tab_columns " +
           NameClause("WHERE", "table_name", object.name, DbOracle) +
           NameClause("AND", "owner", object.schema, DbOracle) + "ORDER BY column_id ";
}

// The three zeros only fill the length, precision and scale places; the size has to be taken from
// format_type, which carries it in its text. The sixth place holds attnotnull, whose sense is the
// reverse of the nullable flags in the other queries, so code reading the rows has to know the
// type.
CString NetezzaQuery(const structVxlObject& object) {
    return CString("SELECT attname, format_type, 0, 0, ") + "0, attnotnull, coldefault, '' " + "FROM " +
           "_v_relation_column " + NameClause("WHERE", "name", object.name, DbNetezza) +
           OptionalNameClause("AND", "schema", object.schema, DbNetezza) + "ORDER BY attnum ";
}

// Serves both Greenplum and ParAccel, so the object's own type is passed on to the name conditions
// instead of a constant. Precision falls back to the datetime precision when there is no numeric
// one. Length and scale are not wrapped and can arrive as NULL, so a reader must check their
// indicators.
CString PostgresQuery(const structVxlObject& object) {
    const int dbType = object.effectiveDbType;
    return CString("SELECT column_name, data_type, character_maximum_length, "
                   "COALESCE(numeric_precision,datetime_precision), ") +
           "numeric_scale, is_nullable, column_default, '' " + "FROM " + "information_schema.columns " +
           NameClause("WHERE", "table_name", object.name, dbType) +
           OptionalNameClause("AND", "table_schema", object.schema, dbType) +
           OptionalNameClause("AND", "table_catalog", object.database, dbType) + "ORDER BY ordinal_position ";
}

CString PdwQuery(const structVxlObject& object) {
    // Used for both length and precision. A precision of 0 marks a type without one, so max_length
    // is taken: varchar(50) gives 50, while decimal(10,2) gives 10.
    const char* size = "CASE a.precision WHEN 0 THEN a.max_length ELSE a.precision END, ";
    return CString("SELECT a.name, c.name, ") + size + size +
           "COALESCE(a.scale, -1), convert(varchar,COALESCE(a.is_nullable,0)), " +
           "d.definition,object_name(a.default_object_id)" + "FROM sys.columns a " + "LEFT JOIN sys.types c " +
           "ON a.user_type_id = c.user_type_id " + "LEFT JOIN sys.default_constraints d " +
           "ON d.object_id = a.default_object_id " +
           LiteralClause("WHERE a.object_id = object_id(N'%s') ", object.qualifiedName) + "ORDER BY a.column_id";
}

}  // namespace

// Only builds text; nothing is run here. Each query sorts by the catalog's column position, so
// rows arrive in the table's own column order, and the object's terminator is added once for all
// types.
CString DatabaseColumnsQuery(const structVxlObject& object) {
    CString sql;
    switch (object.effectiveDbType) {
    case DbSqlServer: sql = SqlServerQuery(object); break;
    case DbDb2: sql = Db2Query(object); break;
    case DbTeradata: sql = TeradataQuery(object); break;
    case DbOracle: sql = OracleQuery(object); break;
    case DbNetezza: sql = NetezzaQuery(object); break;
    case DbGreenplum:
    case DbParAccel: sql = PostgresQuery(object); break;
    case DbPdw: sql = PdwQuery(object); break;
    // A type without a catalog query gets an empty string, returned before the terminator is added
    // so that a caller can test it with IsEmpty.
    default: return sql;
    }
    return sql + object.terminator;
}

}  // namespace Orlevant::TargetAccess
