// TargetRowColumns: the bound columns of one vx_dbc_target row.
#pragma once

#include "RepositoryAccess/BoundTextColumns.h"
#include "RepositoryAccess/MetaStatement.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/VxlConnection.h"

// A target row's name, connection key, texts and attribute text, bound from column 1.
struct TargetRowColumns {
    TextColumn name{ColumnWidth::Name + 1};
    IntColumn connectKey;
    TextColumn database{ColumnWidth::DatabaseName + 1};
    TextColumn schema{ColumnWidth::DatabaseName + 1};
    TextColumn workUrl{ColumnWidth::TargetLocation + 1};
    TextColumn workDir{ColumnWidth::TargetLocation + 1};
    TextColumn attributes{ColumnWidth::LongText + 1};

    // In the select order "dt_name, dt_connect_key, dt_database, dt_schema,
    // dt_work_url, dt_work_dir, dt_tgt_attributes".
    void BindTo(MetaStatement& statement) {
        statement.Bind(1, name);
        statement.Bind(2, connectKey);
        statement.Bind(3, database);
        statement.Bind(4, schema);
        statement.Bind(5, workUrl);
        statement.Bind(6, workDir);
        statement.Bind(7, attributes);
    }
    // Why the row cannot be used as read (a value longer than its column, whose cut
    // form would name another database or folder); empty when it can.
    CString Refusal(int targetKey) const {
        CString owner;
        owner.Format("target %d", targetKey);
        return UnusableTextRefusal({{name, "Name"},
                                    {database, "Database"},
                                    {schema, "Schema"},
                                    {workUrl, "Work URL"},
                                    {workDir, "Work directory"},
                                    {attributes, "Attributes"}},
                                   owner);
    }
    void CopyInto(structVxlTarget& target) const {
        target.name = name.Value();
        target.connection.connectKey = connectKey.Value();
        target.database = database.Value();
        target.schema = schema.Value();
        target.workUrl = workUrl.Value();
        target.workDir = workDir.Value();
        target.attributes.text = attributes.Value();
    }
};

// Why the texts of target cannot be stored as they stand; empty when they can.
inline CString UnwritableTargetRefusal(const structVxlTarget& target) {
    return UnwritableTextRefusal({{target.name, "Target name", ColumnWidth::Name},
                                  {target.database, "Target database", ColumnWidth::DatabaseName},
                                  {target.schema, "Target schema", ColumnWidth::DatabaseName},
                                  {target.workUrl, "Target work URL", ColumnWidth::TargetLocation},
                                  {target.workDir, "Target work directory", ColumnWidth::TargetLocation},
                                  {target.attributes.text, "Target attributes", ColumnWidth::LongText}});
}
