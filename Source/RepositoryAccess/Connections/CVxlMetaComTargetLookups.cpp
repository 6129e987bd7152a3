// Small questions about targets: their connection, an object's target and colour, tabular objects.
#include <string>
#include <vector>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

// Answers single questions about targets and their objects with short queries on the repository
// tables. To log in to a target, its connection key is looked up first and the full connection is
// then read through GetConnection, which picks the user and password. Each query takes a statement
// of its own and gives up when it cannot get one. What a missing row means differs from method to
// method: a success with the output unchanged, an error, or a plain false.
bool CVxlMetaCom::GetTargetConnectKey(int targetKey, int& connectKey) {
    // Target 0 stands for the first connection.
    if (targetKey == 0) {
        connectKey = 1;
        return true;
    }
    CString sql;
    sql.Format("SELECT dt_connect_key FROM %svx_dbc_target WHERE dt_target_key = %d%s", MetaSchema.GetString(),
               targetKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn key;
    statement.Bind(1, key);
    const FetchResult fetched = ReadFirstRow(statement, sql, "Attempt to find Connection Key has failed!\n",
                                             "Attempt to read Connection Key has failed!\n", FullMetaCheck);
    if (fetched != FetchResult::Row) {
        // No such target is not an error: the result is true and connectKey keeps the caller's
        // value, so set it before the call. Only a failed read gives false.
        return fetched == FetchResult::End;
    }
    if (key.IsNull()) {
        lastError.Format("Target %d has no connection.", targetKey);
        return false;
    }
    connectKey = key.Value();
    return true;
}

bool CVxlMetaCom::GetTargetConnectionInfo(int targetKey, CString& user, CString& password, CString& dataSource,
                                          int& dbType, int& architecture) {
    // The repository's own login is filled in first and is the answer for target 0 and below, with
    // database type 0. For a real target these values stay in place until the connection is read,
    // so use them only after a true result.
    user = MetaUser;
    password = MetaPassword;
    dataSource = MetaDsn;
    dbType = 0;
    architecture = MetaDsnArchitecture;
    if (targetKey <= 0) {
        return true;
    }
    CString sql;
    sql.Format("SELECT dt_connect_key FROM %svx_dbc_target WHERE dt_target_key = %d%s", MetaSchema.GetString(),
               targetKey, MetaTerminator.GetString());
    int connectKey = 0;
    int rows = 0;
    {
        // The inner block ends this statement's life before GetConnectionAccessValues runs, which
        // needs statements of its own.
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        IntColumn key;
        statement.Bind(1, key);
        const MetaCheck check{.ignoreNative100 = true};
        if (!ReadRows(statement, sql, "Attempt to find target connection info has failed!\n",
                      "Attempt to fetch target connection info has failed!\n",
                      [&] {
                          // Counting the rows tells a missing target from one that was read, as
                          // connectKey is 0 at the start and cannot show it.
                          ++rows;
                          connectKey = key.Value();
                      },
                      check)) {
            return false;
        }
    }
    if (rows == 0) {
        lastError = "The specified Target Connection could not be found.";
        return false;
    }
    return GetConnectionAccessValues(connectKey, user, password, dataSource, dbType, architecture);
}

bool CVxlMetaCom::GetConnectionAccessValues(int connectKey, CString& user, CString& password, CString& dataSource,
                                            int& dbType, int& architecture) {
    structVxlConnection connection;
    // Only a positive key selects by key in GetConnection; with 0 or less it would go on to the
    // name and then to the data warehouse connection.
    connection.connectKey = connectKey;
    if (!GetConnection(connection, false)) {
        // This replaces the more exact reason that GetConnection left in lastError.
        lastError = "Failed to retrieve Connection info.";
        return false;
    }
    // The connection itself must name a data source: the repository's own says
    // nothing about where the connection's database lives.
    if (connection.odbcSource.IsEmpty()) {
        lastError = "No ODBC connection defined for the target database";
        return false;
    }
    // The outputs are assigned only after both checks, so on failure they keep what the caller
    // had.
    dataSource = connection.odbcSource;
    // This is the pair ChooseConnectPair selected, the wallet login or the extract login, already
    // unscrambled where needed.
    user = connection.credentials.connectUser;
    password = connection.credentials.connectPassword;
    dbType = connection.dbType;
    architecture = static_cast<int>(connection.attributes.odbcDsnArch);
    return true;
}

bool CVxlMetaCom::GetObjectTargetKey(int objectKey, int& targetKey) {
    // -1 stands for no target. A missing object, a null key and a failed read all leave it there
    // and give false, while target key 0 is a valid answer.
    targetKey = -1;
    CString sql;
    sql.Format("SELECT oo_target_key FROM %svx_obj_object WHERE oo_obj_key = %d%s", MetaSchema.GetString(),
               objectKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn key;
    statement.Bind(1, key);
    const FetchResult fetched =
        ReadFirstRow(statement, sql, "Attempt to find Target Key has failed!\n",
                     "Attempt to read Target Key for Source Mapping has failed!\n", FullMetaCheck);
    if (fetched == FetchResult::Row && !key.IsNull()) {
        targetKey = key.Value();
    }
    return targetKey >= 0;
}

bool CVxlMetaCom::CountConnectionTargets(int connectKey, int& count) {
    CString sql;
    sql.Format("SELECT COUNT(dt_target_key) FROM %svx_dbc_target WHERE dt_connect_key = %d%s",
               MetaSchema.GetString(), connectKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn counted;
    statement.Bind(1, counted);
    const char* const message = "Unable to retrieve targets details";
    // COUNT returns a row even when nothing matches, so a missing row is a failure here. A
    // connection without targets gives true and a count of 0.
    if (ReadFirstRow(statement, sql, message, message, FullMetaCheck) != FetchResult::Row || counted.IsNull() ||
        counted.Value() < 0) {
        return false;
    }
    count = counted.Value();
    return true;
}

bool CVxlMetaCom::GetTabularObjectKeys(std::vector<int>& keys, int targetKey) {
    keys.clear();
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    const char* const schema = MetaSchema.GetString();
    CString sql;
    // The condition on dc_db_type_ind drops the rows the left joins leave without a connection, so
    // only objects whose target belongs to a tabular connection remain.
    sql.Format("SELECT oo_obj_key FROM %svx_obj_object LEFT JOIN %svx_dbc_target ON oo_target_key=dt_target_key"
               " LEFT JOIN %svx_dbc_connect ON dt_connect_key=dc_obj_key WHERE dc_db_type_ind=%d",
               schema, schema, schema, static_cast<int>(DbTabular));
    // Target 0 is a filter like any other; a negative key asks for the objects of all targets.
    if (targetKey >= 0) {
        sql.AppendFormat(" AND oo_target_key=%d", targetKey);
    }
    sql += MetaTerminator;
    IntColumn key;
    statement.Bind(1, key);
    // keys was cleared at the start, but a failure midway can leave the keys read so far in it.
    return ReadRows(statement, sql, "Attempt to find tabular tables has failed!\n",
                    "Attempt to read tabular tables has failed!\n", [&] { keys.push_back(key.Value()); });
}

// The name is used only when objectKey is below 1. The result 0 also stands for every failure, so
// a caller cannot tell it from a color of 0.
int CVxlMetaCom::GetObjectTargetColor(int objectKey, CString objectName) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return 0;
    }
    CString sql;
    sql.Format("SELECT dt_tgt_attributes FROM %svx_obj_object LEFT OUTER JOIN %svx_dbc_target ON dt_target_key = "
               "oo_target_key ",
               MetaSchema.GetString(), MetaSchema.GetString());
    if (objectKey >= 1) {
        sql.AppendFormat("WHERE oo_obj_key = %d ", objectKey);
    } else {
        // The name is compared as data, whatever quotes it holds.
        sql += "WHERE oo_name = ? ";
        statement.BindText(1, objectName);
    }
    sql += MetaTerminator;
    // Attributes cut at their width would give another color, or none.
    StoredTextColumn text(StoredText::TargetAttributes);
    text.BindTo(statement, 1);
    structVxlTargetAttributes attributes;
    CString what = "The target attribute text of object ";
    what += objectKey >= 1 ? CString(std::to_string(objectKey).c_str()) : objectName;
    CString refusal;
    if (!ReadRows(statement, sql, "Attempt to find object target has failed!\n",
                  "Attempt to read object target has failed!\n", [&] {
                      // A name can match several objects. Each row overwrites the text, so the
                      // last one decides, but after a refusal no further row is read into it and
                      // the first reason is kept.
                      if (refusal.IsEmpty()) {
                          refusal = text.Read(attributes.text, what);
                      }
                  })) {
        return 0;
    }
    statement.Release();
    if (ReportRefusal(*this, refusal)) {
        return 0;
    }
    // The color is not a column of its own; it is parsed out of the attribute text, which must be
    // complete by now.
    ParseTargetAttributes(attributes);
    return attributes.color;
}
