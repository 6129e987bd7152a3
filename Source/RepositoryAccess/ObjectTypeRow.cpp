// The row of a repository object in its type's table, and its artificial key column.
#include "ObjectTypeRow.h"

#include <vector>

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredValueCheck.h"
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
    MapColumnTemplate(resolved, MetaDatabaseType, "TABLE");
    return resolved;
}

// The type row's tablespaces go in place of $TABLESPACE$ and $FILEGROUP$, its
// short name into the name of the object's sequence.
StoredValueCheck TypeRowTextCheck(const structVxlObject& object) {
    CString source;
    source.Format("FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = %d", object.objKey);
    return StoredValueCheck({{ForObjectType("vx_ZA_short_name", object), StoredForm::Text},
                             {ForObjectType("vx_ZA_tablespace", object), StoredForm::Text},
                             {ForObjectType("vx_ZA_tablespace2", object), StoredForm::Text}},
                            ForObjectType(source, object) + MetaTerminator);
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

// The bound columns of the type row; the schema is read but not kept.
struct ObjectTypeRowColumns {
    TextColumn shortName{ColumnWidth::Name + 1}, displayName{ColumnWidth::Name + 1};
    TextColumn description{ColumnWidth::Description + 1};
    TextColumn schema{ColumnWidth::Name + 1}, tablespace{ColumnWidth::Name + 1}, tablespace2{ColumnWidth::Name + 1};
    TextColumn typeInd{ColumnWidth::Indicator + 1};
    IntColumn buildKey, updateKey, getKey, scriptKey, extraKey;
    std::vector<TextColumn> docs = std::vector<TextColumn>(16, TextColumn(ColumnWidth::LongText + 1));

    void BindTo(MetaStatement& statement) {
        statement.Bind(1, shortName);
        statement.Bind(2, displayName);
        statement.Bind(3, description);
        statement.Bind(4, schema);
        statement.Bind(5, tablespace);
        statement.Bind(6, tablespace2);
        statement.Bind(7, buildKey);
        statement.Bind(8, updateKey);
        statement.Bind(9, getKey);
        statement.Bind(10, scriptKey);
        statement.Bind(11, extraKey);
        statement.Bind(12, typeInd);
        for (int i = 0; i < 16; ++i) {
            statement.Bind(13 + i, docs[static_cast<size_t>(i)]);
        }
    }
};

// What each fetched row stores: documentation, type indicator, the flags it sets, keys.
void StoreTypeRow(const ObjectTypeRowColumns& row, structVxlObject& object) {
    for (int i = 0; i < 16; ++i) {
        object.doc[i] = row.docs[static_cast<size_t>(i)].Value();
    }
    object.typeInd = row.typeInd.Value();
    object.historyFlag = (object.typeInd == "H" || object.typeInd == "C") &&
                         !IsObjectType(object.objType, ObjectType::Retro) &&
                         !IsObjectType(object.objType, ObjectType::RetroCopy);
    object.rangedFlag = object.typeInd == "R";
    object.buildKey = row.buildKey.Value();
    object.updateKey = row.updateKey.Value();
    object.getKey = row.getKey.Value();
    object.scriptKey = row.scriptKey.Value();
    object.extraKey = row.extraKey.Value();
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
    MetaStatement statement(meta);
    StoredValueCheck storedTexts = TypeRowTextCheck(object);
    if (!statement.Acquired() ||
        !RefuseStoredValueFaults(statement, storedTexts, "Attempt to find object additional info has failed!\n")) {
        return false;
    }
    ObjectTypeRowColumns row;
    row.BindTo(statement);
    int rows = 0;
    if (!ReadRows(statement, sql, "Attempt to find object additional info has failed!\n",
                  "Attempt to read object additional info has failed!\n", [&] {
                      ++rows;
                      StoreTypeRow(row, object);
                  })) {
        return false;
    }
    if (rows == 0) {
        meta.lastError = "The specified object detail could not be found.";
        meta.TraceMessage(meta.lastError);
        return false;
    }
    // The texts the object's tokens use, as the last row left them.
    CString owner;
    owner.Format("object %d", object.objKey);
    const CString refusal = UnusableTextRefusal(
        {{row.shortName, "Short name"}, {row.tablespace, "Tablespace"}, {row.tablespace2, "Second tablespace"}},
        owner);
    if (!refusal.IsEmpty()) {
        meta.lastError = refusal;
        meta.TraceMessage(meta.lastError);
        return false;
    }
    object.displayName = row.displayName.Value();
    object.description = row.description.Value();
    object.shortName = row.shortName.Value();
    object.tablespace = row.tablespace.Value();
    object.tablespace2 = row.tablespace2.Value();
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
    TextColumn column(ColumnWidth::Name + 1), dataType(ColumnWidth::DataType + 1), sequence(ColumnWidth::LongText + 1);
    statement.Bind(1, column);
    statement.Bind(2, dataType);
    statement.Bind(3, sequence);
    int rows = 0;
    if (!ReadRows(statement, sql, "Attempt to find artificial key column has failed!\n",
                  "Attempt to read artificial key column info has failed!\n", [&rows] { ++rows; })) {
        return false;
    }
    if (rows == 0) {
        return true;
    }
    object.artificialKeyColumn = column.Value();
    object.artificialKeyColumn.TrimRight();
    object.artificialKeyDataType = dataType.Value();
    if (IsSequenceDatabaseType(object.effectiveDbType) && !IsObjectType(object.objType, ObjectType::DimensionView) &&
        !IsObjectType(object.objType, ObjectType::Export) && !IsObjectType(object.objType, ObjectType::View)) {
        CString upper = object.artificialKeyDataType;
        object.usesSequence = upper.MakeUpper().Find("SERIAL") < 0;
    }
    object.sequenceName = sequence.Value().IsEmpty() ? object.shortName + "_seq" : sequence.Value();
    object.qualifiedSequenceName = QualifiedSequenceName(object);
    return true;
}
