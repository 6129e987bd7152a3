// Object type icons: the icon file names kept in the options of the object types.
#include <sqlext.h>

#include "WrittenTexts.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlObjectType.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/OptionStrings.h"

namespace {

const char* const kIconKey = "IconFileName~";
const char* const kUpdateFailure = "Unable to update the Object Type Icons";

MetaCheck IconCheck() {
    MetaCheck check;
    check.appendDriverText = true;
    check.ignoreNative100 = true;
    return check;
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
    TextColumn options(ColumnWidth::LongText + 1);
    statement.Bind(1, key);
    statement.Bind(2, options);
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
                    icons.push_back({key.Value(), GetOptionText(options.Value(), kIconKey, "")});
                }
                break;
        }
    }
}

bool CVxlMetaCom::UpdateObjectTypeIcon(const std::vector<structVxlObjectTypeIcon>& icons) {
    // The types are written one by one: a name the driver would end at its NUL is
    // refused before the first of them.
    for (const structVxlObjectTypeIcon& icon : icons) {
        CString field;
        field.Format("The icon file name of object type %d", icon.typeKey);
        if (ReportRefusal(*this, UnwritableTextRefusal({{icon.iconFileName, field}}))) {
            return false;
        }
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    for (const structVxlObjectTypeIcon& icon : icons) {
        CString sql;
        sql.Format("SELECT ot_options FROM %svx_obj_type WHERE ot_type_key = %d%s", MetaSchema.GetString(),
                   icon.typeKey, MetaTerminator.GetString());
        TextColumn options(ColumnWidth::LongText + 1);
        statement.Bind(1, options);
        switch (ReadFirstRow(statement, sql, kUpdateFailure, kUpdateFailure, IconCheck())) {
            case FetchResult::Failed: return false;
            case FetchResult::End: statement.Failed(SQL_NO_DATA, "No options found for object type"); return false;
            case FetchResult::Row: break;
        }
        statement.Reset();
        if (options.IsNull()) {
            continue;
        }
        if (options.TooLong()) {
            // Writing back what was read would cut the stored options.
            lastError.Format("The options of object type %d are longer than %d characters and were left unchanged",
                             icon.typeKey, options.Capacity());
            TraceMessage(lastError);
            return false;
        }
        CString text = options.Value();
        if (icon.iconFileName.IsEmpty()) {
            RemoveOptionText(text, kIconKey);
        } else {
            SetOptionText(text, kIconKey, icon.iconFileName, 0, 0, false);
        }
        sql.Format("UPDATE %svx_obj_type SET ot_options = ? WHERE ot_type_key = %d%s", MetaSchema.GetString(),
                   icon.typeKey, MetaTerminator.GetString());
        statement.BindText(1, text);
        if (!statement.Execute(sql, kUpdateFailure, IconCheck())) {
            return false;
        }
        statement.Reset();
    }
    return true;
}
