// The header and column lines of a CREATE TABLE statement, laid out by line length and columns per line.
#include "TargetAccess/CreateTableText.h"

#include <optional>
#include <vector>

#include "CreateTableClauses.h"
#include "TargetAccess/StatementNameDoor.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierRules.h"

namespace Orlevant::TargetAccess {
namespace {

// Builds the text of a CREATE TABLE statement, or its column lines alone, from an object, its
// storage record and its columns. CreateTableText has the door write the column names first, then
// the table name and the names in the storage record, and returns nullopt at the first refusal,
// with the reason in why. Only then is the text laid out: the header, with further options for
// Teradata, the wrapped column lines and the closing clauses. Names are rewritten in a copy of the
// storage record, so the caller's record stays as it was.
CString TeradataHeader(const CString& name, const structVxlStorage& storage) {
    CString text;
    text.Format(storage.multiset ? "CREATE MULTISET TABLE %s " : "CREATE SET TABLE %s ", name.GetString());
    text += storage.fallback ? " \n, FALLBACK" : " \n, NO FALLBACK ";
    // A value outside 0 to 75 leaves the option out: -1 writes nothing, while 0 is in range and
    // gives FREESPACE = 0 PERCENT.
    if (storage.pctFree >= 0 && storage.pctFree <= 75) {
        text.AppendFormat(" \n, FREESPACE = %d PERCENT", storage.pctFree);
    }
    // The trimmed upper-case copy only picks the branch, so " maximum " gives MAXIMUM
    // DATABLOCKSIZE. A size of another form is written from the record itself, in its own letter
    // case, and a blank one writes no clause.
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
        // COMPRESS without a value is complete in itself and compresses nulls. A value is written
        // as stored, so it must already carry its quotes or parentheses, unlike the format and
        // title below, which are turned into literals here.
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

// The comma leads the column instead of trailing it, so ColumnLines can break the line before a
// column without moving a separator. The first column gets two blanks to keep the names aligned.
// The name must be the one the door wrote, since colName is not read here. An example is ", AMOUNT
// DECIMAL(10,2) DEFAULT 0 NOT NULL".
CString ColumnText(int dbType, const structVxlColumn& column, const CString& name, bool first, bool columnComments) {
    CString text = first ? "  " : ", ";
    text += name + " " + column.dataType;
    if (dbType == DbTeradata) {
        text += TeradataColumnOptions(column);
    }
    if (!column.defaultValue.IsEmpty()) {
        text.AppendFormat(" DEFAULT %s", column.defaultValue.GetString());
    }
    // Only an exact "N" forbids nulls; an empty flag or another value writes nothing.
    if (column.nullsFlag == "N") {
        text += " NOT NULL";
    }
    if (!column.characterSet.IsEmpty()) {
        text.AppendFormat(dbType == DbPdw ? " COLLATE %s " : " CHARACTER SET %s ", column.characterSet.GetString());
    }
    // This must stay the last part of the column, because "--" hides the rest of the line.
    // ColumnLines ends the line after each column when comments are on.
    if (columnComments && !column.srcTable.IsEmpty() && !column.srcColumn.IsEmpty()) {
        text.AppendFormat(" -- %s.%s", column.srcTable.GetString(), column.srcColumn.GetString());
    }
    return text;
}

// Without comments the first line breaks after columnsPerLine columns but each
// later one after columnsPerLine + 1, since the count restarts at 0 on a new line.
CString ColumnLines(int dbType, const structVxlColumnList& columns, const std::vector<CString>& names,
                    const CreateTableShape& shape) {
    CString text;
    int lineLength = 0;
    int onLine = 0;
    // The column array counts from 1 and the names from 0, so column i goes with names[i - 1].
    for (int i = 1; i <= columns.count; ++i) {
        const CString column = ColumnText(dbType, columns.columns[i], names[i - 1], i == 1, shape.columnComments);
        lineLength += column.GetLength();
        ++onLine;
        // The break goes before the column that would pass a limit. With columnsPerLine 3, column
        // 4 makes onLine 4 and opens a new line, the count restarts at 0, and the next break comes
        // before column 8. A column longer than maxLineLength is not split but stands on a line of
        // its own.
        if ((!shape.columnComments && onLine > shape.columnsPerLine) || lineLength > shape.maxLineLength) {
            text += " \n";
            lineLength = column.GetLength();
            onLine = 0;
        }
        text += column;
        // The last column gets its line break too; without it the closing parenthesis would become
        // part of the comment.
        if (shape.columnComments) {
            text += " \n";
            lineLength = 0;
            onLine = 0;
        }
    }
    return text;
}

// The columns' names written by the door; nullopt, with its why, when it refuses one.
std::optional<std::vector<CString>> WrittenColumnNames(const NameDoor& door, const structVxlColumnList& columns,
                                                       CString& why) {
    // The names keep the order of the columns, and one refusal drops the whole list, so a returned
    // list has exactly columns.count entries, as ColumnLines needs.
    std::vector<CString> names;
    for (int i = 1; i <= columns.count; ++i) {
        const std::optional<DoorName> name = door.Name(columns.columns[i].colName, NameKind::Column, why);
        if (!name) {
            return std::nullopt;
        }
        names.push_back(name->Text());
    }
    return names;
}

// The storage record with the names its clauses write (the primary index and its
// columns, the distribution and organize columns) written by the door; nullopt, with
// its why, when it refuses one.
std::optional<structVxlStorage> WrittenStorageNames(const NameDoor& door, const structVxlStorage& storage,
                                                    CString& why) {
    structVxlStorage written = storage;
    for (CString* list : {&written.indexColumns, &written.distributionColumns, &written.organizeColumns}) {
        const std::optional<DoorName> text = door.NameList(*list, NameKind::Column, why);
        if (!text) {
            return std::nullopt;
        }
        *list = text->Text();
    }
    // Teradata's primary index may have no name of its own.
    if (!written.indexName.IsEmpty()) {
        const std::optional<DoorName> name = door.Name(written.indexName, NameKind::Any, why);
        if (!name) {
            return std::nullopt;
        }
        written.indexName = name->Text();
    }
    return written;
}

}  // namespace

std::optional<CString> CreateTableName(const structVxlObject& object, bool tokens, const NameDoor& door,
                                       CString& why) {
    // With tokens the placeholder stands for the name, and the door is not asked about sqlName.
    if (tokens) {
        return CString("$OBJECT$");
    }
    const std::optional<DoorName> name = door.Name(object.sqlName, NameKind::Table, why);
    return name ? std::optional<CString>(name->Text()) : std::nullopt;
}

std::optional<CString> CreateTableText(const structVxlObject& object, const structVxlStorage& storage,
                                       const structVxlColumnList& columns, const CreateTableShape& shape,
                                       const NameDoor& door, CString& why) {
    why.Empty();
    const int dbType = object.effectiveDbType;
    const std::optional<std::vector<CString>> columnNames = WrittenColumnNames(door, columns, why);
    if (!columnNames) {
        return std::nullopt;
    }
    // The column lines alone need neither table name nor storage, so neither is put to the door
    // and a refusal there cannot stop this form.
    if (shape.columnsOnly) {
        return ColumnLines(dbType, columns, *columnNames, shape);
    }
    const std::optional<CString> name = CreateTableName(object, shape.tokens, door, why);
    // The storage names are tried only once the table name is written, so why keeps the reason of
    // the first refusal and the one test below covers both.
    const std::optional<structVxlStorage> written = name ? WrittenStorageNames(door, storage, why) : std::nullopt;
    if (!written) {
        return std::nullopt;
    }
    CString text = dbType == DbTeradata ? TeradataHeader(*name, *written) : "CREATE TABLE " + *name + " ";
    text += "(\n";
    text += ColumnLines(dbType, columns, *columnNames, shape);
    // The clauses get the rewritten record; passing storage instead would put names into the
    // statement that the door has not written.
    text += CreateTableClosingClauses(object, *written, shape);
    return text;
}

}  // namespace Orlevant::TargetAccess
