// Object types: the user-defined types with their options, and the names of all types.
#include <utility>

#include "ObjectTypeOptions.h"
#include "Platform/Time/TickCount.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlDialectMacros.h"

namespace {

// The bound columns of one user-defined type. A name, tablespace or affix cut at
// its width would name or place the type's objects otherwise; a letter stored
// longer is none the readers know.
struct ObjectTypeColumns {
    IntColumn key;
    StoredTextColumn shortCode{StoredText::ObjectTypeShortCode};
    StoredTextColumn description{StoredText::ObjectTypeDescription};
    StoredTextColumn tablespace{StoredText::ObjectTypeTablespace};
    StoredTextColumn indexTablespace{StoredText::ObjectTypeIndexTablespace};
    StoredTextColumn prefix{StoredText::ObjectTypePrefix}, postfix{StoredText::ObjectTypePostfix};
    IntColumn position;
    StoredTextColumn endUserVisible{StoredText::ObjectTypeVisible}, typeClass{StoredText::ObjectTypeClass};
    StoredTextColumn options{StoredText::ObjectTypeOptions};
    StoredTextColumn indexOptions{StoredText::ObjectTypeIndexOptions};

    // The numbers are positions in the select list of GetCustomObjectTypes, so a column added or
    // moved there must be moved here as well. The fetches write into these members, so the struct
    // has to stay in place until the last row is read.
    void BindTo(MetaStatement& statement) {
        statement.Bind(1, key);
        shortCode.BindTo(statement, 2);
        description.BindTo(statement, 3);
        tablespace.BindTo(statement, 4);
        indexTablespace.BindTo(statement, 5);
        prefix.BindTo(statement, 6);
        postfix.BindTo(statement, 7);
        statement.Bind(8, position);
        endUserVisible.BindTo(statement, 9);
        typeClass.BindTo(statement, 10);
        options.BindTo(statement, 11);
        indexOptions.BindTo(statement, 12);
    }
};

// "The <what> of object type <key>", how a refusal names a text of a type's row.
CString ObjectTypeTextWhat(const char* what, int typeKey) {
    CString text;
    text.Format("The %s of object type %d", what, typeKey);
    return text;
}

// The type of the row, or, when one of its texts cannot be read whole, why.
CString ReadObjectType(const ObjectTypeColumns& row, structVxlObjectType& type) {
    // A row without a key gets -1, which is also the number a refusal about that row names.
    type.typeKey = row.key.IsNull() ? -1 : row.key.Value();
    const int key = type.typeKey;
    CString visible, typeClass, indexOptions;
    // All ten texts are read before any is trimmed or parsed, so a refused row leaves here without
    // its options being interpreted. The visibility flag, class and index options go into locals,
    // as only what is derived from them is needed.
    const CString refusal =
        ReadStoredTexts({{row.shortCode, type.shortCode, ObjectTypeTextWhat("short code", key)},
                         {row.description, type.description, ObjectTypeTextWhat("description", key)},
                         {row.tablespace, type.tablespace, ObjectTypeTextWhat("tablespace", key)},
                         {row.indexTablespace, type.indexTablespace, ObjectTypeTextWhat("index tablespace", key)},
                         {row.prefix, type.prefix, ObjectTypeTextWhat("prefix", key)},
                         {row.postfix, type.postfix, ObjectTypeTextWhat("postfix", key)},
                         {row.endUserVisible, visible, ObjectTypeTextWhat("visibility flag", key)},
                         {row.typeClass, typeClass, ObjectTypeTextWhat("class", key)},
                         {row.options, type.options, ObjectTypeTextWhat("option text", key)},
                         {row.indexOptions, indexOptions, ObjectTypeTextWhat("index option text", key)}});
    if (!refusal.IsEmpty()) {
        return refusal;
    }
    // Only trailing blanks are cut from these six, so a leading blank stays part of a name or
    // affix.
    for (CString* text : {&type.shortCode, &type.description, &type.tablespace, &type.indexTablespace, &type.prefix,
                          &type.postfix}) {
        text->TrimRight();
    }
    // No null check is needed, because the query puts 9999 in place of a missing position.
    type.position = row.position.Value();
    // Any text other than a single Y or y counts as not visible.
    type.endUserVisible = visible == "Y" || visible == "y";
    type.options.Trim();
    // Parsing comes last because it reads the options out of the record, where they must already
    // be stored and trimmed. The index options are handed over separately.
    ParseObjectTypeOptions(type, indexOptions, MetaDatabaseType);
    return CString();
}

}  // namespace

// Fills types with the rows of class 'U' and turns false on a failed statement, a failed read or a
// refused text. The list is emptied first, so old entries never survive a failure, but after a
// refusal it still holds the types read before the refused row. Callers should use it only when
// the result is true.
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
    // Both forms give 9999 for a type without a position; only the function name depends on the
    // database type.
    sql += MetaDatabaseType == DbOracle ? ", NVL(ot_position,9999)" : ", COALESCE(ot_position,9999)";
    sql += ", ot_end_user_visible ,ot_class, ot_options, ot_index_options FROM " + MetaSchema +
           "vx_obj_type WHERE ot_class = 'U' ORDER BY ot_position" + MetaTerminator;
    MetaCheck check;
    check.appendDriverText = true;
    check.ignoreNative100 = true;
    const CString message = "Attempt to fetch Object types has failed!";
    // Kept outside the row callback because the callback returns nothing and so cannot end the
    // loop itself. Once this is set, the remaining rows are passed over and the first refusal is
    // the one reported.
    CString refusal;
    const bool read = ReadRows(
        statement, sql, message, message,
        [&] {
            structVxlObjectType type;
            if (refusal.IsEmpty()) {
                refusal = ReadObjectType(row, type);
            }
            // Tested again because the read just above may have set it; a half-filled type must
            // not reach the list.
            if (refusal.IsEmpty()) {
                types.push_back(std::move(type));
            }
        },
        check);
    // The refusal is reported only after a successful read, so a failed read keeps its own error.
    return read && !ReportRefusal(*this, refusal);
}

// Loads the descriptions of all types into the shared user names, one SetObjectTypeUserName call
// per row. Names set before a refused row stay set even though the result is false.
bool CVxlMetaCom::GetObjectTypeList() {
    CString sql;
    sql.Format("SELECT ot_type_key, ot_description FROM %svx_obj_type ORDER BY ot_type_key", MetaSchema.GetString());
    // The terminator is added after the macro translation, so it is not itself translated.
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
                                   // A missing key becomes -1, which the range check below turns
                                   // away, so such a row names no type.
                                   const int type = key.IsNull() ? -1 : key.Value();
                                   CString name;
                                   if (refusal.IsEmpty()) {
                                       CString what;
                                       what.Format("The description of object type %d", type);
                                       refusal = description.Read(name, what);
                                   }
                                   // Keys above LastNamedObjectType are skipped without an error.
                                   // Their descriptions are read all the same, so one that is too
                                   // long still refuses the whole load.
                                   if (refusal.IsEmpty() && type >= 0 && type <= LastNamedObjectType) {
                                       SetObjectTypeUserName(type, name);
                                   }
                               },
                               MetaCheck{.ignoreNative100 = true}, MetaCheck{});
    // Leaving here keeps the old load tick, so a failed load is not recorded as a fresh one.
    if (!read || ReportRefusal(*this, refusal)) {
        return false;
    }
    statement.Release();
    // Stamped only once every row has been read and accepted.
    typeNamesLoadTick = Platform::Time::TickCount();
    return true;
}
