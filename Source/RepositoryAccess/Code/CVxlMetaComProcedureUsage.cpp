// The objects that use a procedure, their declared parameters, and clearing procedure keys.
#include <vector>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/VxlProcedureUsage.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/SqlColumnTemplate.h"
#include "_COMMON/SqlPlaceholders.h"
#include "_COMMON/VxlProcedureInfo.h"

namespace {

using Orlevant::ObjectType;

constexpr int kParameterNamesRequest = 2;
constexpr int kParameterValueLimit = 4000;

// A key column of a type's table: its name, or "0" when the table has none.
CString KeyColumn(int type, const char* column) {
    // The placeholders are resolved for the object type first, and the resulting column template
    // is then mapped for the repository's database type. Callers must compare the result with "0"
    // before using it as a column in a condition or a SET.
    CString text = ReplaceMetaTablePlaceholders(column, type, "TABLE");
    return MapColumnTemplate(text, MetaDatabaseType, "TABLE");
}

// Selects the types whose tables are searched for users of a procedure when
// GetProcedureParameterValues is given no object. The usage query and the key clearing have
// filters of their own, so a new object type has to be considered for all three.
bool IsParameterDeclaringType(int type) {
    return IsTableObjectTypeExceptJoinIndex(type) || IsObjectType(type, ObjectType::Export);
}

// A type outside this list keeps its procedure keys when UpdateProcedureKeys runs.
bool IsKeyClearingType(int type) {
    using enum ObjectType;
    switch (static_cast<ObjectType>(type)) {
        case FactTable: case Dimension: case StageTable: case LoadTable: case Aggregate: case Export: case View:
        case JoinIndex: case Retro: case DataStore: case Edw3Nf: case Hub: case Satellite: case Link: case Custom1:
        case Custom2:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Builds one query: a SELECT per table-based type and one for source mappings, joined by UNION,
// inside an outer SELECT that turns the four keys into flags. Found objects are appended to rows,
// which is not cleared first, and rows added before a failed fetch or a refused name stay there
// when false is returned.
bool CVxlMetaCom::GetProcedureUsage(long procedureKey, std::vector<structVxlProcedureUsage>& rows) {
    const int key = static_cast<int>(procedureKey);
    CString sql;
    // For procedure 42, an object with build key 42 and update key 7 comes back with the flags 1,
    // 0, 0, 0 if its other keys are 0.
    sql.Format("SELECT DISTINCT oo_type_key, oo_obj_key, oo_name , CASE WHEN BuildKey = %d THEN 1 ELSE 0 END "
               ", CASE WHEN UpdateKey = %d THEN 1 ELSE 0 END , CASE WHEN ProcedureKey = %d THEN 1 ELSE 0 END "
               ", CASE WHEN GetKey = %d THEN 1 ELSE 0 END FROM ( ",
               key, key, key, key);
    bool first = true;
    for (int type = FirstNamedObjectType; type <= LastNamedObjectType; ++type) {
        if (!IsTableBasedObjectType(type)) {
            continue;
        }
        const CString columns[] = {KeyColumn(type, "vx_ZA_build_key"), KeyColumn(type, "vx_ZA_update_key"),
                                   KeyColumn(type, "vx_ZA_procedure_key"), KeyColumn(type, "vx_ZA_get_key")};
        // A key the type lacks is selected as the literal 0 under the same alias, so every branch
        // of the UNION has the same seven columns and that key's flag comes out 0.
        sql.AppendFormat("%sSELECT oo_type_key, oo_obj_key, oo_name, %s BuildKey,%s UpdateKey,%s ProcedureKey,%s "
                         "GetKey FROM %svx_obj_object ",
                         first ? "" : "UNION ", columns[0].GetString(), columns[1].GetString(),
                         columns[2].GetString(), columns[3].GetString(), MetaSchema.GetString());
        sql += ReplaceMetaTablePlaceholders("JOIN vx_ZAAA_tab  ", type, "TABLE");
        sql.AppendFormat("ON oo_type_key = %d", type);
        sql += ReplaceMetaTablePlaceholders(" AND oo_obj_key = vx_ZA_obj_key ", type, "TABLE");
        // Missing keys are left out of the condition. With build and update columns alone,
        // procedure 42 gives "WHERE build = 42 OR update = 42", using the real column names. The
        // type and object key tests stand in the ON clause, so the ORs cannot loosen them.
        bool firstCondition = true;
        for (const CString& column : columns) {
            if (column != "0") {
                sql.AppendFormat("%s%s = %d ", firstCondition ? "WHERE " : "OR ", column.GetString(), key);
                firstCondition = false;
            }
        }
        first = false;
    }
    // Source mappings supply a build and an update key here, with 0 filling the other two places.
    // This part also closes the parenthesis opened by the outer SELECT.
    sql.AppendFormat("UNION SELECT %d oo_type_key, smt_source_mapping_key oo_obj_key, smt_table_name oo_name, "
                     "smt_build_key BuildKey, smt_update_key UpdateKey, 0 ProcedureKey, 0 GetKey FROM "
                     "%svx_source_mapping_tab WHERE smt_build_key = %d OR smt_update_key = %d) objList%s",
                     static_cast<int>(ObjectType::SourceMapping), MetaSchema.GetString(), key, key,
                     MetaTerminator.GetString());

    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn type, objKey, build, update, procedure, get;
    // A name cut at its width would run the procedure for another object; a source
    // mapping's table name comes in the same column, declared as wide.
    StoredTextColumn name(StoredText::ObjectName);
    // The positions follow the outer SELECT's column order: type, key, name, then the build,
    // update, procedure and get flags. A column added there shifts the numbers here.
    statement.Bind(1, type);
    statement.Bind(2, objKey);
    name.BindTo(statement, 3);
    statement.Bind(4, build);
    statement.Bind(5, update);
    statement.Bind(6, procedure);
    statement.Bind(7, get);
    if (!statement.Execute(sql, "Meta Query failure identifying procedure usage.\n",
                           MetaCheck{.appendDriverText = true, .ignoreNative100 = true})) {
        return false;
    }
    for (;;) {
        switch (statement.Fetch("Meta fetch failure identifying procedure usage\n")) {
            case FetchResult::End: return true;
            case FetchResult::Failed: return false;
            // This break leaves the switch, not the loop, so the fetched row is handled below.
            case FetchResult::Row: break;
        }
        structVxlProcedureUsage usage;
        usage.objType = type.Value();
        usage.objKey = objKey.Value();
        CString what;
        what.Format("The name of object %d", usage.objKey);
        if (ReportRefusal(*this, name.Read(usage.name, what))) {
            return false;
        }
        usage.name.Trim();
        usage.usedAsBuildKey = build.Value() > 0;
        usage.usedAsUpdateKey = update.Value() > 0;
        usage.usedAsProcedureKey = procedure.Value() > 0;
        usage.usedAsGetKey = get.Value() > 0;
        rows.push_back(usage);
    }
}

// With an object key, the names come from that object; with key 0, they are gathered from the
// objects that use the procedure as build or update key. Names not yet in info.parameters are
// added with their substituted values, and entries already there keep theirs.
bool CVxlMetaCom::GetProcedureParameterValues(structVxlProcedureInfo& info, structVxlObject object) {
    CString declared;
    if (object.objKey != 0) {
        int found = 0;
        if (IsObjectType(object.objType, ObjectType::SourceMapping)) {
            GetSourceMappingAttribute(object.objKey, kParameterNamesRequest, declared);
        } else {
            GetTableAttribute(object.objKey, kParameterNamesRequest, declared, found);
        }
    } else {
        const int key = info.procKey;
        CString sql = "SELECT DISTINCT obj_key, is_source_mapping FROM (";
        bool first = true;
        for (int type = FirstNamedObjectType; type <= LastNamedObjectType; ++type) {
            if (!IsParameterDeclaringType(type)) {
                continue;
            }
            for (const char* keyColumn : {"vx_ZA_build_key", "vx_ZA_update_key"}) {
                const CString column = KeyColumn(type, keyColumn);
                if (column == "0") {
                    continue;
                }
                // The table and object key placeholders stay in the text while it is formatted and
                // are resolved afterwards for the type; the key column is already resolved.
                CString part;
                part.Format("%sSELECT vx_ZA_obj_key obj_key, 0 is_source_mapping FROM vx_ZAAA_tab WHERE %s = %d ",
                            first ? "" : "UNION ", column.GetString(), key);
                sql += ReplaceMetaTablePlaceholders(part, type, "TABLE");
                first = false;
            }
        }
        // The second column tells which kind of object a key belongs to, because source mappings
        // and tables are asked for their names through different methods.
        sql.AppendFormat("UNION SELECT smt_source_mapping_key obj_key, 1 is_source_mapping FROM "
                         "%svx_source_mapping_tab WHERE smt_build_key = %d OR smt_update_key = %d) objlist%s",
                         MetaSchema.GetString(), key, key, MetaTerminator.GetString());
        MetaStatement statement(*this);
        if (!statement.Acquired()) {
            return false;
        }
        IntColumn userKey, isSourceMapping;
        statement.Bind(1, userKey);
        statement.Bind(2, isSourceMapping);
        // The lists are joined without a separator, relying on the comma that ends each one:
        // "A,B," and "C," become "A,B,C,".
        const auto appendUserParameters = [&] {
            CString names;
            int found = 0;
            if (isSourceMapping.Value() != 0) {
                GetSourceMappingAttribute(userKey.Value(), kParameterNamesRequest, names);
                declared += names;
            } else if (GetTableAttribute(userKey.Value(), kParameterNamesRequest, names, found) && found != 0) {
                declared += names;
            }
        };
        if (!ReadRows(statement, sql, "Attempt to find Procedure info has failed!\n",
                      "Attempt to read Procedure info has failed!\n", appendUserParameters)) {
            return false;
        }
    }

    // Every declared name ends with ","; text after the last comma is no name.
    for (int comma; (comma = declared.Find(',')) >= 0;) {
        const CString name = declared.Left(comma);
        declared = declared.Mid(comma + 1);
        // Two commas in a row yield an empty name, which would otherwise become the token "$P$".
        if (name.IsEmpty()) {
            continue;
        }
        // Names are compared without regard to case and the first spelling wins: "Load,Day,LOAD,"
        // adds Load and Day.
        bool known = false;
        for (const auto& parameter : info.parameters) {
            known = known || parameter.first.CompareNoCase(name) == 0;
        }
        if (known) {
            continue;
        }
        CString value;
        // A name such as DAY becomes the token "$PDAY$", which the substitution then replaces in
        // place.
        value.Format("$P%s$", name.GetString());
        // Past the limit the token stays as the value and lastError tells why.
        SubstituteParametersWithLimit(value, kParameterValueLimit);
        info.parameters.emplace_back(name, value);
    }
    return true;
}

// Sets the references to the procedure to 0, one UPDATE per key column and type. Each runs on a
// statement of its own, and updates that succeeded are not undone here when another fails.
bool CVxlMetaCom::UpdateProcedureKeys(long procedureKey) {
    const int key = static_cast<int>(procedureKey);
    // The procedure's references are independent: one failure must not keep the
    // others from being cleared, but it must not be reported as success either.
    bool allCleared = true;
    const MetaCheck check{.releaseOnError = false, .ignoreNative100 = true};
    const auto run = [&](const CString& sql) {
        MetaStatement statement(*this);
        // The earlier result is tested last on purpose: placed first, a false allCleared would
        // short-circuit the expression and skip the remaining updates.
        allCleared = statement.Acquired() && statement.Execute(sql, "Attempt to Update procedure keys has failed!\n",
                                                               check) &&
                     allCleared;
    };
    for (int type = FirstNamedObjectType; type <= LastNamedObjectType; ++type) {
        if (!IsKeyClearingType(type)) {
            continue;
        }
        // The columns are cleared separately because a row may name this procedure in one and
        // another procedure in the next; a shared UPDATE would wipe both.
        for (const char* keyColumn : {"vx_ZA_procedure_key", "vx_ZA_get_key", "vx_ZA_update_key", "vx_ZA_build_key"}) {
            const CString column = KeyColumn(type, keyColumn);
            if (column == "0") {
                continue;
            }
            CString sql;
            sql.Format("UPDATE vx_ZAAA_tab SET %s = 0 WHERE %s = %d %s", column.GetString(), column.GetString(), key,
                       MetaTerminator.GetString());
            run(ReplaceMetaTablePlaceholders(sql, type, "TABLE"));
        }
    }
    // Rows of type 'E' in the table attributes hold a procedure key in ta_val_1, outside the
    // per-type tables, so they need this extra UPDATE.
    CString sql;
    sql.Format("UPDATE %svx_table_attributes SET ta_val_1 = 0 WHERE ta_obj_key > 0 AND ta_type = 'E' AND ta_val_1 = %d%s",
               MetaSchema.GetString(), key, MetaTerminator.GetString());
    run(sql);
    return allCleared;
}
