// The row of a repository object in its type's table, and its artificial key column.
#include "ObjectTypeRow.h"

#include <tuple>
#include <vector>

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlColumnTemplate.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

using Orlevant::ObjectType;

// Columns 7 to 11 of the per-type query: build, update, get, script and fifth key.
const char* KeyColumns(int type) {
    using enum ObjectType;
    switch (static_cast<ObjectType>(type)) {
        case KpiFactTable: case FactTable: case Dimension: case DimensionView: case DataStore: case Edw3Nf: case Hub:
        case Satellite: case Link: case Custom1: case Custom2:
            return ", vx_ZA_build_key, vx_ZA_update_key, vx_ZA_get_key, 0, 0";
        case StageTable: case Aggregate: case View: case JoinIndex: case Retro: case RetroCopy:
            return ", vx_ZA_build_key, vx_ZA_update_key, 0, 0, 0";
        case LoadTable: case Export:
            return ", 0, vx_ZA_procedure_key, 0, vx_ZA_script_key, 0";
        default:
            return ", 0, 0, 0, 0, 0";
    }
}

// Text of the type-row query with the type's table and columns in place; columns
// the type's table lacks read as typed nulls.
CString ForObjectType(const CString& text, const structVxlObject& object) {
    CString resolved = ReplaceMetaTablePlaceholders(text, object.objType, "TABLE");
    ::MapColumnTemplate(resolved, MetaDatabaseType, "TABLE");
    return resolved;
}

// The query of the type row.
CString ObjectTypeRowSql(const structVxlObject& object) {
    CString sql = "SELECT vx_ZA_short_name, vx_ZA_display_name, vx_ZA_description, vx_ZA_schema, vx_ZA_tablespace, "
                  "vx_ZA_tablespace2";
    sql += KeyColumns(object.objType);
    sql += ", vx_ZA_type_ind";
    for (int i = 1; i <= 16; ++i) {
        sql.AppendFormat(", vx_ZA_doc_%d", i);
    }
    sql.AppendFormat(" FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = %d", object.objKey);
    return ForObjectType(sql, object) + MetaTerminator;
}

// The bound columns of the type row; the schema is selected but neither bound nor kept.
struct ObjectTypeRowColumns {
    StoredTextColumn shortName{StoredText::ObjectShortName}, displayName{StoredText::ObjectDisplayName};
    StoredTextColumn description{StoredText::ObjectDescription};
    StoredTextColumn tablespace{StoredText::ObjectTablespace}, tablespace2{StoredText::ObjectSecondTablespace};
    StoredTextColumn typeInd{StoredText::TableTypeIndicator};
    IntColumn buildKey, updateKey, getKey, scriptKey, extraKey;
    std::vector<StoredTextColumn> docs = [] {
        std::vector<StoredTextColumn> columns;
        columns.reserve(16);
        for (int number = 1; number <= 16; ++number) {
            columns.emplace_back(*StoredText::ObjectDocumentation(number));
        }
        return columns;
    }();

    void BindTo(MetaStatement& statement) {
        shortName.BindTo(statement, 1);
        displayName.BindTo(statement, 2);
        description.BindTo(statement, 3);
        tablespace.BindTo(statement, 5);
        tablespace2.BindTo(statement, 6);
        statement.Bind(7, buildKey);
        statement.Bind(8, updateKey);
        statement.Bind(9, getKey);
        statement.Bind(10, scriptKey);
        statement.Bind(11, extraKey);
        typeInd.BindTo(statement, 12);
        for (int i = 0; i < 16; ++i) {
            docs[static_cast<size_t>(i)].BindTo(statement, 13 + i);
        }
    }
};

// What each fetched row stores: documentation, type indicator, the flags it sets,
// keys. The refusal of a text stored longer than its field (a cut type indicator
// is another kind of table, a cut text reaches the target as though whole), with
// nothing stored; else empty.
CString StoreTypeRow(const ObjectTypeRowColumns& row, structVxlObject& object) {
    CString owner;
    owner.Format(" of object %d", object.objKey);
    CString docs[16], typeInd;
    for (int i = 0; i < 16; ++i) {
        CString what;
        what.Format("Documentation %d", i + 1);
        if (CString refusal = row.docs[static_cast<size_t>(i)].Read(docs[i], what + owner); !refusal.IsEmpty()) {
            return refusal;
        }
    }
    if (CString refusal = row.typeInd.Read(typeInd, "Type indicator" + owner); !refusal.IsEmpty()) {
        return refusal;
    }
    for (int i = 0; i < 16; ++i) {
        object.doc[i] = docs[i];
    }
    object.typeInd = typeInd;
    object.historyFlag = (object.typeInd == "H" || object.typeInd == "C") &&
                         !IsObjectType(object.objType, ObjectType::Retro) &&
                         !IsObjectType(object.objType, ObjectType::RetroCopy);
    object.rangedFlag = object.typeInd == "R";
    object.buildKey = row.buildKey.Value();
    object.updateKey = row.updateKey.Value();
    object.getKey = row.getKey.Value();
    object.scriptKey = row.scriptKey.Value();
    object.extraKey = row.extraKey.Value();
    return CString();
}

// The database, then the schema, before the sequence; Oracle names no database,
// and an empty schema leaves an empty part except on Teradata and Hive.
CString QualifiedSequenceName(const structVxlObject& object) {
    const int type = object.effectiveDbType;
    CString name;
    if (!object.database.IsEmpty() && type != DbOracle) {
        name = object.database + ".";
        if (type != DbTeradata && type != DbHive && object.schema.IsEmpty()) {
            name += ".";
        }
    }
    if (!object.schema.IsEmpty()) {
        name += object.schema + ".";
    }
    return name + object.sequenceName;
}

}  // namespace

bool HasObjectTypeRow(int type) {
    using enum ObjectType;
    switch (static_cast<ObjectType>(type)) {
        case Procedure: case HostScript: case Template: case Index: case Connection: case Group: case Cube:
        case CubeVirtual: case Report: case OlapCube: case OlapDimension: case OlapRole:
            return false;
        default:
            return true;
    }
}

bool HasArtificialKeyColumn(int type) {
    using enum ObjectType;
    switch (static_cast<ObjectType>(type)) {
        case KpiFactTable: case FactTable: case Dimension: case DimensionView: case View: case DataStore: case Edw3Nf:
        case Hub: case Satellite: case Link: case Custom1: case Custom2:
            return true;
        default:
            return false;
    }
}

bool ReadObjectTypeRow(CVxlMetaCom& meta, structVxlObject& object) {
    const CString sql = ObjectTypeRowSql(object);
    // Its every text, the short name, tablespaces and the rest alike, is asked
    // about as the query runs.
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    ObjectTypeRowColumns row;
    row.BindTo(statement);
    int rows = 0;
    CString refusal;
    if (!ReadRows(statement, sql, "Attempt to find object additional info has failed!\n",
                  "Attempt to read object additional info has failed!\n", [&] {
                      ++rows;
                      if (refusal.IsEmpty()) {
                          refusal = StoreTypeRow(row, object);
                      }
                  })) {
        return false;
    }
    if (ReportRefusal(meta, refusal)) {
        return false;
    }
    if (rows == 0) {
        meta.lastError = "The specified object detail could not be found.";
        meta.TraceMessage(meta.lastError);
        return false;
    }
    // The texts the object's tokens use, as the last row left them.
    CString owner;
    owner.Format(" of object %d", object.objKey);
    CString shortName, tablespace, tablespace2, displayName, description;
    for (const auto& [column, what, text] :
         {std::tuple<const StoredTextColumn&, const char*, CString&>{row.shortName, "Short name", shortName},
          {row.tablespace, "Tablespace", tablespace},
          {row.tablespace2, "Second tablespace", tablespace2},
          {row.displayName, "Display name", displayName},
          {row.description, "Description", description}}) {
        if (ReportRefusal(meta, column.Read(text, what + owner))) {
            return false;
        }
    }
    object.displayName = displayName;
    object.description = description;
    object.shortName = shortName;
    object.tablespace = tablespace;
    object.tablespace2 = tablespace2;
    return true;
}

bool ReadArtificialKey(CVxlMetaCom& meta, structVxlObject& object) {
    CString sql;
    sql.Format("SELECT vx_ZB_col_name, vx_ZB_data_type, vx_ZA_artificial_seq FROM  vx_ZAAA_tab, vx_ZBBB_col "
               "WHERE vx_ZA_obj_key = %d AND vx_ZA_obj_key = vx_ZB_obj_key AND vx_ZB_artificial_key_ind = 'Y' ",
               object.objKey);
    sql = ReplaceMetaTablePlaceholderPair(sql, object.objType, "TABLE", object.objType, "COLUMN");
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    // Cut, the column, its type or its sequence would name another one in the
    // statements that fill the key.
    StoredTextColumn column(StoredText::ColumnName), dataType(StoredText::ColumnDataType),
        sequence(StoredText::ArtificialKeySequence);
    column.BindTo(statement, 1);
    dataType.BindTo(statement, 2);
    sequence.BindTo(statement, 3);
    int rows = 0;
    if (!ReadRows(statement, sql, "Attempt to find artificial key column has failed!\n",
                  "Attempt to read artificial key column info has failed!\n", [&rows] { ++rows; })) {
        return false;
    }
    if (rows == 0) {
        return true;
    }
    CString owner;
    owner.Format(" of object %d", object.objKey);
    CString columnName, columnType, sequenceName;
    if (ReportRefusal(meta, column.Read(columnName, "The artificial key column" + owner)) ||
        ReportRefusal(meta, dataType.Read(columnType, "The data type of the artificial key column" + owner)) ||
        ReportRefusal(meta, sequence.Read(sequenceName, "The artificial key sequence" + owner))) {
        return false;
    }
    object.artificialKeyColumn = columnName;
    object.artificialKeyColumn.TrimRight();
    object.artificialKeyDataType = columnType;
    if (IsSequenceDatabaseType(object.effectiveDbType) && !IsObjectType(object.objType, ObjectType::DimensionView) &&
        !IsObjectType(object.objType, ObjectType::Export) && !IsObjectType(object.objType, ObjectType::View)) {
        CString upper = object.artificialKeyDataType;
        object.usesSequence = upper.MakeUpper().Find("SERIAL") < 0;
    }
    object.sequenceName = sequenceName.IsEmpty() ? object.shortName + "_seq" : sequenceName;
    object.qualifiedSequenceName = QualifiedSequenceName(object);
    return true;
}
