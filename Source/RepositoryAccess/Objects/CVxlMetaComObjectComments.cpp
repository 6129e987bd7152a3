// The descriptions of an object and its columns that are written to the target as comments.
#include <string>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlPlaceholders.h"

namespace {

// Both methods below report with these two texts, so a failed read of column comments is also
// reported as one of the object description.
const char kFindFailed[] = "Attempt to find object description has failed!\n";
const char kReadFailed[] = "Attempt to read object description has failed!\n";

}  // namespace

bool CVxlMetaCom::GetObjectDescription(const structVxlObject& object, CString& description) {
    // Emptied first, so that an object without a row ends as true with an empty description.
    description.Empty();
    CString sql;
    sql.Format("SELECT vx_ZA_description FROM vx_ZAAA_tab WHERE vx_ZA_obj_key = %d ", object.objKey);
    sql = ReplaceMetaTablePlaceholders(sql, object.objType, "TABLE") + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // A description cut at its width would reach the target as though whole.
    StoredTextColumn text(StoredText::ObjectDescription);
    text.BindTo(statement, 1);
    // Only the first row is used, and a description refused by the check below makes the whole
    // call fail.
    const FetchResult result = ReadFirstRow(statement, sql, kFindFailed, kReadFailed);
    if (result == FetchResult::Row) {
        CString what;
        what.Format("The description of object %d", object.objKey);
        if (ReportRefusal(*this, text.Read(description, what))) {
            return false;
        }
    }
    // Finding no row is no failure; only a failed statement or fetch is.
    return result != FetchResult::Failed;
}

// Pairs are appended and the list is not emptied first. When false is returned it may already hold
// pairs from rows read before the failure, so the caller must not use it then. The query sets no
// order.
bool CVxlMetaCom::GetColumnComments(const structVxlObject& object,
                                    std::vector<std::pair<CString, CString>>& comments) {
    CString sql;
    sql.Format("SELECT vx_ZA_col_name, vx_ZA_src_strategy FROM vx_ZAAA_col WHERE vx_ZA_obj_key = %d ",
               object.objKey);
    sql = ReplaceMetaTablePlaceholders(sql, object.objType, "COLUMN") + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // A cut name would comment another column, a cut comment reach the target as
    // though whole.
    StoredTextColumn name(StoredText::ColumnName);
    StoredTextColumn comment(StoredText::ColumnSourceStrategy);
    name.BindTo(statement, 1);
    comment.BindTo(statement, 2);
    CString what;
    // Built once because it is the same for each row, while the text for a comment names its
    // column and is built in the loop.
    what.Format("A column name of object %d", object.objKey);
    CString refusal;
    const bool read = ReadRows(statement, sql, kFindFailed, kReadFailed, [&] {
        CString column, text;
        // After the first refusal the remaining rows are passed over, which keeps that refusal for
        // the report.
        if (!refusal.IsEmpty()) {
            return;
        }
        // The name is read before the comment, whose refusal text quotes it.
        refusal = name.Read(column, what);
        if (refusal.IsEmpty()) {
            refusal = comment.Read(text, "The source strategy of column " + column + " of object " +
                                             CString(std::to_string(object.objKey).c_str()));
        }
        if (refusal.IsEmpty()) {
            // A column with an empty comment is added too.
            comments.emplace_back(column, text);
        }
    });
    return read && !ReportRefusal(*this, refusal);
}
