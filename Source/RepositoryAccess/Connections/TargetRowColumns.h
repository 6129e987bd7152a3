// TargetRowColumns: the bound columns of one vx_dbc_target row.
#pragma once

#include <tuple>

#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/VxlConnection.h"

// A target row's name, connection key, texts and attribute text, bound from column 1.
struct TargetRowColumns {
    StoredTextColumn name{StoredText::TargetName};
    IntColumn connectKey;
    StoredTextColumn database{StoredText::TargetDatabase};
    StoredTextColumn schema{StoredText::TargetSchema};
    StoredTextColumn workUrl{StoredText::TargetWorkUrl};
    StoredTextColumn workDir{StoredText::TargetWorkDirectory};
    StoredTextColumn attributes{StoredText::TargetAttributes};

    // In the select order "dt_name, dt_connect_key, dt_database, dt_schema,
    // dt_work_url, dt_work_dir, dt_tgt_attributes".
    void BindTo(MetaStatement& statement) {
        name.BindTo(statement, 1);
        statement.Bind(2, connectKey);
        database.BindTo(statement, 3);
        schema.BindTo(statement, 4);
        workUrl.BindTo(statement, 5);
        workDir.BindTo(statement, 6);
        attributes.BindTo(statement, 7);
    }
    // Copies the row into target, or, when a value cannot be used as read (longer
    // than its column, whose cut form would name another database or folder, or no
    // UTF-8), gives why and leaves target as it was.
    CString ReadInto(structVxlTarget& target, int targetKey) const {
        CString owner;
        owner.Format(" of target %d", targetKey);
        structVxlTarget read = target;
        for (const auto& [column, value, what] : {std::tuple{&name, &read.name, "Name"},
                                                  std::tuple{&database, &read.database, "Database"},
                                                  std::tuple{&schema, &read.schema, "Schema"},
                                                  std::tuple{&workUrl, &read.workUrl, "Work URL"},
                                                  std::tuple{&workDir, &read.workDir, "Work directory"},
                                                  std::tuple{&attributes, &read.attributes.text, "Attributes"}}) {
            const CString refusal = column->Read(*value, what + owner);
            if (!refusal.IsEmpty()) {
                return refusal;
            }
        }
        read.connection.connectKey = connectKey.Value();
        target = read;
        return CString();
    }
};

// Why the texts of target cannot be stored as they stand; empty when they can.
inline CString UnwritableTargetRefusal(const structVxlTarget& target) {
    for (const auto& [field, text, what] :
         {std::tuple{&StoredText::TargetName, &target.name, "Target name"},
          std::tuple{&StoredText::TargetDatabase, &target.database, "Target database"},
          std::tuple{&StoredText::TargetSchema, &target.schema, "Target schema"},
          std::tuple{&StoredText::TargetWorkUrl, &target.workUrl, "Target work URL"},
          std::tuple{&StoredText::TargetWorkDirectory, &target.workDir, "Target work directory"},
          std::tuple{&StoredText::TargetAttributes, &target.attributes.text, "Target attributes"}}) {
        const CString refusal = StoredTextRefusal(*field, *text, what);
        if (!refusal.IsEmpty()) {
            return refusal;
        }
    }
    return CString();
}
