// Translation of the SQL dialect macros of repository SQL for one database type.
#include "_COMMON/SqlDialectMacros.h"

#include <cstring>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

const char* const kNullMacroStart = "%VXNULL(";
const char* const kNullMacroEnd = ")%";

int ResolvedDatabaseType(int dbType) { return dbType == RepositoryDatabaseType ? MetaDatabaseType : dbType; }

const char* NowFor(int dbType) {
    switch (dbType) {
    case DbSqlServer:
        return "getdate()";
    case DbDb2:
        return "current timestamp";
    case DbOracle:
        return "sysdate";
    default:
        return "current_timestamp";
    }
}

const char* SubstringFor(int dbType) { return dbType == DbSqlServer ? "substring" : "substr"; }

const char* CoalesceFor(int dbType) { return dbType == DbOracle ? "nvl" : "coalesce"; }

const char* LengthFor(int dbType) {
    switch (dbType) {
    case DbSqlServer:
        return "len";
    case DbTeradata:
        return "character_length";
    default:
        return "length";
    }
}

// The data type of the first null macro; empty when there is none or it is not closed.
CString FirstNullMacroType(const CString& sql) {
    const int start = sql.Find(kNullMacroStart);
    if (start < 0) {
        return CString();
    }
    const int typeStart = start + static_cast<int>(std::strlen(kNullMacroStart));
    const int typeEnd = sql.Find(kNullMacroEnd, typeStart);
    return typeEnd < 0 ? CString() : sql.Mid(typeStart, typeEnd - typeStart);
}

}  // namespace

CString TranslateSqlDialectMacros(CString sql, int dbType) {
    const int type = ResolvedDatabaseType(dbType);
    // One pass handles one distinct null type, so repeat until a pass changes nothing.
    CString before;
    do {
        before = sql;
        const CString nullType = FirstNullMacroType(sql);
        sql.Replace("%VXNOW%", NowFor(type));
        sql.Replace("%VXSUBSTRING%", SubstringFor(type));
        sql.Replace("%VXCOALESCE%", CoalesceFor(type));
        sql.Replace("%VXLENGTH%", LengthFor(type));
        if (!nullType.IsEmpty()) {
            // Only DB2 needs the null typed.
            const CString typedNull = type == DbDb2 ? "cast(null as " + nullType + ")" : CString("NULL");
            sql.Replace(kNullMacroStart + nullType + kNullMacroEnd, typedNull);
        }
    } while (sql.CompareNoCase(before) != 0);
    return sql;
}

CString CastToVarchar(const CString& expression, int dbType, int width) {
    CString cast;
    switch (ResolvedDatabaseType(dbType)) {
    case DbSqlServer:
        cast.Format("CONVERT(VARCHAR(%d), %s)", width, expression.GetString());
        return cast;
    case DbDb2:
    case DbTeradata:
        cast.Format("CAST(%s AS VARCHAR(%d))", expression.GetString(), width);
        return cast;
    default:
        return expression;
    }
}
