// Reading a target table's columns through the ODBC catalog call, with Hive's partition columns.
#include <sqlext.h>

#include <optional>
#include <vector>

#include "CatalogRows.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "TargetAccess/IView.h"
#include "TargetAccess/TargetColumnFields.h"
#include "TargetAccess/StatementNameDoor.h"
#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DataTypeTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/StatementNameWriter.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

// Buffer sizes of the catalog call's text columns, terminator included.
constexpr int kCatalogNameBufferSize = 1025;
constexpr int kCatalogTypeBufferSize = 128;
constexpr int kDescribeCommentBufferSize = 4001;
// The columns of SQLColumns' result that a column record takes, and those that
// tell whose column it is.
constexpr int kSchemaColumn = 2;
constexpr int kTableNameColumn = 3;
constexpr int kColumnNameColumn = 4;
constexpr int kTypeNameColumn = 6;
constexpr int kColumnSizeColumn = 7;
constexpr int kBufferLengthColumn = 8;
constexpr int kDecimalDigitsColumn = 9;
constexpr int kNullableColumn = 11;

const char kPartitionHeader[] = "# Partition Information";
// Between the header and the first partition column: the column title line and a blank one.
constexpr int kPartitionLinesAfterHeader = 3;

struct OdbcColumnRow {
    TextColumn schema{kCatalogNameBufferSize};
    TextColumn table{kCatalogNameBufferSize};
    TextColumn name{kCatalogNameBufferSize};
    TextColumn type{kCatalogTypeBufferSize};
    IntColumn size;
    IntColumn bufferLength;
    IntColumn decimalDigits;
    IntColumn nullable;

    void BindTo(TargetStatement& target) {
        target.Bind(kSchemaColumn, schema);
        target.Bind(kTableNameColumn, table);
        target.Bind(kColumnNameColumn, name);
        target.Bind(kTypeNameColumn, type);
        target.Bind(kColumnSizeColumn, size);
        target.Bind(kBufferLengthColumn, bufferLength);
        target.Bind(kDecimalDigitsColumn, decimalDigits);
        target.Bind(kNullableColumn, nullable);
    }
};

// The catalog call takes its names as patterns ("_" matches any character, no
// schema matches every schema): only rows of the table itself, in the schema of
// the first of them, are its columns. A driver that names no table is taken at its word.
bool IsRowOfTable(const OdbcColumnRow& row, const CString& table, std::optional<CString>& schema) {
    const CString rowTable = row.table.Value();
    if (!rowTable.IsEmpty() && rowTable.CompareNoCase(table) != 0) {
        return false;
    }
    const CString rowSchema = row.schema.Value();
    if (!schema) {
        schema = rowSchema;
    }
    return rowSchema == *schema;
}

void StoreOdbcRow(const OdbcColumnRow& row, structVxlColumn& column) {
    // The driver's name as it gives it: "a " is another column than "a".
    column.colName = row.name.Value();
    column.dataType = row.type.Value();
    LengthOf(column) = row.bufferLength.Value();
    PrecisionOf(column) = row.size.Value();
    ScaleOf(column) = row.decimalDigits.Value();
    column.nullsFlag = row.nullable.Value() == SQL_NULLABLE ? "Y" : "N";
    column.compressFlag = false;
    CString typeText = column.dataType;
    TypeClassOf(column) = ClassifyDataType(typeText);
}

// SQLColumns for the table; without a schema, a driver that refuses the call is
// asked again with "%" for schema and column.
SQLRETURN CallSqlColumns(SQLHSTMT statement, CString schema, CString table) {
    if (!schema.IsEmpty()) {
        return SQLColumns(statement, nullptr, 0, reinterpret_cast<SQLCHAR*>(schema.GetBuffer()), SQL_NTS,
                          reinterpret_cast<SQLCHAR*>(table.GetBuffer()), SQL_NTS, nullptr, 0);
    }
    const SQLRETURN rc =
        SQLColumns(statement, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.GetBuffer()), SQL_NTS,
                   nullptr, 0);
    if (rc == SQL_SUCCESS) {
        return rc;
    }
    // A warning leaves a result open, on which the second call would be refused.
    SQLFreeStmt(statement, SQL_CLOSE);
    CString anySchema = "%";
    CString anyColumn = "%";
    return SQLColumns(statement, nullptr, 0, reinterpret_cast<SQLCHAR*>(anySchema.GetBuffer()), SQL_NTS,
                      reinterpret_cast<SQLCHAR*>(table.GetBuffer()), SQL_NTS,
                      reinterpret_cast<SQLCHAR*>(anyColumn.GetBuffer()), SQL_NTS);
}

}  // namespace

bool TargetOperations::ReadOdbcCatalogColumns(const structVxlObject& object, structVxlColumnList& columns) {
    const bool hive = object.effectiveDbType == DbHive;
    CString table = object.name;
    CString schema = object.schema;
    if (hive) {
        table.MakeLower();
        schema = object.database.IsEmpty() ? CString("default") : object.database;
    }
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    lastRetCode = CallSqlColumns(target.Handle(), schema, table);
    // A driver that cannot list the columns leaves the list empty; the read still succeeds.
    if (lastRetCode == SQL_SUCCESS) {
        OdbcColumnRow row;
        row.BindTo(target);
        std::optional<CString> rowSchema;
        while (columns.count < structVxlColumnList::Capacity && SQL_SUCCEEDED(lastRetCode = SQLFetch(target.Handle()))) {
            if (IsRowOfTable(row, table, rowSchema)) {
                ++columns.count;
                StoreOdbcRow(row, columns.columns[columns.count]);
            }
        }
    }
    SQLFreeStmt(target.Handle(), SQL_CLOSE);
    SQLFreeStmt(target.Handle(), SQL_UNBIND);
    return !hive || MarkHivePartitionColumns(target, object, schema, table, columns);
}

bool TargetOperations::MarkHivePartitionColumns(TargetStatement& target, const structVxlObject& object,
                                                const CString& schema, const CString& table,
                                                structVxlColumnList& columns) {
    CString message;
    message.Format("Attempt to get column partition info for %s %s has failed.\n", object.typeName.GetString(),
                   object.qualifiedName.GetString());
    // The catalog call took the database and table as values; the statement names them,
    // each part quoted unless it is one name of Hive as it stands.
    std::optional<DoorName> described;
    CString why;
    if (!WithNameDoor(object, false,
                      [&](const NameDoor& door) { described = door.Path({schema, table}, NameKind::Table, why); })) {
        return false;
    }
    if (!described) {
        lastError = message + object.typeName + " " + object.name + " has a name that is " + why + ": " + schema +
                    "." + table;
        view->ShowErrorMessage(lastError);
        return false;
    }
    const CString sql = "DESCRIBE " + *described + object.terminator;
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, message)) {
        return false;
    }
    TextColumn line{kCatalogNameBufferSize};
    TextColumn type{kCatalogTypeBufferSize};
    TextColumn comment{kDescribeCommentBufferSize};
    target.Bind(1, line);
    target.Bind(2, type);
    target.Bind(3, comment);
    std::vector<CString> lines;
    FetchResult fetched;
    while ((fetched = FetchCatalogRow(*this, target, "Attempt to read column partition info!\n")) == FetchResult::Row) {
        lines.push_back(line.Value());
    }
    if (fetched == FetchResult::Failed) {
        return false;
    }
    int header = static_cast<int>(lines.size()) - 1;
    while (header >= 0 && lines[header] != kPartitionHeader) {
        --header;
    }
    if (header < 0) {
        return true;
    }
    // The columns are the lines before the blank one that precedes the header;
    // a header on the first line leaves none.
    const int describedColumns = header > 0 ? header - 1 : 0;
    // Columns the catalog call did not give would be counted as empty records.
    const char* excess = describedColumns > structVxlColumnList::Capacity ? "a column list holds"
                         : describedColumns > columns.count              ? "the catalog gave"
                                                                         : nullptr;
    if (excess != nullptr) {
        lastError = message + "The description lists more columns than " + excess + ".";
        view->ShowErrorMessage(lastError);
        return false;
    }
    columns.count = describedColumns;
    int column = describedColumns;
    for (int partitionLine = static_cast<int>(lines.size()) - 1;
         partitionLine >= header + kPartitionLinesAfterHeader && column >= 1 &&
         columns.columns[column].colName == lines[partitionLine];
         --partitionLine, --column) {
        columns.columns[column].partitionFlag = true;
    }
    return true;
}

}  // namespace Orlevant::TargetAccess
