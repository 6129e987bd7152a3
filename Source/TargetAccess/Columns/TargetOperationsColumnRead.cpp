// Reading an existing target table's columns from the database's own catalog queries.
#include <sqlext.h>

#include <cstdlib>

#include "CatalogRows.h"
#include "OdbcSlotPool/ResultColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/ExecuteSql.h"
#include "RepositoryAccess/TargetStatement.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "TargetAccess/TargetColumnFields.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetColumnQueries.h"
#include "_COMMON/DataTypeTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/VxlColumn.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {
namespace {

const char kReadColumnsFailed[] = "Attempt to read DB columns has failed!\n";
// Object types 1 to 32 and the spare code after them.
constexpr int kHighestColumnObjectType = 33;

// Buffer sizes of the catalog query's text columns, terminator included.
constexpr int kNameBufferSize = 65;
constexpr int kTypeBufferSize = 257;
constexpr int kNullsBufferSize = 2;
constexpr int kDefaultBufferSize = 1025;
constexpr int kConstraintBufferSize = 200;

// One row of a catalog query: name, type, length, precision, scale, nulls,
// default and default constraint.
struct CatalogColumnRow {
    TextColumn name{kNameBufferSize};
    TextColumn type{kTypeBufferSize};
    IntColumn length;
    IntColumn precision;
    IntColumn scale;
    TextColumn nulls{kNullsBufferSize};
    TextColumn defaultValue{kDefaultBufferSize};
    TextColumn defaultConstraint{kConstraintBufferSize};

    void BindTo(TargetStatement& target) {
        target.Bind(1, name);
        target.Bind(2, type);
        target.Bind(3, length);
        target.Bind(4, precision);
        target.Bind(5, scale);
        target.Bind(6, nulls);
        target.Bind(7, defaultValue);
        target.Bind(8, defaultConstraint);
    }
};

// "1" and Netezza's "f" (not "not null") allow nulls; "0" and "t" do not; other
// catalogs give the letter itself.
CString NullsFlagOf(const CString& nulls) {
    if (nulls == "1" || nulls.CompareNoCase("f") == 0) {
        return "Y";
    }
    if (nulls == "0" || nulls.CompareNoCase("t") == 0) {
        return "N";
    }
    return nulls.Left(1);
}

// Netezza writes the sizes into the type, as in "NUMERIC(12,3)".
void SplitNetezzaSizes(structVxlColumn& column) {
    const int open = column.dataType.Find('(');
    const int close = open > 0 ? column.dataType.Find(')', open + 1) : -1;
    if (close < 0) {
        return;
    }
    const CString sizes = column.dataType.Mid(open + 1, close - open - 1);
    const int comma = sizes.Find(',');
    if (comma >= 0) {
        PrecisionOf(column) = std::atoi(CString(sizes.Left(comma)).Trim().GetString());
        ScaleOf(column) = std::atoi(CString(sizes.Mid(comma + 1)).Trim().GetString());
    } else {
        PrecisionOf(column) = std::atoi(CString(sizes).Trim().GetString());
    }
    column.dataType = column.dataType.Left(open);
    column.dataType.TrimRight();
}

void StoreCatalogRow(int dbType, const CatalogColumnRow& row, structVxlColumn& column) {
    // A name is kept as the catalog spells it: "a " is another column than "a".
    column.colName = row.name.Value();
    if (CatalogPadsNames(dbType)) {
        column.colName.TrimRight();
    }
    column.dataType = row.type.Value();
    LengthOf(column) = row.length.Value();
    PrecisionOf(column) = row.precision.Value();
    ScaleOf(column) = row.scale.Value();
    column.compressFlag = false;
    column.defaultValue = row.defaultValue.Value();
    column.defaultValue.Trim();
    DefaultConstraintOf(column) = row.defaultConstraint.Value();
    TargetOperations::DecodeTeradataTypeCode(dbType, column.dataType);
    if (dbType == DbNetezza) {
        SplitNetezzaSizes(column);
    }
    column.nullsFlag = NullsFlagOf(row.nulls.Value());
    CString typeText = column.dataType;
    TypeClassOf(column) = ClassifyDataType(typeText);
}

// The names go into the alteration, copy and view statements as they are read: each
// one the catalog gives becomes the identifier that reaches it.
void WriteCatalogNamesAsIdentifiers(int dbType, structVxlColumnList& columns) {
    for (int i = 1; i <= columns.count; ++i) {
        structVxlColumn& column = columns.columns[i];
        column.colName = CatalogNameAsIdentifier(column.colName, dbType);
        DefaultConstraintOf(column) = CatalogNameAsIdentifier(DefaultConstraintOf(column), dbType);
    }
}

}  // namespace

bool TargetOperations::GetDatabaseColumns(structVxlObject& object, structVxlColumnList& columns) {
    ClearDiagnostics();
    columns.loaded = false;
    columns.count = 0;
    if (object.effectiveDbType == DbTabular) {
        return false;
    }
    if (!object.loaded && repositoryAccess->LookupObject(object, false, false) != ObjectLookupResult::Found) {
        return false;
    }
    if (!CatalogNamesWithinServerLimit(object)) {
        return false;
    }
    columns.objKey = object.objKey;
    columns.objType = object.objType;
    if (object.objKey == 0 || object.objType < 1 || object.objType > kHighestColumnObjectType) {
        lastError.Format("Invalid Object Key (%d) or Type (%d) for Get DB Column Info", object.objKey,
                         object.objType);
        return false;
    }
    const bool read = DatabaseColumnsQuery(object).IsEmpty() ? ReadOdbcCatalogColumns(object, columns)
                                                             : ReadCatalogColumns(object, columns);
    if (!read) {
        columns.count = 0;
        return false;
    }
    WriteCatalogNamesAsIdentifiers(object.effectiveDbType, columns);
    columns.loaded = true;
    columns.dbType = object.effectiveDbType;
    return true;
}

bool TargetOperations::ReadCatalogColumns(const structVxlObject& object, structVxlColumnList& columns) {
    TargetStatement target(*this, object.connectKey);
    if (!target.Acquired()) {
        return false;
    }
    if (object.effectiveDbType == DbPdw) {
        if (!UseDatabase(target.Slot(), object.database)) {
            return false;
        }
    }
    const CatalogQuery query = DatabaseColumnsQuery(object);
    const CString& sql = query.text;
    BindCatalogValues(target, query, object.effectiveDbType);
    CString message;
    message.Format("Attempt to get DB column info for %s %s has failed.\n", object.typeName.GetString(),
                   object.qualifiedName.GetString());
    lastRetCode = ExecuteSql(target.Handle(), sql);
    if (target.Failed(lastRetCode, sql, message)) {
        return false;
    }
    CatalogColumnRow row;
    row.BindTo(target);
    FetchResult fetched;
    while ((fetched = FetchCatalogRow(*this, target, kReadColumnsFailed)) == FetchResult::Row) {
        if (row.name.Value().IsEmpty() && ReportUnusableRow(*this, target, kReadColumnsFailed)) {
            return false;
        }
        // The list holds no more; the rest of the table is not read.
        if (columns.count == structVxlColumnList::Capacity) {
            break;
        }
        ++columns.count;
        StoreCatalogRow(object.effectiveDbType, row, columns.columns[columns.count]);
    }
    return fetched != FetchResult::Failed;
}

}  // namespace Orlevant::TargetAccess
