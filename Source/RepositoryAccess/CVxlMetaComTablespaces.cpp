// Tablespaces: the default tablespace and index tablespace of each table-like object type.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlTypeTablespaces.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

namespace {

using Orlevant::ObjectType;

// The object types whose objects live in a tablespace, in the order they are asked for.
constexpr ObjectType kTablespaceObjectTypes[] = {
    ObjectType::Aggregate, ObjectType::Dimension, ObjectType::FactTable, ObjectType::KpiFactTable,
    ObjectType::StageTable, ObjectType::LoadTable, ObjectType::View, ObjectType::JoinIndex,
    ObjectType::Export, ObjectType::Retro, ObjectType::RetroCopy, ObjectType::DataStore,
    ObjectType::Edw3Nf, ObjectType::Hub, ObjectType::Satellite, ObjectType::Link,
    ObjectType::Custom1, ObjectType::Custom2,
};

CString TrimmedValue(const TextColumn& column) {
    CString text = column.Value();
    return text.Trim();
}

}  // namespace

std::vector<structVxlTypeTablespaces> CVxlMetaCom::GetTablespaces() {
    std::vector<structVxlTypeTablespaces> rows;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return rows;
    }
    CString typeList;
    for (const ObjectType type : kTablespaceObjectTypes) {
        typeList.AppendFormat(typeList.IsEmpty() ? "%d" : ", %d", static_cast<int>(type));
    }
    CString sql;
    sql.Format("SELECT ot_type_key, ot_tablespace, ot_index_tablespace FROM %svx_obj_type WHERE ot_type_key IN (%s)%s",
               MetaSchema.GetString(), typeList.GetString(), MetaTerminator.GetString());
    const CString message = "Unable to select the tablespaces and indexspaces from the metadata\n";
    MetaCheck executeCheck;
    executeCheck.appendDriverText = true;
    executeCheck.ignoreNative100 = true;
    if (!statement.Execute(sql, message, executeCheck)) {
        return {};
    }
    IntColumn typeKey;
    TextColumn tablespace(ColumnWidth::Name + 1);
    TextColumn indexTablespace(ColumnWidth::Name + 1);
    statement.Bind(1, typeKey);
    statement.Bind(2, tablespace);
    statement.Bind(3, indexTablespace);
    for (;;) {
        switch (statement.Fetch(message)) {
            case FetchResult::End: return rows;
            case FetchResult::Failed: return {};
            case FetchResult::Row:
                rows.push_back({typeKey.Value(), TrimmedValue(tablespace), TrimmedValue(indexTablespace)});
                break;
        }
    }
}
