// Exports: the small lookups around an export: source tables, connection, work directory, source database.
#include <sqlext.h>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// The connection and target of each repository object named like one of the
// export's source tables, letter case aside.
CString SourceObjectsQuery(const char* columns, int exportKey) {
    const char* p = MetaSchema.GetString();
    CString sql;
    sql.Format("SELECT %s FROM %svx_obj_object LEFT OUTER JOIN %svx_dbc_target ON oo_target_key = dt_target_key "
               "LEFT OUTER JOIN %svx_dbc_connect ON dc_obj_key = dt_connect_key WHERE UPPER(oo_name) IN (SELECT "
               "DISTINCT UPPER(ec_src_table) FROM %svx_export_col WHERE ec_obj_key = %d) ",
               columns, p, p, p, p, exportKey);
    return sql;
}

// Runs sql and fetches its first row; false when either fails or there is no row.
bool FirstRow(MetaStatement& statement, const CString& sql) {
    return SQL_SUCCEEDED(statement.ExecuteUnchecked(sql + MetaTerminator)) &&
           SQL_SUCCEEDED(statement.FetchUnchecked());
}

// Fetches every row, calling onRow after each; the row count, or -1 when a fetch
// failed rather than reaching the end.
template <typename OnRow>
int FetchAll(MetaStatement& statement, OnRow onRow) {
    int rows = 0;
    SQLRETURN fetched;
    while (SQL_SUCCEEDED(fetched = statement.FetchUnchecked())) {
        ++rows;
        onRow();
    }
    return fetched == SQL_NO_DATA ? rows : -1;
}

}  // namespace

bool CVxlMetaCom::GetExportSourceTables(int exportKey, std::set<CString>& tables, bool clearFirst) {
    if (clearFirst) {
        tables.clear();
    }
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString source;
    source.Format("FROM %svx_export_col WHERE ec_obj_key = %d ORDER BY ec_order", MetaSchema.GetString(), exportKey);
    const CString sql = "SELECT ec_src_table " + source;
    // A table name its driver would cut at a NUL is refused before it is read.
    StoredValueCheck storedNames({{"ec_src_table", StoredForm::Text}}, source + MetaTerminator);
    if (!RefuseStoredValueFaults(statement, storedNames,
                                 "Attempt to read the source tables of an export has failed!\n")) {
        return false;
    }
    // A table name cut at its width would export another table.
    StoredTextColumn table(StoredText::ExportSourceTable);
    table.BindTo(statement, 1);
    if (!SQL_SUCCEEDED(statement.ExecuteUnchecked(sql + MetaTerminator))) {
        return false;
    }
    CString what;
    what.Format("A source table name of export %d", exportKey);
    CString refusal;
    const bool fetched = FetchAll(statement, [&] {
                             CString name;
                             if (refusal.IsEmpty()) {
                                 refusal = table.Read(name, what);
                             }
                             if (refusal.IsEmpty() && !name.IsEmpty()) {
                                 tables.insert(name);
                             }
                         }) >= 0;
    return fetched && !ReportRefusal(*this, refusal);
}

bool CVxlMetaCom::GetExportConnectionKey(int exportKey, int& connectKey) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT et_connect_key FROM %svx_export_tab WHERE et_obj_key = %d", MetaSchema.GetString(), exportKey);
    IntColumn key;
    statement.Bind(1, key);
    if (!FirstRow(statement, sql)) {
        return false;
    }
    if (!key.IsNull()) {
        connectKey = key.Value();
    }
    return true;
}

bool CVxlMetaCom::GetExportWorkDirectory(int exportKey, CString& workDirectory) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    const char* p = MetaSchema.GetString();
    CString source;
    source.Format("FROM %svx_dbc_connect JOIN %svx_export_tab ON et_connect_key = dc_obj_key AND et_obj_key = %d", p, p,
                  exportKey);
    const CString sql = "SELECT dc_work_dir " + source;
    // A directory its driver would cut at a NUL is refused before it is read.
    StoredValueCheck storedDirectory({{"dc_work_dir", StoredForm::Text}}, source + MetaTerminator);
    if (!RefuseStoredValueFaults(statement, storedDirectory,
                                 "Attempt to read the work directory of an export has failed!\n")) {
        return false;
    }
    // A directory cut at its width would put the export's files in another one.
    StoredTextColumn directory(StoredText::ConnectionWorkDirectory);
    directory.BindTo(statement, 1);
    if (!FirstRow(statement, sql)) {
        return false;
    }
    CString what;
    what.Format("The work directory of the connection of export %d", exportKey);
    return !ReportRefusal(*this, directory.Read(workDirectory, what));
}

int CVxlMetaCom::GetExportSourceDatabaseType(int exportKey) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return -1;
    }
    IntColumn dbType;
    statement.Bind(1, dbType);
    if (!SQL_SUCCEEDED(statement.ExecuteUnchecked(SourceObjectsQuery("dc_db_type_ind", exportKey) + MetaTerminator))) {
        return -1;
    }
    int found = -1;
    if (FetchAll(statement, [&] { found = dbType.Value(); }) != 1) {
        return -1;
    }
    // An object without a target lives in the repository's own database.
    return found == 0 ? MetaDatabaseType : found;
}

bool CVxlMetaCom::GetExportSourceConnection(int exportKey, int& connectKey, int& targetKey, int dbType) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql = SourceObjectsQuery("dc_obj_key, dt_target_key", exportKey);
    if (dbType != -1) {
        sql.AppendFormat("AND dc_db_type_ind = %d", dbType);
    }
    IntColumn connection;
    IntColumn target;
    statement.Bind(1, connection);
    statement.Bind(2, target);
    if (!SQL_SUCCEEDED(statement.ExecuteUnchecked(sql + MetaTerminator))) {
        return false;
    }
    return FetchAll(statement, [&] {
               connectKey = connection.Value();
               targetKey = target.Value();
           }) == 1;
}
