// Reading and rewriting one target row of a connection.
#include <sqlext.h>

#include "MetaChecks.h"
#include "TargetRowColumns.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/SqlDialectMacros.h"
#include "_COMMON/VxlConnection.h"

namespace {

// The row of target.targetKey into target; false with lastError set when there is
// none or a read failed.
bool ReadTargetRow(CVxlMetaCom& meta, structVxlTarget& target) {
    CString sql;
    // A row whose connection key is NULL reads as connection 0, the same value GetTarget uses for
    // no connection.
    sql.Format("SELECT dt_name, %%VXCOALESCE%%(dt_connect_key,0) , dt_database,dt_schema,dt_work_url, "
               "dt_work_dir, dt_tgt_attributes FROM %svx_dbc_target WHERE dt_target_key = %d %s",
               MetaSchema.GetString(), target.targetKey, MetaTerminator.GetString());
    sql = TranslateSqlDialectMacros(sql, RepositoryDatabaseType);
    MetaStatement statement(meta);
    if (!statement.Acquired()) {
        return false;
    }
    TargetRowColumns row;
    row.BindTo(statement);
    // The callback only records what it saw; the verdicts come after the read has ended. An empty
    // result leaves refusal empty and rows at 0, which keeps a missing row apart from an unusable
    // one.
    int rows = 0;
    CString refusal;
    if (!ReadRows(statement, sql, "Attempt to find object target info has failed!\n",
                  "Attempt to read target info has failed!\n", [&] {
                      ++rows;
                      refusal = row.ReadInto(target, target.targetKey);
                  })) {
        return false;
    }
    if (ReportRefusal(meta, refusal)) {
        return false;
    }
    // Reading no rows counts as a successful read, so the missing target has to be detected and
    // reported here.
    if (rows == 0) {
        meta.lastError = "The specified target could not be found.";
        return false;
    }
    return true;
}

// An attribute value holding ";" or a key would end its entry early or be read as
// another entry, so the stored text would read back as different settings.
bool RefuseAttributeValue(CVxlMetaCom& meta, const CString& value) {
    // The first marker found is the one reported: "a;TGTCOLOR=1" is refused for its ";", before
    // the key is looked for.
    for (const char* marker : {";", "TGTOWNER=", "TGTTEMPDB=", "TGTENCAP=", "TGTCOLOR="}) {
        if (value.Find(marker) >= 0) {
            meta.lastError.Format("The target attribute value '%s' cannot be stored: it holds \"%s\".",
                                  value.GetString(), marker);
            meta.TraceMessage(meta.lastError);
            return true;
        }
    }
    return false;
}

}  // namespace

// Only target.targetKey is input; the other fields cleared here are filled again from the row and
// the connection. A key of 0 or less skips the row and goes on with connection 0. A failure can
// leave target cleared or partly filled, so its contents count only when the result is true.
bool CVxlMetaCom::GetTarget(structVxlTarget& target) {
    for (CString* text : {&target.name, &target.database, &target.schema, &target.workUrl, &target.workDir,
                          &target.attributes.text}) {
        text->Empty();
    }
    // The row supplies a connection key but no name, so a name left from earlier use would go into
    // the connection lookup beside the new key.
    target.connection.connectKey = 0;
    target.connection.name.Empty();
    if (target.targetKey > 0 && !ReadTargetRow(*this, target)) {
        return false;
    }
    // Has to follow the row read, which supplies the attribute text, and precede the temporary
    // database default below, which tests a parsed value.
    ParseTargetAttributes(target.attributes);
    // Key 0 and no name: the data warehouse's own connection.
    if (!GetConnection(target.connection, false)) {
        return false;
    }
    // Without a temporary database of its own, a target uses its main one: database "SALES" and no
    // entry give "SALES" for both.
    if (target.attributes.tempDatabase.IsEmpty()) {
        target.attributes.tempDatabase = target.database;
    }
    return true;
}

// Reads the bare row: unlike GetTarget, it neither looks up the connection nor parses the
// attribute text, and a failure leaves the caller's target as it was.
bool CVxlMetaCom::SelectTarget(int targetKey, structVxlTarget& target) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT dt_name, dt_connect_key, dt_database, dt_schema, dt_work_url, dt_work_dir, "
               "dt_tgt_attributes FROM %svx_dbc_target WHERE dt_target_key = %d%s",
               MetaSchema.GetString(), targetKey, MetaTerminator.GetString());
    TargetRowColumns row;
    row.BindTo(statement);
    // A text holding a NUL would name another database, schema or folder: the
    // fetch refuses it. No row is a failure of its own, with its own text.
    if (!ReadRequiredRow(statement, sql, "Unable to select the target", "Unable to select the target",
                         "No such target exists", FullMetaCheck)) {
        return false;
    }
    // Starting from a fresh structure keeps old values of the caller's target out of the result.
    // The key is set by hand because ReadInto uses its key argument for messages alone.
    structVxlTarget read;
    read.targetKey = targetKey;
    if (ReportRefusal(*this, row.ReadInto(read, targetKey))) {
        return false;
    }
    target = read;
    return true;
}

bool CVxlMetaCom::UpdateTarget(const structVxlTarget& target) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    // The attribute text is rebuilt from the separate attribute fields, so the work is done on a
    // copy and the caller's target stays unchanged.
    structVxlTarget written = target;
    FormatTargetAttributes(written.attributes);
    const structVxlTargetAttributes& attributes = written.attributes;
    // The separate values are checked, not the combined text, since that text holds these markers
    // by design.
    for (const CString* value : {&attributes.owner, &attributes.tempDatabase, &attributes.encapsulation}) {
        if (RefuseAttributeValue(*this, *value)) {
            return false;
        }
    }
    // Comes after the formatting, so the check sees the attribute text that will really be stored.
    if (ReportRefusal(*this, UnwritableTargetRefusal(written))) {
        return false;
    }
    CString sql;
    sql.Format("UPDATE %svx_dbc_target SET dt_name = ?, dt_connect_key = %d, dt_database = ?, dt_schema = ?, "
               "dt_work_url = ?, dt_work_dir = ?, dt_tgt_attributes = ? WHERE dt_target_key = %d%s",
               MetaSchema.GetString(), written.connection.connectKey, written.targetKey,
               MetaTerminator.GetString());
    // Raised before each use, so name binds to 1 and attributes to 6, in the order of the question
    // marks; the two keys are formatted into the statement instead.
    int parameter = 0;
    for (const CString* text : {&written.name, &written.database, &written.schema, &written.workUrl,
                                &written.workDir, &written.attributes.text}) {
        statement.BindText(++parameter, *text);
    }
    // An update that matches no row is no database error, so the missing target gets its own
    // message here.
    return statement.ExecuteChangingARow(sql, "Unable to update an existing target",
                                         "The specified target could not be found.", FullMetaCheck);
}
