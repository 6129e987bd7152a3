// Administration settings, the file sequence and the script-language lookups.
#include "RepositoryAccess/MetaAdminSettings.h"

#include <sqlext.h>

#include <type_traits>

#include "Platform/Time/TickCount.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"

// These four arrays are the state shared by ReadMetaAdminSettings, which fills them from
// vx_meta_admin, and SaveMetaAdminRows, which writes them back. Index i stands for the stored
// column numbered i + 1, so MetaAdminIndicators[0] is ma_ind_1. Indicators and MetaAdminValues
// belong to the row of type 'C'.
int MetaAdminIndicators[8] = {};
int MetaAdminValues[8] = {};
// Kept in ma_val_1 to ma_val_8 of the row of type 'E'; the same columns of the 'C' row hold
// MetaAdminValues.
int CredentialSecurityModes[8] = {};
// Kept in ma_val_11 and ma_val_12 of the 'E' row, so index i is not column i + 1 here.
int MetaAdminExtraValues[2] = {};

namespace {

// Indicators 2, 4 and 8 start as on. A default stands when there is no 'C' row, and also when that
// row's indicator is empty.
const int kIndicatorDefaults[8] = {0, 1, 0, 1, 0, 0, 0, 1};

// The statement with the schema prefix in place of its "%s", translated and ended.
CString Translated(const char* format) {
    // format must hold exactly one "%s" and no other conversion, since the schema prefix is the
    // only argument.
    CString sql;
    sql.Format(format, MetaSchema.GetString());
    return TranslateSqlDialectMacros(sql, RepositoryDatabaseType) + MetaTerminator;
}

// The cast turns negative codes into large ones: SQL_ERROR, -1, becomes 65535 and so lies above
// SQL_SUCCESS_WITH_INFO, 1. SQL_NO_DATA, 100, counts as a failure too.
bool IsWriteFailure(SQLRETURN rc) { return static_cast<SQLUSMALLINT>(rc) > SQL_SUCCESS_WITH_INFO; }

}  // namespace

// All settings go back to their defaults before the first query, so a failure there leaves no
// values of an earlier read. If only the 'E' query fails, the result is false but what the 'C' row
// gave stays. A missing row is no failure.
bool CVxlMetaCom::ReadMetaAdminSettings() {
    for (int i = 0; i < 8; ++i) {
        MetaAdminIndicators[i] = kIndicatorDefaults[i];
        MetaAdminValues[i] = 0;
        CredentialSecurityModes[i] = 0;
    }
    MetaAdminExtraValues[0] = MetaAdminExtraValues[1] = 0;
    const MetaCheck findCheck{.ignoreNative100 = true};
    {
        // The enclosing block ends this statement's life before the second one is constructed for
        // the 'E' row.
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        // Only an indicator's first letter is read, but a value stored longer than its
        // field is no setting this reader knows.
        std::vector<StoredTextColumn> indicators;
        // With room for all eight, emplace_back never reallocates and so never moves a column that
        // is already bound.
        indicators.reserve(8);
        IntColumn values[8];
        for (int i = 0; i < 8; ++i) {
            indicators.emplace_back(*StoredText::MetaAdminIndicator(i + 1));
            // Indicators take the odd result columns and values the even ones: i = 0 binds 1 and
            // 2, i = 7 binds 15 and 16. The select list must keep that alternation.
            indicators.back().BindTo(statement, 2 * i + 1);
            statement.Bind(2 * i + 2, values[i]);
        }
        const FetchResult fetched =
            ReadFirstRow(statement,
                         Translated("SELECT ma_ind_1, ma_val_1 , ma_ind_2, ma_val_2 , ma_ind_3, ma_val_3 , "
                                    "ma_ind_4, ma_val_4 , ma_ind_5, ma_val_5 , ma_ind_6, ma_val_6 , "
                                    "ma_ind_7, ma_val_7 , ma_ind_8, ma_val_8 FROM   %svx_meta_admin "
                                    "WHERE ma_type = 'C' "),
                         "Attempt to find vx_meta_admin has failed!\n", "Attempt to read vx_meta_adm has failed!\n",
                         findCheck, MetaCheck{});
        if (fetched == FetchResult::Failed) {
            return false;
        }
        if (fetched == FetchResult::Row) {
            // The settings are taken all together or not at all.
            CString stored[8];
            for (int i = 0; i < 8; ++i) {
                CString what;
                what.Format("Indicator %d of the repository's administration settings", i + 1);
                if (ReportRefusal(*this, indicators[static_cast<size_t>(i)].Read(stored[i], what))) {
                    return false;
                }
            }
            for (int i = 0; i < 8; ++i) {
                const CString& indicator = stored[i];
                if (!indicator.IsEmpty()) {
                    // An empty indicator keeps its default, while a text that starts with anything
                    // but Y or y turns it off: for indicator 2, "" leaves 1 and "N" gives 0.
                    MetaAdminIndicators[i] = indicator.GetAt(0) == 'Y' || indicator.GetAt(0) == 'y' ? 1 : 0;
                }
                MetaAdminValues[i] = values[i].Value();
            }
            // Tells SaveMetaAdminRows that the 'C' row exists, so it can update without looking
            // for the row first.
            metaAdminOptionsLoaded = true;
        }
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn values[10];
    for (int i = 0; i < 10; ++i) {
        statement.Bind(i + 1, values[i]);
    }
    const FetchResult fetched =
        ReadFirstRow(statement,
                     Translated("SELECT   ma_val_1 , ma_val_2 , ma_val_3 , ma_val_4 , ma_val_5 , "
                                "ma_val_6 , ma_val_7 , ma_val_8 , ma_val_11 , ma_val_12 "
                                "FROM   %svx_meta_admin WHERE ma_type = 'E' "),
                     "Attempt to find vx_meta_admin for encryption has failed!\n",
                     "Attempt to read vx_meta_admin for encryption has failed!\n", findCheck, MetaCheck{});
    if (fetched == FetchResult::Failed) {
        return false;
    }
    if (fetched == FetchResult::Row) {
        for (int i = 0; i < 8; ++i) {
            CredentialSecurityModes[i] = values[i].Value();
        }
        // Result columns 9 and 10 are ma_val_11 and ma_val_12, because the select list skips
        // ma_val_9 and ma_val_10.
        MetaAdminExtraValues[0] = values[8].Value();
        MetaAdminExtraValues[1] = values[9].Value();
        metaAdminSecurityLoaded = true;
    }
    statement.Release();
    // Set only once both queries have gone through; a failed read keeps the earlier tick.
    metaAdminLoadTick = Platform::Time::TickCount();
    return true;
}

// Creates the administration row of the given type when it is missing.
bool CVxlMetaCom::EnsureMetaAdminRow(MetaStatement& statement, char type, const CString& findMessage,
                                     const CString& insertMessage, bool testOnly) {
    CString find;
    find.Format("SELECT ma_type FROM %svx_meta_admin WHERE ma_type = '%c' ", MetaSchema.GetString(), type);
    find = TranslateSqlDialectMacros(find, RepositoryDatabaseType) + MetaTerminator;
    StoredTextColumn found(StoredText::MetaAdminType);
    found.BindTo(statement, 1);
    const FetchResult fetched =
        ReadFirstRow(statement, find, findMessage, findMessage, {.appendDriverText = true, .ignoreNative100 = true});
    if (fetched == FetchResult::Failed) {
        return false;
    }
    CString stored;
    // The type is read only to have it checked; whether a row came back at all decides about the
    // insert.
    if (fetched == FetchResult::Row &&
        ReportRefusal(*this, found.Read(stored, "The type of a row of the repository's administration settings"))) {
        return false;
    }
    // The insert reuses this statement, and ODBC does not execute on one whose cursor is still
    // open.
    statement.Reset();
    if (fetched == FetchResult::End) {
        CString insert;
        insert.Format("INSERT INTO %svx_meta_admin(ma_type) VALUES ('%c') ", MetaSchema.GetString(), type);
        // Only ma_type is filled here; the update that follows in SaveMetaAdminRows sets the other
        // columns.
        return RunMetaAdminWrite(statement, insert + MetaTerminator, insertMessage, testOnly);
    }
    return true;
}

// In test mode a write's failure is not reported: it only answers whether the
// user may write.
bool CVxlMetaCom::RunMetaAdminWrite(MetaStatement& statement, const CString& sql, const CString& message,
                                    bool testOnly) {
    if (!testOnly) {
        const bool written = statement.Execute(sql, message, {.appendDriverText = true, .ignoreNative100 = true});
        if (written) {
            statement.Reset();
        }
        return written;
    }
    const SQLRETURN rc = statement.ExecuteUnchecked(sql);
    statement.Reset();
    // Kept as the answer for later tests. The first failing write stops SaveMetaAdminRows, so 1
    // remains only when each write of the test went through.
    metaAdminWriteAllowed = IsWriteFailure(rc) ? 0 : 1;
    return metaAdminWriteAllowed == 1;
}

bool CVxlMetaCom::SaveMetaAdminRows(MetaStatement& statement, bool testOnly) {
    const CString updateMessage =
        "Attempt to update vx_meta_admin has failed!\nEnsure you have permission to update vx_meta_admin.\n";
    if (!metaAdminOptionsLoaded) {
        if (!EnsureMetaAdminRow(statement, 'C', "Attempt to find vx_meta_admin has failed!\n",
                                "Attempt to insert vx_meta_admin has failed!\nEnsure you have permission.\n",
                                testOnly)) {
            return false;
        }
        // The row is there now, and a later save goes straight to the update.
        metaAdminOptionsLoaded = true;
    }
    CString update;
    update.Format("UPDATE %svx_meta_admin SET ", MetaSchema.GetString());
    for (int i = 0; i < 8; ++i) {
        // Only the first pair goes without a comma. With the defaults the list starts ma_ind_1 =
        // 'N', ma_val_1 = 0 , ma_ind_2 = 'Y', ma_val_2 = 0. Any nonzero indicator is stored as Y
        // and reads back as 1.
        update.AppendFormat("%s ma_ind_%d = '%s', ma_val_%d = %d ", i == 0 ? " " : ",", i + 1,
                            MetaAdminIndicators[i] != 0 ? "Y" : "N", i + 1, MetaAdminValues[i]);
    }
    update += "WHERE ma_type = 'C' ";
    if (!RunMetaAdminWrite(statement, update + MetaTerminator, updateMessage, testOnly)) {
        return false;
    }
    if (metaAdminWriteAllowed == 0) {
        return true;
    }
    if (!metaAdminSecurityLoaded) {
        if (!EnsureMetaAdminRow(statement, 'E', "Attempt to find vx_meta_admin edit options has failed!\n",
                                "Attempt to insert vx_meta_admin for apps has failed!\nEnsure you have permission.\n",
                                testOnly)) {
            return false;
        }
        metaAdminSecurityLoaded = true;
    }
    update.Format("UPDATE %svx_meta_admin SET ", MetaSchema.GetString());
    for (int i = 0; i < 8; ++i) {
        update.AppendFormat("%s ma_val_%d = %d ", i == 0 ? " " : ",", i + 1, CredentialSecurityModes[i]);
    }
    // The columns must match the 'E' select in ReadMetaAdminSettings, or a saved value would come
    // back in another setting.
    update.AppendFormat(", ma_val_11 = %d , ma_val_12 = %d WHERE ma_type = 'E' ", MetaAdminExtraValues[0],
                        MetaAdminExtraValues[1]);
    return RunMetaAdminWrite(statement, update + MetaTerminator, updateMessage, testOnly);
}

bool CVxlMetaCom::SaveMetaAdminSettings(bool testOnly) {
    // -1 means that no test write has been answered yet; after that, a test returns the kept
    // answer without touching the database.
    if (testOnly && metaAdminWriteAllowed != -1) {
        return metaAdminWriteAllowed == 1;
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    if (!testOnly) {
        return SaveMetaAdminRows(statement, false);
    }
    // The test writes for real inside a transaction that is never committed, so
    // asking whether the user may write never changes the stored rows; without a
    // transaction it does not write at all. Like every writer it waits its turn
    // behind another writer, whose lock would otherwise read as a refusal.
    const bool optionsLoaded = metaAdminOptionsLoaded;
    const bool securityLoaded = metaAdminSecurityLoaded;
    bool allowed = false;
    {
        MetaTransaction transaction(statement);
        // If the transaction does not start, nothing is written and metaAdminWriteAllowed stays
        // -1, so the next test asks again.
        allowed = transaction.Started() && SaveMetaAdminRows(statement, true);
    }
    // The test may have inserted a missing row and set its flag, but that row went with the
    // transaction. Left set, the flag would make the next real save skip the insert and update a
    // row that is not there.
    metaAdminOptionsLoaded = optionsLoaded;
    metaAdminSecurityLoaded = securityLoaded;
    return allowed;
}

bool CVxlMetaCom::GetNextFileSequence(int& value, int defaultValue) {
    // Only Oracle is asked for a sequence number; for other databases the caller's default is the
    // answer. On Oracle each call uses up a number, even if the caller drops it.
    if (MetaDatabaseType != DbOracle) {
        value = defaultValue;
        return true;
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn next;
    statement.Bind(1, next);
    const MetaCheck check{.appendDriverText = true};
    if (!statement.Execute("SELECT vx_file_seq.nextval FROM dual", "vx_file_seq.nextval acquire failed", check)) {
        return false;
    }
    value = 0;
    // Reads on to the end, so the last row's value would win; dual gives one row. Without a row,
    // value stays 0.
    for (FetchResult fetched; (fetched = statement.Fetch("vx_file_seq.nextval acquire failed", check)) !=
                              FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        value = next.Value();
    }
    return true;
}

// Reads column `column` of every row of a "select *" on a keyed table; the
// repository's column order decides what the column holds.
template <typename Column, typename Assign>
bool ReadColumnByPosition(CVxlMetaCom& meta, const CString& sql, int column, Column& target,
                          const CString& queryMessage, const CString& readMessage, Assign assign) {
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    const SQLRETURN rc = statement.ExecuteUnchecked(sql);
    if (statement.Failed(rc, queryMessage)) {
        return false;
    }
    // A code that Failed lets pass but that is no success leaves nothing to fetch: the result is
    // true and assign is never called.
    if (!SQL_SUCCEEDED(rc)) {
        return true;
    }
    // The two column kinds are bound through different calls, and if constexpr compiles only the
    // one that fits Column.
    if constexpr (std::is_same_v<Column, StoredTextColumn>) {
        target.BindTo(statement, column);
    } else {
        statement.Bind(column, target);
    }
    for (FetchResult fetched; (fetched = statement.Fetch(readMessage)) != FetchResult::End;) {
        if (fetched == FetchResult::Failed) {
            return false;
        }
        assign(target);
    }
    return true;
}

bool CVxlMetaCom::GetScriptHeader(int scriptKey, int& languageKey) {
    if (scriptKey < 1) {
        return false;
    }
    CString sql;
    sql.Format("select * from %svx_scr_header where sh_obj_key =%d%s", MetaSchema.GetString(), scriptKey,
               MetaTerminator.GetString());
    IntColumn language;
    // Column 25 is counted in the table's own order, so a column added before it would shift what
    // is read. When no row matches, the result is true and languageKey keeps the value the caller
    // gave it.
    return ReadColumnByPosition(*this, sql, 25, language, "Attempt to query script header record has failed!\n",
                                "Attempt to read Script header table has failed!\n",
                                [&](const IntColumn& read) { languageKey = read.Value(); });
}

bool CVxlMetaCom::GetScriptLanguage(int languageKey, CString& extension) {
    if (languageKey < 1) {
        return false;
    }
    CString source;
    // Shared by the check and the select, so both look at the same row.
    source.Format("from %svx_script_language where sl_key = %d%s", MetaSchema.GetString(), languageKey,
                  MetaTerminator.GetString());
    const CString sql = "select * " + source;
    {
        // The SQLite driver would hand an extension on cut at a NUL.
        MetaStatement statement(*this);
        StoredValueCheck storedExtension({{"sl_file_ext", StoredForm::Text}}, source);
        if (!statement.Acquired() ||
            !RefuseStoredValueFaults(statement, storedExtension,
                                     "Attempt to query the vx_script_language has failed!\n")) {
            return false;
        }
    }
    // Cut, the extension would name files its scripts are not run from.
    StoredTextColumn fileExtension(StoredText::ScriptLanguageFileExtension);
    CString what, refusal;
    what.Format("The file extension of script language %d", languageKey);
    // Position 4 has to be sl_file_ext, the column checked by name above.
    const bool read = ReadColumnByPosition(*this, sql, 4, fileExtension,
                                           "Attempt to query the vx_script_language has failed!\n",
                                           "Attempt to read Script header table has failed!\n",
                                           [&](const StoredTextColumn& column) {
                                               // The first refusal is kept: a later row is not
                                               // read, so it cannot replace the text with an empty
                                               // one.
                                               if (refusal.IsEmpty()) {
                                                   refusal = column.Read(extension, what);
                                               }
                                           });
    // A refusal is reported only after a complete read. With no matching row the result is true
    // and extension is left as it was.
    return read && !ReportRefusal(*this, refusal);
}
