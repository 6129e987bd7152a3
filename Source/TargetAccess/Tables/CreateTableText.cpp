// The header and column lines of a CREATE TABLE statement, laid out by line length and columns per line.
#include "TargetAccess/CreateTableText.h"

#include "CreateTableClauses.h"
#include "_COMMON/DatabaseTypes.h"
#include "TargetAccess/StatementNameDoor.h"

namespace Orlevant::TargetAccess {
namespace {

CString TeradataHeader(const CString& name, const structVxlStorage& storage) {
    CString text;
    text.Format(storage.multiset ? "CREATE MULTISET TABLE %s " : "CREATE SET TABLE %s ", name.GetString());
    text += storage.fallback ? " \n, FALLBACK" : " \n, NO FALLBACK ";
    if (storage.pctFree >= 0 && storage.pctFree <= 75) {
        text.AppendFormat(" \n, FREESPACE = %d PERCENT", storage.pctFree);
    }
    CString blockSize = storage.dataBlockSize;
    blockSize.Trim();
    blockSize.MakeUpper();
    if (blockSize == "MAXIMUM") {
        text += " \n, MAXIMUM DATABLOCKSIZE ";
    } else if (blockSize == "MINIMUM") {
        text += " \n, MINIMUM DATABLOCKSIZE ";
    } else if (blockSize == "DEFAULT") {
        text += " \n, DEFAULT DATABLOCKSIZE ";
    } else if (!blockSize.IsEmpty()) {
        // The operations refuse a size that is none of the clause's forms first (StorageWordRefusal).
        text.AppendFormat(" \n, DATABLOCKSIZE = %s ", storage.dataBlockSize.GetString());
    }
    return text;
}

// Teradata's per-column compression, case, format and title.
CString TeradataColumnOptions(const structVxlColumn& column) {
    CString text;
    if (column.compressFlag) {
        text += " COMPRESS";
        if (!column.compressValue.IsEmpty()) {
            text.AppendFormat(" %s", column.compressValue.GetString());
        }
    }
    if (!column.caseText.IsEmpty()) {
        text.AppendFormat(" %s", column.caseText.GetString());
    }
    if (!column.format.IsEmpty()) {
        text += " FORMAT " + TeradataTextLiteral(column.format);
    }
    if (!column.displayName.IsEmpty()) {
        text += " TITLE " + TeradataTextLiteral(column.displayName);
    }
    return text;
}

CString ColumnText(int dbType, const structVxlColumn& column, bool first, bool columnComments) {
    CString text = first ? "  " : ", ";
    text += column.colName + " " + column.dataType;
    if (dbType == DbTeradata) {
        text += TeradataColumnOptions(column);
    }
    if (!column.defaultValue.IsEmpty()) {
        text.AppendFormat(" DEFAULT %s", column.defaultValue.GetString());
    }
    if (column.nullsFlag == "N") {
        text += " NOT NULL";
    }
    if (!column.characterSet.IsEmpty()) {
        text.AppendFormat(dbType == DbPdw ? " COLLATE %s " : " CHARACTER SET %s ", column.characterSet.GetString());
    }
    if (columnComments && !column.srcTable.IsEmpty() && !column.srcColumn.IsEmpty()) {
        text.AppendFormat(" -- %s.%s", column.srcTable.GetString(), column.srcColumn.GetString());
    }
    return text;
}

// Without comments the first line breaks after columnsPerLine columns but each
// later one after columnsPerLine + 1, since the count restarts at 0 on a new line.
CString ColumnLines(int dbType, const structVxlColumnList& columns, const CreateTableShape& shape) {
    CString text;
    int lineLength = 0;
    int onLine = 0;
    for (int i = 1; i <= columns.count; ++i) {
        const CString column = ColumnText(dbType, columns.columns[i], i == 1, shape.columnComments);
        lineLength += column.GetLength();
        ++onLine;
        if ((!shape.columnComments && onLine > shape.columnsPerLine) || lineLength > shape.maxLineLength) {
            text += " \n";
            lineLength = column.GetLength();
            onLine = 0;
        }
        text += column;
        if (shape.columnComments) {
            text += " \n";
            lineLength = 0;
            onLine = 0;
        }
    }
    return text;
}

}  // namespace

CString CreateTableName(const structVxlObject& object, bool tokens) { return tokens ? "$OBJECT$" : object.sqlName; }

CString CreateTableText(const structVxlObject& object, const structVxlStorage& storage,
                        const structVxlColumnList& columns, const CreateTableShape& shape) {
    const int dbType = object.effectiveDbType;
    if (shape.columnsOnly) {
        return ColumnLines(dbType, columns, shape);
    }
    const CString name = CreateTableName(object, shape.tokens);
    CString text = dbType == DbTeradata ? TeradataHeader(name, storage) : "CREATE TABLE " + name + " ";
    text += "(\n";
    text += ColumnLines(dbType, columns, shape);
    text += CreateTableClosingClauses(object, storage, shape);
    return text;
}

}  // namespace Orlevant::TargetAccess
