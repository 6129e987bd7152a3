// Object type icons: the icon file names kept in the options of the object types.
#include <sqlext.h>

#include "ObjectTypeOptions.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

namespace {

const char* const kUpdateFailure = "Unable to update the Object Type Icons";

MetaCheck IconCheck() {
    MetaCheck check;
    check.appendDriverText = true;
    check.ignoreNative100 = true;
    return check;
}

// "of object type <key>", how refusals name the type.
CString OfType(int typeKey) {
    CString owner;
    owner.Format(" of object type %d", typeKey);
    return owner;
}

}  // namespace

bool CVxlMetaCom::GetObjectTypeIcons(std::vector<structVxlObjectTypeIcon>& icons) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString typeList;
    for (int type = FirstNamedObjectType; type <= LastNamedObjectType; ++type) {
        typeList.AppendFormat(type == FirstNamedObjectType ? "%d" : ", %d", type);
    }
    const CString sql = "SELECT ot_type_key, ot_options FROM " + MetaSchema + "vx_obj_type WHERE ot_type_key IN (" +
                        typeList + ")" + MetaTerminator;
    IntColumn key;
    StoredTextColumn options(StoredText::ObjectTypeOptions);
    statement.Bind(1, key);
    options.BindTo(statement, 2);
    const CString message = "Unable to select the Object Type Icons";
    if (!statement.Execute(sql, message, IconCheck())) {
        return false;
    }
    icons.clear();
    for (;;) {
        switch (statement.Fetch(message, IconCheck())) {
            case FetchResult::End: return true;
            case FetchResult::Failed: return false;
            case FetchResult::Row:
                if (!key.IsNull() && !options.IsNull()) {
                    CString text;
                    if (ReportRefusal(*this, options.Read(text, "The option text" + OfType(key.Value())))) {
                        return false;
                    }
                    icons.push_back({key.Value(), ObjectTypeIconFileName(text)});
                }
                break;
        }
    }
}

bool CVxlMetaCom::UpdateObjectTypeIcon(const std::vector<structVxlObjectTypeIcon>& icons) {
    // The types are written one by one: a name the driver would end at its NUL is
    // refused before the first of them.
    for (const structVxlObjectTypeIcon& icon : icons) {
        if (ReportRefusal(*this, StoredTextRefusal(StoredText::ObjectTypeOptions, icon.iconFileName,
                                                   "The icon file name" + OfType(icon.typeKey)))) {
            return false;
        }
    }
    for (const structVxlObjectTypeIcon& icon : icons) {
        // Each type takes a statement of its own: the connection of a write whose
        // end was settled may be gone, and the next type is read and written on
        // one the pool connects afresh.
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        CString sql;
        sql.Format("SELECT ot_options FROM %svx_obj_type WHERE ot_type_key = %d%s", MetaSchema.GetString(),
                   icon.typeKey, MetaTerminator.GetString());
        StoredTextColumn options(StoredText::ObjectTypeOptions);
        options.BindTo(statement, 1);
        switch (ReadFirstRow(statement, sql, kUpdateFailure, kUpdateFailure, IconCheck())) {
            case FetchResult::Failed: return false;
            case FetchResult::End: statement.Failed(SQL_NO_DATA, "No options found for object type"); return false;
            case FetchResult::Row: break;
        }
        statement.Reset();
        if (options.IsNull()) {
            continue;
        }
        CString stored;
        if (!options.Read(stored, "").IsEmpty()) {
            // Writing back what was read would cut the stored options.
            lastError.Format("The options of object type %d are longer than %d characters and were left unchanged",
                             icon.typeKey, StoredText::ObjectTypeOptions.width);
            TraceMessage(lastError);
            return false;
        }
        const CString text = WithObjectTypeIconFileName(stored, icon.iconFileName);
        // Options its readers would refuse are not written.
        if (ReportRefusal(*this, StoredTextRefusal(StoredText::ObjectTypeOptions, text,
                                                   "The option text" + OfType(icon.typeKey)))) {
            return false;
        }
        sql.Format("UPDATE %svx_obj_type SET ot_options = ? WHERE ot_type_key = %d%s", MetaSchema.GetString(),
                   icon.typeKey, MetaTerminator.GetString());
        statement.BindText(1, text);
        if (!statement.Execute(sql, kUpdateFailure, IconCheck())) {
            return false;
        }
    }
    return true;
}
