// Object types: the user-defined types with their options, and the names of all types.
#include <utility>

#include "ObjectTypeOptions.h"
#include "Platform/Time/TickCount.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlDialectMacros.h"

namespace {

// The prefix and postfix that a type puts around its objects' names.
constexpr int kAffixWidth = 12;

// The bound columns of one user-defined type.
struct ObjectTypeColumns {
    IntColumn key;
    TextColumn shortCode{ColumnWidth::Indicator + 1};
    TextColumn description{ColumnWidth::Name + 1};
    TextColumn tablespace{ColumnWidth::Name + 1}, indexTablespace{ColumnWidth::Name + 1};
    TextColumn prefix{kAffixWidth + 1}, postfix{kAffixWidth + 1};
    IntColumn position;
    TextColumn endUserVisible{ColumnWidth::Indicator + 1}, typeClass{ColumnWidth::Indicator + 1};
    StoredTextColumn options{StoredText::ObjectTypeOptions};
    TextColumn indexOptions{ColumnWidth::LongText + 1};

    void BindTo(MetaStatement& statement) {
        statement.Bind(1, key);
        statement.Bind(2, shortCode);
        statement.Bind(3, description);
        statement.Bind(4, tablespace);
        statement.Bind(5, indexTablespace);
        statement.Bind(6, prefix);
        statement.Bind(7, postfix);
        statement.Bind(8, position);
        statement.Bind(9, endUserVisible);
        statement.Bind(10, typeClass);
        options.BindTo(statement, 11);
        statement.Bind(12, indexOptions);
    }
};

CString RightTrimmed(const TextColumn& column) {
    CString text = column.Value();
    return text.TrimRight();
}

// The type of the row, or, when its options cannot be read whole, why.
CString ReadObjectType(const ObjectTypeColumns& row, structVxlObjectType& type) {
    type.typeKey = row.key.IsNull() ? -1 : row.key.Value();
    type.shortCode = RightTrimmed(row.shortCode);
    type.description = RightTrimmed(row.description);
    type.tablespace = RightTrimmed(row.tablespace);
    type.indexTablespace = RightTrimmed(row.indexTablespace);
    type.prefix = RightTrimmed(row.prefix);
    type.postfix = RightTrimmed(row.postfix);
    type.position = row.position.Value();
    const CString visible = row.endUserVisible.Value();
    type.endUserVisible = visible == "Y" || visible == "y";
    CString owner;
    owner.Format("The option text of object type %d", type.typeKey);
    const CString refusal = row.options.Read(type.options, owner);
    if (!refusal.IsEmpty()) {
        return refusal;
    }
    type.options.Trim();
    ParseObjectTypeOptions(type, row.indexOptions.Value(), MetaDatabaseType);
    return CString();
}

}  // namespace

bool CVxlMetaCom::GetCustomObjectTypes(std::vector<structVxlObjectType>& types) {
    types.clear();
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    ObjectTypeColumns row;
    row.BindTo(statement);
    CString sql = "SELECT ot_type_key, ot_short_code, ot_description,"
                  "ot_tablespace, ot_index_tablespace, ot_pre_fix, ot_post_fix ";
    sql += MetaDatabaseType == DbOracle ? ", NVL(ot_position,9999)" : ", COALESCE(ot_position,9999)";
    sql += ", ot_end_user_visible ,ot_class, ot_options, ot_index_options FROM " + MetaSchema +
           "vx_obj_type WHERE ot_class = 'U' ORDER BY ot_position" + MetaTerminator;
    MetaCheck check;
    check.appendDriverText = true;
    check.ignoreNative100 = true;
    const CString message = "Attempt to fetch Object types has failed!";
    CString refusal;
    const bool read = ReadRows(
        statement, sql, message, message,
        [&] {
            structVxlObjectType type;
            if (refusal.IsEmpty()) {
                refusal = ReadObjectType(row, type);
            }
            if (refusal.IsEmpty()) {
                types.push_back(std::move(type));
            }
        },
        check);
    return read && !ReportRefusal(*this, refusal);
}

bool CVxlMetaCom::GetObjectTypeList() {
    CString sql;
    sql.Format("SELECT ot_type_key, ot_description FROM %svx_obj_type ORDER BY ot_type_key", MetaSchema.GetString());
    sql = TranslateSqlDialectMacros(sql, MetaDatabaseType) + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn key;
    // A type's name cut at its width would be shown and matched as though whole.
    StoredTextColumn description(StoredText::ObjectTypeDescription);
    statement.Bind(1, key);
    description.BindTo(statement, 2);
    CString refusal;
    const bool read = ReadRows(statement, sql, "Attempt to find vx_obj_types has failed!\n",
                               "Attempt to read vx_obj_types has failed!\n", [&] {
                                   const int type = key.IsNull() ? -1 : key.Value();
                                   CString name;
                                   if (refusal.IsEmpty()) {
                                       CString what;
                                       what.Format("The description of object type %d", type);
                                       refusal = description.Read(name, what);
                                   }
                                   if (refusal.IsEmpty() && type >= 0 && type <= LastNamedObjectType) {
                                       SetObjectTypeUserName(type, name);
                                   }
                               },
                               MetaCheck{.ignoreNative100 = true}, MetaCheck{});
    if (!read || ReportRefusal(*this, refusal)) {
        return false;
    }
    statement.Release();
    typeNamesLoadTick = Platform::Time::TickCount();
    return true;
}
