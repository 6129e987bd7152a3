// The definition of a view or dimension view: where clause, user text, flags for how it is created.
#include <cstring>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlViewInfo.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "ViewTextFrame.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"

namespace {

using Orlevant::ObjectType;

// The user's text of a view's column: what follows the frame, where at most one
// character (the line end after the marker) counts as none.
CString UserText(const CString& whole, ViewText which) {
    const ViewTextParts parts = SplitViewText(whole, which);
    return parts.framed && parts.user.GetLength() <= 1 ? CString() : parts.user;
}

bool StartsWith(const CString& text, const char* word) { return text.Left(static_cast<int>(std::strlen(word))) == word; }

// Targets whose views are always written as a replacement of the old one.
bool ReplacesViews(int dbType) {
    return dbType == DbSqlServer || dbType == DbTeradata || dbType == DbOracle || dbType == DbNetezza ||
           dbType == DbParAccel;
}

}  // namespace

bool CVxlMetaCom::GetViewInfo(structVxlObject object, structVxlViewInfo& view, bool /*quiet*/) {
    view = structVxlViewInfo{};
    const char* const schema = MetaSchema.GetString();
    CString sql;
    if (IsObjectType(object.objType, ObjectType::View)) {
        sql.Format("SELECT vt_view_where,  vt_type_ind, vt_where, vt_attributes, vt_gen_spec, vt_post_fix, "
                   "vt_lock_mode FROM %svx_view_tab WHERE vt_obj_key = %d %s",
                   schema, object.objKey, MetaTerminator.GetString());
    } else if (IsObjectType(object.objType, ObjectType::DimensionView)) {
        sql.Format("SELECT dt_view_where,  dt_type_ind, dt_where, dt_attributes, dt_gen_spec, dt_post_fix,"
                   "CAST(NULL AS CHAR) FROM %svx_dim_tab WHERE dt_obj_key = %d %s",
                   schema, object.objKey, MetaTerminator.GetString());
    } else {
        lastError.Format("Invalid object type (%d) passed to Get View Info", object.objType);
        return false;
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // Each text cut at its width would create another view than the one defined:
    // over other rows, without its options or clauses, or with a part of the user's
    // definition. The generation spec and where clause go on in their continuation,
    // so only their first column is read here, and refused as their own readers do.
    StoredTextColumn viewWhere(StoredText::ViewWhere), typeIndicator(StoredText::TableTypeIndicator),
        attributesColumn(StoredText::TableStorageAttributes), postFixColumn(StoredText::TablePostFix),
        lockMode(StoredText::ViewLockMode);
    TextColumn whereColumn(ColumnWidth::LongText + 1), specColumn(ColumnWidth::LongText + 1);
    viewWhere.BindTo(statement, 1);
    typeIndicator.BindTo(statement, 2);
    statement.Bind(3, whereColumn);
    attributesColumn.BindTo(statement, 4);
    statement.Bind(5, specColumn);
    postFixColumn.BindTo(statement, 6);
    lockMode.BindTo(statement, 7);
    bool found = false;
    CString where, attributes, spec, postFix, refusal;
    const auto what = [&object](const char* text) {
        CString named;
        named.Format("The %s of object %d", text, object.objKey);
        return named;
    };
    const bool read = ReadRows(statement, sql, "Attempt to find view has failed!\n",
                               "Attempt to read view info has failed!\n", [&] {
                                   found = true;
                                   if (!refusal.IsEmpty()) {
                                       return;
                                   }
                                   refusal = ReadStoredTexts(
                                       {{viewWhere, view.viewWhere, what("view where clause")},
                                        {typeIndicator, view.typeIndicator, what("type indicator")},
                                        {attributesColumn, attributes, what("attribute text")},
                                        {postFixColumn, postFix, what("post-fix clause")},
                                        {lockMode, view.lockMode, what("lock mode")}});
                                   if (refusal.IsEmpty()) {
                                       refusal = CutTextRefusal(specColumn, what("generation spec"));
                                   }
                                   if (refusal.IsEmpty()) {
                                       refusal = CutTextRefusal(whereColumn, what("where clause"));
                                   }
                                   view.lockMode.TrimRight();
                                   where = whereColumn.Value();
                                   spec = specColumn.Value();
                               });
    if (!read || ReportRefusal(*this, refusal)) {
        return false;
    }
    if (!found) {
        lastError = "The Specified view could not be found";
        return false;
    }
    statement.Release();
    // A text past its column goes on in its continuation, with the frame of a view
    // possibly in either part.
    if (!JoinSteeringContinuation(*this, object.objType, object.objKey, false, false, spec) ||
        !JoinSteeringContinuation(*this, object.objType, object.objKey, false, true, where)) {
        return false;
    }
    if (view.typeIndicator == "U") {
        view.userDefined = 1;
        if (IsObjectType(object.objType, ObjectType::View)) {
            spec = UserText(spec, ViewText::GenerationSpec);
            where = UserText(where, ViewText::WhereClause);
        }
        view.definition = spec + where + attributes + postFix + view.viewWhere;
        CString lead = spec;
        lead.MakeLower();
        lead.TrimLeft();
        if (StartsWith(lead, "alter") || StartsWith(lead, "replace")) {
            view.replace = 1;
        }
        // A whole CREATE statement is run as the user wrote it: the target's habit of
        // replacing views does not apply to it.
        if (StartsWith(lead, "create")) {
            view.completeStatement = 1;
            return true;
        }
        if (view.replace == 1) {
            view.completeStatement = 1;
        }
    } else if (attributes.Find("Distinct~;") >= 0) {
        view.distinct = 1;
    }
    if (ReplacesViews(object.dbType)) {
        view.replace = 1;
    }
    return true;
}
