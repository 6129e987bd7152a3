// Tablespaces: the default tablespace and index tablespace of each table-like object type.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlTypeTablespaces.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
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

// The column's value without its outer blanks, into text; the refusal of a value
// stored longer than its field, else empty.
CString ReadTablespace(const StoredTextColumn& column, const char* kind, int typeKey, CString& text) {
    CString what;
    what.Format("The %s of object type %d", kind, typeKey);
    const CString refusal = column.Read(text, what);
    text.Trim();
    return refusal;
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
    // A tablespace name cut at its width would create the tables in another one.
    StoredTextColumn tablespace(StoredText::ObjectTypeTablespace);
    StoredTextColumn indexTablespace(StoredText::ObjectTypeIndexTablespace);
    statement.Bind(1, typeKey);
    tablespace.BindTo(statement, 2);
    indexTablespace.BindTo(statement, 3);
    for (;;) {
        switch (statement.Fetch(message)) {
            case FetchResult::End: return rows;
            case FetchResult::Failed: return {};
            case FetchResult::Row: {
                CString space, indexSpace;
                CString refusal = ReadTablespace(tablespace, "tablespace", typeKey.Value(), space);
                if (refusal.IsEmpty()) {
                    refusal = ReadTablespace(indexTablespace, "index tablespace", typeKey.Value(), indexSpace);
                }
                if (ReportRefusal(*this, refusal)) {
                    return {};
                }
                rows.push_back({typeKey.Value(), space, indexSpace});
                break;
            }
        }
    }
}
