// HeaderInfoQuery: the query and columns shared by the procedure and script information readers.
#pragma once

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"
#include "StoredTextColumn.h"
#include "_COMMON/ColumnWidths.h"

// The header row of a procedure ("ph_", vx_pro_header) or script ("sh_",
// vx_scr_header) with its target, connection and user.
struct HeaderInfoNames {
    const char* prefix;
    const char* table;
};

// The SELECT list from the purpose to the state and documentation, for the prefix.
CString HeaderInfoDescriptionColumns(const HeaderInfoNames& names);
// FROM the header through the user table, each table after MetaSchema.
CString HeaderInfoJoins(const HeaderInfoNames& names);
// "WHERE <prefix>obj_key = <key> " when the key is above 0, else a match of the
// name bound as a parameter to the statement.
CString HeaderInfoWhere(const HeaderInfoNames& names, int key, const CString& name, MetaStatement& statement);

// The columns both readers fetch. The header's own columns come first (key, name,
// lock, type, template key, connection key); the rest follow from one column number
// on, as the procedure reader puts its connection key between them.
struct HeaderInfoColumns {
    IntColumn key;
    TextColumn name{ColumnWidth::Name + 1};
    TextColumn lockInd{ColumnWidth::Indicator + 1};
    TextColumn type{ColumnWidth::Indicator + 1};
    IntColumn templateKey;
    IntColumn connectKey;
    IntColumn firstDbType;
    IntColumn secondDbType;
    IntColumn targetKey;
    StoredTextColumn database{StoredText::TargetDatabase};
    StoredTextColumn schema{StoredText::TargetSchema};
    StoredTextColumn targetAttributes{StoredText::TargetAttributes};
    TextColumn purpose{ColumnWidth::Purpose + 1};
    TextColumn author{ColumnWidth::Name + 1};
    TextColumn status{ColumnWidth::Status + 1};
    TextColumn created{ColumnWidth::TimestampText + 1};
    TextColumn updated{ColumnWidth::TimestampText + 1};
    TextColumn compiled{ColumnWidth::TimestampText + 1};
    TextColumn userName{ColumnWidth::Name + 1};
    TextColumn state{ColumnWidth::Name};
    TextColumn documentation{ColumnWidth::LongText + 1};

    // Binds the header's own columns 1 to 6 and the rest from firstDbTypeColumn on;
    // returns the number of the column after the documentation.
    int Bind(MetaStatement& statement, int firstDbTypeColumn);
    // The target's database and schema, and its attributes unless attributes is
    // null, of owner ("procedure 7"); the refusal of the first that its readers may
    // not take, empty when all were read.
    CString ReadTarget(const CString& owner, CString& database, CString& schema, CString* attributes) const;
    // The descriptive texts, from the purpose to the documentation, into a procedure
    // or script record.
    template <typename Info>
    void CopyDescriptionTo(Info& info) const {
        info.purpose = purpose.Value();
        info.author = author.Value();
        info.status = status.Value();
        info.created = created.Value();
        info.updated = updated.Value();
        info.compiled = compiled.Value();
        info.userName = userName.Value();
        info.state = state.Value();
        info.documentation = documentation.Value();
    }
    // A database type column's value; NULL or 0 stands for the repository's type.
    static int DbTypeOf(const IntColumn& column);
};
