// UI configurations: lookups by name and key, a connection's configurations, the document, inserts.
#include <sqlext.h>

#include <initializer_list>
#include <vector>

#include "RepositoryAccess/DoubledQuotes.h"
#include "MetaChecks.h"
#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlUiConfig.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr const char* kFindMessage = "Attempt to find ui configs has failed!\n";
constexpr const char* kReadNamesMessage = "Attempt to read ui config has failed!\n";

// Callers double the quotes of their texts themselves, as the stored example
// configurations are written; a text that did not is refused here. What is bound
// is the text the caller meant (QuotesUndoubled).
bool QuotesDoubled(CVxlMetaCom& meta, std::initializer_list<const CString*> texts) {
    // The first offending text ends the check: it's is refused, it''s passes. The error does not
    // say which text it was, so a caller that passes several cannot tell them apart.
    for (const CString* text : texts) {
        if (HasUndoubledQuote(*text)) {
            meta.lastError = "A UI config text holds a single quote that is not doubled; it is refused.";
            meta.TraceMessage(meta.lastError);
            return false;
        }
    }
    return true;
}

// Why a configuration name read from the repository cannot be handed on (cut, it
// would name another configuration); empty, with name set, when it can.
CString ReadName(const StoredTextColumn& column, CString& name) { return column.Read(name, "A UI config name"); }

// The callers here test only for Found and so fold Missing and Failed into one result; lastError
// is where a failure may still be told from an absent row.
enum class LookupResult { Found, Missing, Failed };

// Runs sql with its values bound on a fresh statement and reads column 1 of
// the first row as an integer. Missing when there is no row or the value is NULL.
LookupResult LookupInt(MetaStatement& statement, const CString& sql, const std::vector<CString>& values, int& value) {
    // The bound column lives only as long as this call, so a caller must not fetch from the
    // statement again afterwards.
    IntColumn column;
    statement.Bind(1, column);
    statement.BindTexts(values);
    switch (ReadFirstRow(statement, sql, kFindMessage, kFindMessage, FullMetaCheck)) {
        case FetchResult::Failed: return LookupResult::Failed;
        case FetchResult::End: return LookupResult::Missing;
        case FetchResult::Row: break;
    }
    if (column.IsNull()) {
        return LookupResult::Missing;
    }
    // This is the only assignment to value, so on Missing or Failed the caller keeps what it
    // passed in.
    value = column.Value();
    return LookupResult::Found;
}

// The single integer sql selects; failure when there is none or it cannot be read.
int LookupIntOr(CVxlMetaCom& meta, const CString& sql, const std::vector<CString>& values, int failure) {
    // The caller picks a failure value that cannot pass for a good answer: the key lookups use -1,
    // while UiConfigExists uses 0 so that a failed count reads as "does not exist".
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return failure;
    }
    int value = failure;
    return LookupInt(statement, sql, values, value) == LookupResult::Found ? value : failure;
}

}  // namespace

// Looks up a key in a table and columns that the caller names. The result is 0 when no statement
// could be acquired, and -1 when an argument is refused, no row matches, the key is NULL or the
// query fails; callers must treat both values as no key.
int CVxlMetaCom::FindUiConfig(CString table, CString nameColumn, CString keyColumn, CString name,
                              CString typeColumn, int type) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return 0;
    }
    // Table and column names cannot be bound as parameters and go into the SQL text itself, so
    // each must pass as a plain identifier before the statement is built.
    for (const CString* identifier : {&table, &nameColumn, &keyColumn, &typeColumn}) {
        if (!IsPlainIdentifier(*identifier)) {
            lastError.Format("The UI config lookup names \"%s\", which is not a plain identifier.",
                             identifier->GetString());
            TraceMessage(lastError);
            return -1;
        }
    }
    if (!QuotesDoubled(*this, {&name})) {
        return -1;
    }
    CString sql;
    // With table T, columns N, K and Y and type 2 this gives SELECT K FROM T where UPPER(N) =
    // UPPER(?) and Y = 2, with the schema prefix before T. The name matches in any letter case.
    sql.Format("SELECT %s FROM %s%s where UPPER(%s) = UPPER(?) and %s = %d%s", keyColumn.GetString(),
               MetaSchema.GetString(), table.GetString(), nameColumn.GetString(), typeColumn.GetString(), type,
               MetaTerminator.GetString());
    int key = -1;
    return LookupInt(statement, sql, {QuotesUndoubled(name)}, key) == LookupResult::Found ? key : -1;
}

// Reads only the first of the three configuration keys in the connection's 'N' row. The join makes
// the key count only if it belongs to a connection; no row, a NULL key and a failure all give -1.
int CVxlMetaCom::GetConnectionUiConfigKey(int connectKey) {
    const char* const schema = MetaSchema.GetString();
    CString sql;
    sql.Format("select ta_val_1 from %svx_dbc_connect join %svx_table_attributes on ta_obj_key = dc_obj_key  "
               "where ta_type = 'N' and dc_obj_key = %d%s",
               schema, schema, connectKey, MetaTerminator.GetString());
    return LookupIntOr(*this, sql, {}, -1);
}

// Adds to names without clearing it, and only once all rows have been read without a refusal, so a
// failure leaves the caller's list as it was. No rows also gives false.
bool CVxlMetaCom::GetConnectionUiConfigNames(int connectKey, std::vector<CString>& names) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    const char* const schema = MetaSchema.GetString();
    CString sql;
    // The subquery yields the three key slots of the connection's 'N' row, and a configuration
    // matches through any of them. A NULL slot equals nothing: slots 5, NULL and 9 select
    // configurations 5 and 9. A name shared by several matches comes back once.
    sql.Format("select distinct uc_name from %svx_ui_config, (select dc_obj_key,ta_val_1,ta_val_2,ta_val_3 from "
               "%svx_dbc_connect join %svx_table_attributes on dc_obj_key = ta_obj_key where ta_type = 'N' and "
               "dc_obj_key = %d) t where uc_key = t.ta_val_1 or uc_key = t.ta_val_2 or uc_key = ta_val_3%s",
               schema, schema, schema, connectKey, MetaTerminator.GetString());
    StoredTextColumn name(StoredText::UiConfigName);
    name.BindTo(statement, 1);
    int rows = 0;
    CString refusal;
    std::vector<CString> found;
    const bool read = ReadRows(
        statement, sql, kFindMessage, kReadNamesMessage,
        [&] {
            // Rows with a NULL name are counted too, so rows can exceed the number of names
            // collected.
            ++rows;
            CString value;
            // The first refusal is kept and later names are no longer read. The empty values then
            // pushed do no harm, because found is dropped as a whole when there is a refusal.
            if (refusal.IsEmpty()) {
                refusal = ReadName(name, value);
            }
            if (!name.IsNull()) {
                found.push_back(value);
            }
        },
        FullMetaCheck);
    if (!read || ReportRefusal(*this, refusal)) {
        return false;
    }
    names.insert(names.end(), found.begin(), found.end());
    return rows > 0;
}

// Matches in any letter case and takes the first row; a refused name, no match and a failed query
// all give -1.
int CVxlMetaCom::GetUiConfigKey(CString name) {
    if (!QuotesDoubled(*this, {&name})) {
        return -1;
    }
    CString sql;
    sql.Format("select uc_key from %svx_ui_config where UPPER(uc_name) = UPPER(?)%s", MetaSchema.GetString(),
               MetaTerminator.GetString());
    return LookupIntOr(*this, sql, {QuotesUndoubled(name)}, -1);
}

// An empty result stands for no row, a refused name and a failed query alike.
CString CVxlMetaCom::GetUiConfigName(int key) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return CString();
    }
    CString sql;
    sql.Format("select uc_name from %svx_ui_config where uc_key = %d%s", MetaSchema.GetString(), key,
               MetaTerminator.GetString());
    StoredTextColumn column(StoredText::UiConfigName);
    column.BindTo(statement, 1);
    CString name;
    // The name is read only after a row has arrived, as the || stops at the first failure.
    if (ReadFirstRow(statement, sql, kFindMessage, kFindMessage, FullMetaCheck) != FetchResult::Row ||
        ReportRefusal(*this, ReadName(column, name))) {
        return CString();
    }
    return name;
}

// Takes config.name as input and fills config.configText; no other member is touched. The name is
// compared without UPPER, unlike in GetUiConfigKey, so whether letter case matters is left to the
// database.
bool CVxlMetaCom::GetConfigInfo(structVxlUiConfig& config) {
    if (config.name.IsEmpty()) {
        lastError = "No Config Name Provided for call to Get Config Info";
        return false;
    }
    if (!QuotesDoubled(*this, {&config.name})) {
        return false;
    }
    CString sql;
    sql.Format("SELECT uc_config_json FROM %svx_ui_config WHERE uc_name = ? %s", MetaSchema.GetString(),
               MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    statement.BindTexts({QuotesUndoubled(config.name)});
    StoredTextColumn text(StoredText::UiConfigDocument);
    text.BindTo(statement, 1);
    switch (ReadFirstRow(statement, sql, "Attempt to find Procedure info has failed!\n",
                         "Attempt to read Script info has failed!\n")) {
        case FetchResult::Failed: return false;
        case FetchResult::End: lastError = "The specified ui config could not be found."; return false;
        case FetchResult::Row: break;
    }
    // A cut document is no longer JSON: it is refused rather than handed on in part.
    return !ReportRefusal(*this, text.Read(config.configText, "The ui config \"" + config.name + "\""));
}

bool CVxlMetaCom::UiConfigExists(CString name) {
    if (!QuotesDoubled(*this, {&name})) {
        return false;
    }
    CString sql;
    sql.Format("SELECT COUNT(*) FROM %svx_ui_config where UPPER(uc_name) = UPPER(?)%s", MetaSchema.GetString(),
               MetaTerminator.GetString());
    // COUNT(*) returns a row even when nothing matches, so 0 means either no such name or a lookup
    // that failed.
    return LookupIntOr(*this, sql, {QuotesUndoubled(name)}, 0) != 0;
}

bool CVxlMetaCom::GetScriptKeyByName(CString name, int& key) {
    if (!QuotesDoubled(*this, {&name})) {
        return false;
    }
    CString sql;
    sql.Format("SELECT sh_obj_key FROM %svx_scr_header where UPPER(sh_name) = UPPER(?)%s", MetaSchema.GetString(),
               MetaTerminator.GetString());
    MetaStatement statement(*this);
    // key is written only when the script is found; otherwise it keeps the caller's value.
    return statement.Acquired() && LookupInt(statement, sql, {QuotesUndoubled(name)}, key) == LookupResult::Found;
}

// The order matters: quotes are checked while still doubled, then undoubled, and only then are the
// texts measured, so that it''s counts as the four characters stored and not as five.
bool CVxlMetaCom::InsertUiConfig(CString name, CString type, CString description, CString configText) {
    if (!QuotesDoubled(*this, {&name, &type, &description, &configText})) {
        return false;
    }
    name = QuotesUndoubled(name);
    type = QuotesUndoubled(type);
    description = QuotesUndoubled(description);
    configText = QuotesUndoubled(configText);
    // What is stored, each quote once, must come back whole through the readers of
    // names and documents.
    if (ReportRefusal(*this, StoredTextRefusal(StoredText::UiConfigName, name, "UI config name")) ||
        ReportRefusal(*this, StoredTextRefusal(StoredText::UiConfigType, type, "UI config type")) ||
        ReportRefusal(*this, UnwritableTextRefusal({{description, "UI config description", ColumnWidth::Description}}))
        || ReportRefusal(*this, StoredTextRefusal(StoredText::UiConfigDocument, configText, "UI config text"))) {
        return false;
    }
    CString sql;
    sql.Format("insert into %s", MetaSchema.GetString());
    // The column list differs in how uc_key gets its value: SQL Server and DB2 leave it out,
    // Teradata is given NULL, and other databases draw it from the sequence vx_ui_config_seq.
    if (MetaDatabaseType == DbSqlServer || MetaDatabaseType == DbDb2) {
        sql += "vx_ui_config  (uc_name,uc_type,uc_description,uc_config_json) values (";
    } else if (MetaDatabaseType == DbTeradata) {
        sql += "vx_ui_config  (uc_key,uc_name,uc_type,uc_description,uc_config_json) values ( NULL, ";
    } else {
        sql += "vx_ui_config  (uc_key,uc_name,uc_type,uc_description,uc_config_json) values "
               "(vx_ui_config_seq.nextval, ";
    }
    // The four placeholders serve all three column lists, which end in the same order: name, type,
    // description, document. BindTexts below must keep that order, and a new column needs a change
    // in each list.
    sql += "?,?,?,?)" + MetaTerminator;
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    statement.BindTexts({name, type, description, configText});
    // A refused insert says why: the caller would otherwise learn only that it failed.
    return statement.Execute(sql, "Unable to insert the ui config", MetaCheck{.appendDriverText = true});
}
