// CVxlTemplateCom: storing a template's changes and deleting a template with its rows.
#include <sqlext.h>

#include <tuple>

#include "CodeSaveStatements.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RowLock.h"
#include "TransactionalWrite.h"
#include "WrittenTexts.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"

namespace Orlevant {

namespace {

// The outcomes of Delete.
constexpr int kTemplateDeleted = 0;
// DeleteRows sets this when links to the template exist and force is false. The transaction is
// then given up and nothing is removed.
constexpr int kTemplateInUse = 1;
// Also the value Delete starts from, so a failing step needs to set nothing itself.
constexpr int kTemplateDeleteFailed = 2;

// Deletes that find no row are no failure.
constexpr MetaCheck kDeleteCheck{.ignoreNative100 = true};

// Runs sql on statement and closes its cursor for the next one.
// Runs sql with values bound to its parameters, in order; the statement is reset after.
bool Run(MetaStatement& statement, const CString& sql, const CString& failure, const MetaCheck& check = {},
         const std::vector<CString>& values = {}) {
    // The values go in before Execute, so their order must match the order of the ? markers in
    // sql.
    statement.BindTexts(values);
    if (!statement.Execute(sql, failure, check)) {
        return false;
    }
    // Several statements run on the one handle within a transaction. Without the reset, the next
    // one would start with this one's cursor and bindings.
    statement.Reset();
    return true;
}

}  // namespace

// Checks the record first and opens a transaction only when all of it can be written. WriteChanges
// does the writing, and the change flags decide which rows it touches.
bool CVxlTemplateCom::Save() {
    // Stands before the other checks, so a read-only template without pending changes counts as
    // saved.
    if (!changed_ && !codeChanged_) {
        return true;
    }
    // A templateType of 0 is accepted only together with a script language; with neither, the
    // record has no kind to store. These cases return false without reporting a refusal, unlike
    // the ones below.
    if (record_.readOnly || (record_.scriptLanguage == OperationType::None() && record_.templateType == 0) ||
        record_.name.IsEmpty()) {
        return false;
    }
    // No reader takes a key below 1: rows stored under one could never be read,
    // listed or deleted.
    if (record_.key < 1) {
        CString refusal;
        refusal.Format("A template cannot be saved under key %d; nothing was written.", record_.key);
        // ReportRefusal is true when there was a refusal to report, so the negation makes Save
        // return false.
        return !ReportRefusal(*meta_, refusal);
    }
    if (ReportRefusal(*meta_, UnwritableRefusal())) {
        return false;
    }
    // Header, attribute row and lines are stored together or not at all: a failure
    // leaves the old rows in place and a new template unwritten, so a retry starts
    // from a clean repository.
    if (!RunInTransaction(*meta_, "Attempt to save the template has failed!\n",
                          [this](MetaStatement& statement) { return WriteChanges(statement); })) {
        return false;
    }
    // Cleared only after the transaction succeeded: after a failure the flags still describe the
    // pending work and Save can be called again. With isNew_ false, the next save updates the
    // header instead of inserting it.
    isNew_ = false;
    changed_ = false;
    codeChanged_ = false;
    return true;
}

// Gives the first reason why the record cannot be stored, or an empty text when it can. Save calls
// it before the transaction, so an unfit text costs no database work.
CString CVxlTemplateCom::UnwritableRefusal() const {
    CString owner;
    owner.Format("template %d", record_.key);
    CString refusal;
    for (const auto& [field, text, what] : {std::tuple{&StoredText::TemplateName, &record_.name, "Name of "},
                                            std::tuple{&StoredText::TemplatePurpose, &record_.purpose, "Purpose of "},
                                            std::tuple{&StoredText::TemplateAuthor, &record_.author, "Author of "},
                                            std::tuple{&StoredText::TemplateStatus, &record_.status, "Status of "}}) {
        if (refusal.IsEmpty()) {
            // For key 12 and the name field, the label passed on is "Name of template 12".
            refusal = StoredTextRefusal(*field, *text, what + owner);
        }
    }
    // Code that has not changed is not written, so it is not checked and cannot block a save of
    // the header.
    if (refusal.IsEmpty() && codeChanged_) {
        refusal = UnwritableCodeRefusal(code_, owner, StoredText::TemplateLine);
    }
    return refusal;
}

// Writes the object row, then the header, then the code lines, on the transaction's one statement.
// Returning false from any step makes RunInTransaction fail, and Save then keeps its flags.
bool CVxlTemplateCom::WriteChanges(MetaStatement& statement) {
    const char* schema = MetaSchema.GetString();
    const char* terminator = MetaTerminator.GetString();
    CString sql;
    // The name is stored twice, here in oo_name and in the header's th_name, so both are written
    // in the same transaction. A change to the code alone skips this.
    if (isNew_ || changed_) {
        sql.Format("UPDATE %svx_obj_object SET oo_name = ? WHERE oo_obj_key = %d%s", schema, record_.key, terminator);
        statement.BindTexts({record_.name});
        // A new template is the object row's: without one it could never be listed.
        SQLLEN rows = 0;
        // Run gives no row count, so this statement is executed and reset by hand.
        if (!statement.ExecuteCountingRows(sql, "Attempt to update template main record has failed!\n", rows)) {
            return false;
        }
        statement.Reset();
        if (isNew_ && rows == 0) {
            CString refusal;
            refusal.Format("Template %d has no object row; nothing was written.", record_.key);
            return !ReportRefusal(*meta_, refusal);
        }
    }
    // A new template gets its header even if only its code was changed, and it has no old lines to
    // delete.
    if (isNew_) {
        if (!InsertHeader(statement)) {
            return false;
        }
    } else {
        if (changed_ && !UpdateHeader(statement)) {
            return false;
        }
        // The lines are replaced as a whole. If code of ten lines shrank to four and the old rows
        // stayed, LoadCode would still read lines five to ten.
        if (codeChanged_) {
            sql.Format("DELETE FROM %svx_tem_line WHERE tl_obj_key = %d%s", schema, record_.key, terminator);
            if (!Run(statement, sql, "Attempt to delete template line records has failed!\n")) {
                return false;
            }
        }
    }
    // For empty code, the delete above is all there is to do.
    if (codeChanged_ && !code_.IsEmpty()) {
        return WriteCodeLines(statement, record_.key, code_, *CodeLineTableOf(kTemplateCode));
    }
    return true;
}

// columns, values and texts grow together: each added column needs its value at the same position,
// and each ? needs its text in the same order.
bool CVxlTemplateCom::InsertHeader(MetaStatement& statement) {
    CString columns = "th_obj_key, th_name, th_purpose, th_type, th_created, th_updated, th_author";
    CString values;
    values.Format("%d,?,?,'%c',%s,?", record_.key, TypeCharacter(),
                  TranslateSqlDialectMacros("%VXNOW%,%VXNULL(timestamp)%", RepositoryDatabaseType).GetString());
    std::vector<CString> texts{record_.name, record_.purpose, record_.author};
    if (record_.userKey != 0) {
        columns += ", th_user_key";
        values.AppendFormat(",%d", record_.userKey);
    }
    if (!record_.status.IsEmpty()) {
        columns += ", th_status";
        values += ",?";
        texts.push_back(record_.status);
    }
    // Other languages are stored by their type letter alone; FindByScriptLanguages looks for them
    // with a missing or zero language key.
    if (record_.scriptLanguage.IsUserDefined()) {
        columns += ", th_script_language_key";
        values.AppendFormat(",%d", record_.scriptLanguage.key);
    }
    const char* schema = MetaSchema.GetString();
    const char* terminator = MetaTerminator.GetString();
    CString sql;
    sql.Format("INSERT INTO %svx_tem_header (%s) VALUES (%s)%s", schema, columns.GetString(), values.GetString(),
               terminator);
    if (!Run(statement, sql, "Attempt to insert template header record has failed!\n", {}, texts)) {
        return false;
    }
    // FindByName joins on this 'F' row, so a template without it would not be found by name.
    sql.Format("INSERT INTO %svx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) VALUES (%d,'F','%c',%d)%s",
               schema, record_.key, record_.readOnly ? 'R' : 'W', record_.databaseType, terminator);
    return Run(statement, sql, "Attempt to insert template attributes record has failed!\n");
}

// Unlike the insert, this must name the optional columns even when they are empty: leaving one out
// would keep its old value, so it is set to NULL.
bool CVxlTemplateCom::UpdateHeader(MetaStatement& statement) {
    const char* schema = MetaSchema.GetString();
    const char* terminator = MetaTerminator.GetString();
    CString sql;
    sql.Format("UPDATE %svx_tem_header SET th_purpose = ?, th_author = ?, th_name = ?, th_updated = %s, "
               "th_type = '%c'",
               schema, TranslateSqlDialectMacros("%VXNOW%", RepositoryDatabaseType).GetString(), TypeCharacter());
    // The order follows the SET list, purpose, author, name, and differs from the order in
    // InsertHeader.
    std::vector<CString> texts{record_.purpose, record_.author, record_.name};
    if (record_.userKey != 0) {
        sql.AppendFormat(", th_user_key = %d", record_.userKey);
    } else {
        sql += ", th_user_key = NULL";
    }
    if (record_.status.IsEmpty()) {
        sql += ", th_status = NULL";
    } else {
        sql += ", th_status = ?";
        texts.push_back(record_.status);
    }
    if (record_.scriptLanguage.IsUserDefined()) {
        sql.AppendFormat(", th_script_language_key = %d", record_.scriptLanguage.key);
    } else {
        sql += ", th_script_language_key = NULL";
    }
    sql.AppendFormat(" WHERE th_obj_key = %d%s", record_.key, terminator);
    if (!Run(statement, sql, "Attempt to update template header record has failed!\n", {}, texts)) {
        return false;
    }
    // A template with a type letter ends here and its attribute row stays as it is. Only templates
    // with a script language carry a database type that ReadRecord takes from that row.
    if (record_.templateType != 0) {
        return true;
    }
    // An 'F' row that does not exist stays missing: the update changes no row.
    sql.Format("UPDATE %svx_table_attributes SET ta_ind_1 = '%c', ta_val_1 = %d WHERE ta_type = 'F' AND "
               "ta_obj_key = %d%s",
               schema, record_.readOnly ? 'R' : 'W', record_.databaseType, record_.key, terminator);
    return Run(statement, sql, "Attempt to update template attributes record has failed!\n", kDeleteCheck);
}

// Returns one of the three outcomes above. With force, links to the template are removed first
// instead of stopping the deletion.
int CVxlTemplateCom::Delete(bool force) {
    if (record_.readOnly) {
        return kTemplateDeleteFailed;
    }
    // Nothing is stored yet, so dropping the pending changes is enough; a later Save then returns
    // early and writes nothing.
    if (isNew_) {
        changed_ = false;
        codeChanged_ = false;
        return kTemplateDeleted;
    }
    // The check for users, the unlinking and the deletes are one transaction: a
    // failure leaves the template whole, and a link written meanwhile is either
    // seen here or waits and then finds no template.
    int outcome = kTemplateDeleteFailed;
    // The lambda takes outcome by reference, so after a failure it tells a template in use from an
    // error.
    if (!RunInTransaction(*meta_, "Attempt to delete the template has failed!\n",
                          [&](MetaStatement& statement) { return DeleteRows(statement, force, outcome); })) {
        return outcome;
    }
    changed_ = false;
    codeChanged_ = false;
    return kTemplateDeleted;
}

// The header row is locked before the users are read, so the answer of ReadUsers still holds when
// the rows are deleted.
bool CVxlTemplateCom::DeleteRows(MetaStatement& statement, bool force, int& outcome) {
    bool found = false;
    if (!LockRow(statement, "vx_tem_header", "th_obj_key", record_.key, found,
                 "Attempt to lock the template header record has failed!\n")) {
        return false;
    }
    TemplateLinkSet links;
    if (!ReadUsers(statement, links)) {
        return false;
    }
    if (!links.empty() && !force) {
        outcome = kTemplateInUse;
        return false;
    }
    // Links go before the rows they point to, in the same transaction, so a failure further down
    // brings them back.
    if (!links.empty() && !UnlinkEverywhere(statement, links)) {
        return false;
    }
    // Each fragment is the table and condition up to the key. For key 12 the last part of the line
    // delete reads "vx_tem_line WHERE tl_obj_key = 12".
    struct RowDelete {
        const char* fragment;
        const char* failure;
    };
    const RowDelete deletes[] = {
        {"vx_obj_object WHERE oo_obj_key = ", "Attempt to delete template main record has failed!\n"},
        {"vx_tem_header WHERE th_obj_key = ", "Attempt to delete template header record has failed!\n"},
        {"vx_table_attributes WHERE ta_obj_key = ", "Attempt to delete template attributes record has failed!\n"},
        {"vx_tem_line WHERE tl_obj_key = ", "Attempt to delete template line records has failed!\n"},
        {"vx_dbc_default_template WHERE ddt_template_key = ",
         "Attempt to delete template connection default records has failed!\n"},
    };
    for (const RowDelete& rowDelete : deletes) {
        CString sql;
        sql.Format("DELETE FROM %s%s%d%s", MetaSchema.GetString(), rowDelete.fragment, record_.key,
                   MetaTerminator.GetString());
        if (!Run(statement, sql, rowDelete.failure, kDeleteCheck)) {
            return false;
        }
    }
    return true;
}

}  // namespace Orlevant
