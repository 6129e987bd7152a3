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

// The texts of a view's row that make its definition, beside those the record keeps.
struct ViewRowTexts {
    CString where;
    CString attributes;
    CString spec;
    CString postFix;
};

// The columns of a view's or dimension view's row, their prefix its table's; the
// dimension view has no lock mode.
struct ViewTable {
    const char* table;
    const char* prefix;
    bool lockMode;
};

// The table of the object's type; nullptr, with lastError set, for another type.
const ViewTable* ViewTableOf(CVxlMetaCom& meta, const structVxlObject& object) {
    static const ViewTable view{"vx_view_tab", "vt", true};
    static const ViewTable dimensionView{"vx_dim_tab", "dt", false};
    if (IsObjectType(object.objType, ObjectType::View)) {
        return &view;
    }
    if (IsObjectType(object.objType, ObjectType::DimensionView)) {
        return &dimensionView;
    }
    meta.lastError.Format("Invalid object type (%d) passed to Get View Info", object.objType);
    return nullptr;
}

// Reads the object's row into view and texts; false with lastError set when the
// read failed, a text could not be read whole or there is no row.
bool ReadViewRow(CVxlMetaCom& meta, const structVxlObject& object, structVxlViewInfo& view, ViewRowTexts& texts) {
    const ViewTable* table = ViewTableOf(meta, object);
    if (table == nullptr) {
        return false;
    }
    const char* const prefix = table->prefix;
    CString source;
    source.Format("FROM %s%s WHERE %s_obj_key = %d %s", MetaSchema.GetString(), table->table, prefix, object.objKey,
                  MetaTerminator.GetString());
    CString sql;
    sql.Format("SELECT %s_view_where,  %s_type_ind, %s_where, %s_attributes, %s_gen_spec, %s_post_fix, ", prefix,
               prefix, prefix, prefix, prefix, prefix);
    sql += table->lockMode ? "vt_lock_mode " : "CAST(NULL AS CHAR) ";
    MetaStatement statement(meta);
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
    CString refusal;
    const auto what = [&object](const char* text) {
        CString named;
        named.Format("The %s of object %d", text, object.objKey);
        return named;
    };
    const bool read = ReadRows(statement, sql + source, "Attempt to find view has failed!\n",
                               "Attempt to read view info has failed!\n", [&] {
                                   found = true;
                                   if (!refusal.IsEmpty()) {
                                       return;
                                   }
                                   refusal = ReadStoredTexts(
                                       {{viewWhere, view.viewWhere, what("view where clause")},
                                        {typeIndicator, view.typeIndicator, what("type indicator")},
                                        {attributesColumn, texts.attributes, what("attribute text")},
                                        {postFixColumn, texts.postFix, what("post-fix clause")},
                                        {lockMode, view.lockMode, what("lock mode")}});
                                   if (refusal.IsEmpty()) {
                                       refusal = CutTextRefusal(specColumn, what("generation spec"));
                                   }
                                   if (refusal.IsEmpty()) {
                                       refusal = CutTextRefusal(whereColumn, what("where clause"));
                                   }
                                   view.lockMode.TrimRight();
                                   texts.where = whereColumn.Value();
                                   texts.spec = specColumn.Value();
                               });
    if (!read || ReportRefusal(meta, refusal)) {
        return false;
    }
    if (!found) {
        meta.lastError = "The Specified view could not be found";
        return false;
    }
    return true;
}

// The user's definition and how it is run; true when it is a whole CREATE
// statement, which is run as the user wrote it.
bool TakeUserDefinition(const structVxlObject& object, structVxlViewInfo& view, ViewRowTexts& texts) {
    view.userDefined = 1;
    if (IsObjectType(object.objType, ObjectType::View)) {
        texts.spec = UserText(texts.spec, ViewText::GenerationSpec);
        texts.where = UserText(texts.where, ViewText::WhereClause);
    }
    view.definition = texts.spec + texts.where + texts.attributes + texts.postFix + view.viewWhere;
    CString lead = texts.spec;
    lead.MakeLower();
    lead.TrimLeft();
    if (StartsWith(lead, "alter") || StartsWith(lead, "replace")) {
        view.replace = 1;
    }
    if (StartsWith(lead, "create")) {
        view.completeStatement = 1;
        return true;
    }
    if (view.replace == 1) {
        view.completeStatement = 1;
    }
    return false;
}

}  // namespace

bool CVxlMetaCom::GetViewInfo(structVxlObject object, structVxlViewInfo& view, bool /*quiet*/) {
    view = structVxlViewInfo{};
    ViewRowTexts texts;
    if (!ReadViewRow(*this, object, view, texts)) {
        return false;
    }
    // A text past its column goes on in its continuation, with the frame of a view
    // possibly in either part.
    if (!JoinSteeringContinuation(*this, object.objType, object.objKey, false, false, texts.spec) ||
        !JoinSteeringContinuation(*this, object.objType, object.objKey, false, true, texts.where)) {
        return false;
    }
    if (view.typeIndicator == "U") {
        // A whole CREATE statement is run as the user wrote it: the target's habit of
        // replacing views does not apply to it.
        if (TakeUserDefinition(object, view, texts)) {
            return true;
        }
    } else if (texts.attributes.Find("Distinct~;") >= 0) {
        view.distinct = 1;
    }
    if (ReplacesViews(object.dbType)) {
        view.replace = 1;
    }
    return true;
}
