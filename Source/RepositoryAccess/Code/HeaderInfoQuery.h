// HeaderInfoQuery: the query and columns shared by the procedure and script information readers.
#pragma once

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "_COMMON/ColumnWidths.h"

// The header row of a procedure ("ph_", vx_pro_header) or script ("sh_",
// vx_scr_header) with its target, connection and user.
struct HeaderInfoNames {
    const char* prefix;
    const char* table;
    // The header's own texts, as its table declares them.
    const StoredTextField& name;
    const StoredTextField& lockInd;
    const StoredTextField& type;
    const StoredTextField& purpose;
    const StoredTextField& author;
    const StoredTextField& status;
    const StoredTextField& created;
    const StoredTextField& updated;
    const StoredTextField& compiled;
    const StoredTextField& documentation;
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
    explicit HeaderInfoColumns(const HeaderInfoNames& names)
        : name(names.name),
          lockInd(names.lockInd),
          type(names.type),
          purpose(names.purpose),
          author(names.author),
          status(names.status),
          created(names.created),
          updated(names.updated),
          compiled(names.compiled),
          documentation(names.documentation) {}

    IntColumn key;
    // A name cut at its width would be another procedure's or script's; a letter
    // stored longer is none the readers know; a time is read with its fraction.
    StoredTextColumn name;
    StoredTextColumn lockInd;
    StoredTextColumn type;
    IntColumn templateKey;
    IntColumn connectKey;
    IntColumn firstDbType;
    IntColumn secondDbType;
    IntColumn targetKey;
    StoredTextColumn database{StoredText::TargetDatabase};
    StoredTextColumn schema{StoredText::TargetSchema};
    StoredTextColumn targetAttributes{StoredText::TargetAttributes};
    StoredTextColumn purpose;
    StoredTextColumn author;
    StoredTextColumn status;
    StoredTextColumn created;
    StoredTextColumn updated;
    StoredTextColumn compiled;
    StoredTextColumn userName{StoredText::UserName};
    // 'Generated' or 'Modified', made by the query.
    TextColumn state{ColumnWidth::Name};
    StoredTextColumn documentation;

    // Binds the header's own columns 1 to 6 and the rest from firstDbTypeColumn on;
    // returns the number of the column after the documentation.
    int Bind(MetaStatement& statement, int firstDbTypeColumn);
    // The header's name, lock and type letters of owner ("procedure 7"); the
    // refusal of the first that its readers may not take, empty when all were read.
    CString ReadHeader(const CString& owner, CString& nameRead, CString& lockIndRead, CString& typeRead) const;
    // The target's database and schema, and its attributes unless attributes is
    // null, of owner; the refusal of the first that its readers may not take,
    // empty when all were read.
    CString ReadTarget(const CString& owner, CString& database, CString& schema, CString* attributes) const;
    // The descriptive texts, from the purpose to the documentation, of owner into
    // a procedure or script record; the refusal of the first that its readers may
    // not take, empty when all were read.
    template <typename Info>
    CString ReadDescription(const CString& owner, Info& info) const {
        info.state = state.Value();
        return ReadStoredTexts({{purpose, info.purpose, "The purpose of " + owner},
                                {author, info.author, "The author of " + owner},
                                {status, info.status, "The status of " + owner},
                                {created, info.created, "The creation time of " + owner},
                                {updated, info.updated, "The update time of " + owner},
                                {compiled, info.compiled, "The compile time of " + owner},
                                {userName, info.userName, "The user name of " + owner},
                                {documentation, info.documentation, "The documentation of " + owner}});
    }
    // A database type column's value; NULL or 0 stands for the repository's type.
    static int DbTypeOf(const IntColumn& column);
};
