// The query and columns shared by the procedure and script information readers.
#include "HeaderInfoQuery.h"

#include "_COMMON/MetaGlobals.h"

// Builds the SQL pieces and column bindings that the procedure and script readers share, with the
// header's prefix and table name as the only differences in the text. A reader joins the
// description columns, joins and WHERE clause into its statement, calls Bind with the position of
// its first database type column, and after each fetch calls the Read methods to copy texts out or
// get a refusal. The SELECT list and Bind must stay in the same order, since columns are matched
// by number alone.
CString HeaderInfoDescriptionColumns(const HeaderInfoNames& names) {
    const CString p = names.prefix;
    // User key 0 gives no name, while a key without a matching user row gives 'Unknown User'. A
    // missing creation time makes the comparison unknown, so the state falls through to
    // 'Generated'.
    return p + "purpose, " + p + "author, " + p + "status," + p + "created, " + p + "updated, " + p +
           "compiled, " + "CASE WHEN " + p + "user_key = 0 THEN NULL " +
           "         WHEN ua_name IS NULL THEN 'Unknown User'" + "         ELSE ua_name END," + "CASE " +
           "WHEN " + p + "updated is NULL THEN 'Generated' " + "WHEN " + p + "created<=" + p +
           "updated THEN 'Modified' " + "ELSE 'Generated' " + "END, " + p + "doc_3";
}

CString HeaderInfoJoins(const HeaderInfoNames& names) {
    const CString p = names.prefix;
    // The object row is required: a header without one yields no row at all. Target, connection
    // and user are optional and come back as NULL.
    return "FROM " + MetaSchema + names.table + " " + "JOIN " + MetaSchema + "vx_obj_object ON " + p +
           "obj_key = oo_obj_key " + "LEFT JOIN " + MetaSchema + "vx_dbc_target ON dt_target_key = oo_target_key " +
           "LEFT JOIN " + MetaSchema + "vx_dbc_connect ON dc_obj_key = dt_connect_key " + "LEFT OUTER JOIN " +
           MetaSchema + "vx_user_adm  ON " + p + "user_key = ua_user_key ";
}

CString HeaderInfoWhere(const HeaderInfoNames& names, int key, const CString& name, MetaStatement& statement) {
    CString where;
    if (key > 0) {
        where.Format("WHERE %sobj_key = %d ", names.prefix, key);
    } else {
        where.Format("WHERE %sname = ? ", names.prefix);
        // Parameter 1 assumes that the caller's statement has no other marker ahead of this
        // clause.
        statement.BindText(1, name);
    }
    return where;
}

int HeaderInfoColumns::Bind(MetaStatement& statement, int firstDbTypeColumn) {
    statement.Bind(1, key);
    name.BindTo(statement, 2);
    lockInd.BindTo(statement, 3);
    type.BindTo(statement, 4);
    statement.Bind(5, templateKey);
    statement.Bind(6, connectKey);
    int column = firstDbTypeColumn;
    statement.Bind(column++, firstDbType);
    statement.Bind(column++, secondDbType);
    statement.Bind(column++, targetKey);
    // These ten take consecutive columns in SELECT order, user name last, just before the state.
    for (StoredTextColumn* text :
         {&database, &schema, &targetAttributes, &purpose, &author, &status, &created, &updated, &compiled, &userName}) {
        text->BindTo(statement, column++);
    }
    statement.Bind(column++, state);
    documentation.BindTo(statement, column++);
    return column;
}

CString HeaderInfoColumns::ReadHeader(const CString& owner, CString& nameRead, CString& lockIndRead,
                                      CString& typeRead) const {
    return ReadStoredTexts({{name, nameRead, "The name of " + owner},
                            {lockInd, lockIndRead, "The lock indicator of " + owner},
                            {type, typeRead, "The type of " + owner}});
}

CString HeaderInfoColumns::ReadTarget(const CString& owner, CString& databaseRead, CString& schemaRead,
                                      CString* attributesRead) const {
    CString refusal = database.Read(databaseRead, "Target database of " + owner);
    if (refusal.IsEmpty()) {
        refusal = schema.Read(schemaRead, "Target schema of " + owner);
    }
    // A null pointer skips the attributes, though their column stays bound to keep the numbering.
    if (refusal.IsEmpty() && attributesRead != nullptr) {
        refusal = targetAttributes.Read(*attributesRead, "Target attributes of " + owner);
    }
    return refusal;
}

int HeaderInfoColumns::DbTypeOf(const IntColumn& column) {
    return column.Value() == 0 ? MetaDatabaseType : column.Value();
}
