// Name lengths and reserved words of each database type, from each type's own documentation or server.
#include "_COMMON/IdentifierRules.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "CommonBaseLib/Utf8Conversion.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

// Each table sorted, in lower case.
// PostgreSQL 16's pg_get_keywords(), categories R (reserved) and T (type or function name).
constexpr std::string_view kPostgresWords[] = {
    "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization", "binary",
    "both", "case", "cast", "check", "collate", "collation", "column", "concurrently", "constraint", "create",
    "cross", "current_catalog", "current_date", "current_role", "current_schema", "current_time",
    "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
    "except", "false", "fetch", "for", "foreign", "freeze", "from", "full", "grant", "group", "having",
    "ilike", "in", "initially", "inner", "intersect", "into", "is", "isnull", "join", "lateral", "leading",
    "left", "like", "limit", "localtime", "localtimestamp", "natural", "not", "notnull", "null", "offset",
    "on", "only", "or", "order", "outer", "overlaps", "placing", "primary", "references", "returning",
    "right", "select", "session_user", "similar", "some", "symmetric", "system_user", "table", "tablesample", "then", "to",
    "trailing", "true", "union", "unique", "user", "using", "variadic", "verbose", "when", "where", "window",
    "with",
};

// Transact-SQL's reserved keywords, as its reference lists them (PDW shares them).
constexpr std::string_view kSqlServerWords[] = {
    "add", "all", "alter", "and", "any", "as", "asc", "authorization", "backup", "begin", "between", "break",
    "browse", "bulk", "by", "cascade", "case", "check", "checkpoint", "close", "clustered", "coalesce",
    "collate", "column", "commit", "compute", "constraint", "contains", "containstable", "continue",
    "convert", "create", "cross", "current", "current_date", "current_time", "current_timestamp",
    "current_user", "cursor", "database", "dbcc", "deallocate", "declare", "default", "delete", "deny",
    "desc", "disk", "distinct", "distributed", "double", "drop", "dump", "else", "end", "errlvl", "escape",
    "except", "exec", "execute", "exists", "exit", "external", "fetch", "file", "fillfactor", "for",
    "foreign", "freetext", "freetexttable", "from", "full", "function", "goto", "grant", "group", "having",
    "holdlock", "identity", "identity_insert", "identitycol", "if", "in", "index", "inner", "insert",
    "intersect", "into", "is", "join", "key", "kill", "left", "like", "lineno", "load", "merge", "national",
    "nocheck", "nonclustered", "not", "null", "nullif", "of", "off", "offsets", "on", "open",
    "opendatasource", "openquery", "openrowset", "openxml", "option", "or", "order", "outer", "over",
    "percent", "pivot", "plan", "precision", "primary", "print", "proc", "procedure", "public", "raiserror",
    "read", "readtext", "reconfigure", "references", "replication", "restore", "restrict", "return", "revert",
    "revoke", "right", "rollback", "rowcount", "rowguidcol", "rule", "save", "schema", "securityaudit",
    "select", "semantickeyphrasetable", "semanticsimilaritydetailstable", "semanticsimilaritytable",
    "session_user", "set", "setuser", "shutdown", "some", "statistics", "system_user", "table", "tablesample",
    "textsize", "then", "to", "top", "tran", "transaction", "trigger", "truncate", "try_convert", "tsequal",
    "union", "unique", "unpivot", "update", "updatetext", "use", "user", "values", "varying", "view",
    "waitfor", "when", "where", "while", "with", "writetext",
};

// Oracle's SQL reserved words (V$RESERVED_WORDS with RESERVED 'Y').
constexpr std::string_view kOracleWords[] = {
    "access", "add", "all", "alter", "and", "any", "as", "asc", "audit", "between", "by", "char", "check",
    "cluster", "column", "column_value", "comment", "compress", "connect", "create", "current", "date",
    "decimal", "default", "delete", "desc", "distinct", "drop", "else", "exclusive", "exists", "file",
    "float", "for", "from", "grant", "group", "having", "identified", "immediate", "in", "increment", "index",
    "initial", "insert", "integer", "intersect", "into", "is", "level", "like", "lock", "long", "maxextents",
    "minus", "mlslabel", "mode", "modify", "nested_table_id", "noaudit", "nocompress", "not", "nowait",
    "null", "number", "of", "offline", "on", "online", "option", "or", "order", "pctfree", "prior", "public",
    "raw", "rename", "resource", "revoke", "row", "rowid", "rownum", "rows", "select", "session", "set",
    "share", "size", "smallint", "start", "successful", "synonym", "sysdate", "table", "then", "to",
    "trigger", "uid", "union", "unique", "update", "user", "validate", "values", "varchar", "varchar2",
    "view", "whenever", "where", "with",
};

// Db2 for z/OS's reserved words, the stricter of its platforms.
constexpr std::string_view kDb2Words[] = {
    "add", "after", "all", "allocate", "allow", "alter", "and", "any", "array", "array_exists", "as",
    "asensitive", "associate", "asutime", "at", "audit", "aux", "auxiliary", "before", "begin", "between",
    "bufferpool", "by", "call", "capture", "cascaded", "case", "cast", "ccsid", "char", "character", "check",
    "clone", "close", "cluster", "collection", "collid", "column", "comment", "commit", "concat", "condition",
    "connect", "connection", "constraint", "contains", "content", "continue", "create", "current",
    "current_date", "current_lc_ctype", "current_path", "current_schema", "current_time", "current_timestamp",
    "currval", "cursor", "data", "database", "day", "days", "dbinfo", "declare", "default", "delete",
    "descriptor", "deterministic", "disable", "disallow", "distinct", "do", "document", "double", "drop",
    "dssize", "dynamic", "editproc", "else", "elseif", "encoding", "encryption", "end", "ending", "erase",
    "escape", "except", "exception", "execute", "exists", "exit", "explain", "external", "fenced", "fetch",
    "fieldproc", "final", "first", "for", "free", "from", "full", "function", "generated", "get", "global",
    "go", "goto", "grant", "group", "handler", "having", "hold", "hour", "hours", "if", "immediate", "in",
    "inclusive", "index", "inherit", "inner", "inout", "insensitive", "insert", "intersect", "into", "is",
    "isobid", "iterate", "jar", "join", "keep", "key", "label", "language", "last", "lc_ctype", "leave",
    "left", "like", "limit", "local", "locale", "locator", "locators", "lock", "lockmax", "locksize", "long",
    "loop", "maintained", "materialized", "microsecond", "microseconds", "minute", "minutes", "modifies",
    "month", "months", "next", "nextval", "no", "none", "not", "null", "nulls", "numparts", "obid", "of",
    "offset", "old", "on", "open", "optimization", "optimize", "or", "order", "organization", "out", "outer",
    "package", "padded", "parameter", "part", "partition", "partitioned", "partitioning", "path", "period",
    "piecesize", "plan", "precision", "prepare", "prevval", "prior", "priqty", "privileges", "procedure",
    "program", "psid", "public", "query", "queryno", "reads", "references", "refresh", "release", "rename",
    "repeat", "resignal", "restrict", "result", "result_set_locator", "return", "returns", "revoke", "right",
    "role", "rollback", "round_ceiling", "round_down", "round_floor", "round_half_down", "round_half_even",
    "round_half_up", "round_up", "row", "rowset", "run", "savepoint", "schema", "scratchpad", "second",
    "seconds", "secqty", "security", "select", "sensitive", "sequence", "session_user", "set", "signal",
    "simple", "some", "source", "specific", "standard", "statement", "static", "stay", "stogroup", "stores",
    "style", "summary", "synonym", "sysdate", "system", "systimestamp", "table", "tablespace", "then", "to",
    "trigger", "truncate", "type", "undo", "union", "unique", "until", "update", "user", "using", "validproc",
    "value", "values", "variable", "variant", "vcat", "versioning", "view", "volatile", "volumes", "when",
    "whenever", "where", "while", "with", "wlm", "xmlcast", "xmlexists", "xmlnamespaces", "year", "years",
    "zone",
};

// Teradata's reserved words.
constexpr std::string_view kTeradataWords[] = {
    "abort", "abortsession", "abs", "access_lock", "account", "acos", "acosh", "add", "add_months", "admin",
    "after", "aggregate", "all", "alter", "amp", "and", "ansidate", "any", "as", "asc", "asin", "asinh", "at",
    "atan", "atan2", "atanh", "atomic", "authorization", "ave", "average", "avg", "before", "begin",
    "between", "bigint", "binary", "blob", "both", "bt", "but", "by", "byte", "byteint", "bytes", "call",
    "case", "case_n", "casespecific", "cast", "cd", "char", "char2hexint", "char_length", "character",
    "character_length", "characters", "chars", "check", "checkpoint", "class", "clob", "close", "cluster",
    "cm", "coalesce", "collation", "collect", "column", "comment", "commit", "constraint", "constructor",
    "consume", "contains", "continue", "convert_table_header", "corr", "cos", "cosh", "count", "covar_pop",
    "covar_samp", "create", "cross", "cs", "csum", "ct", "ctcontrol", "cube", "current", "current_date",
    "current_role", "current_time", "current_timestamp", "current_user", "cursor", "cv", "cycle", "database",
    "datablocksize", "date", "dateform", "day", "deallocate", "dec", "decimal", "declare", "default",
    "deferred", "degrees", "del", "delete", "desc", "deterministic", "diagnostic", "disabled", "distinct",
    "do", "domain", "double", "drop", "dual", "dump", "dynamic", "each", "echo", "else", "elseif", "enabled",
    "end", "eq", "equals", "error", "errorfiles", "errortables", "escape", "et", "except", "exec", "execute",
    "exists", "exit", "exp", "expand", "expanding", "explain", "external", "extract", "fallback",
    "fastexport", "fetch", "first", "float", "for", "foreign", "format", "found", "freespace", "from", "full",
    "function", "ge", "generated", "get", "give", "grant", "graphic", "group", "grouping", "gt", "handler",
    "hash", "hashamp", "hashbakamp", "hashbucket", "hashrow", "having", "help", "hour", "identity", "if",
    "in", "inconsistent", "index", "indicator", "initiate", "inner", "inout", "input", "ins", "insert",
    "instead", "int", "integer", "integerdate", "intersect", "interval", "into", "is", "iterate", "jar",
    "join", "journal", "key", "kurtosis", "language", "large", "le", "leading", "leave", "left", "like",
    "limit", "ln", "loading", "local", "locator", "lock", "locking", "log", "logging", "logon", "long",
    "loop", "lower", "lt", "macro", "map", "mavg", "max", "maximum", "mcharacters", "mdiff", "merge", "min",
    "mindex", "minimum", "minus", "minute", "mlinreg", "mload", "mod", "mode", "modifies", "modify",
    "monitor", "monresource", "monsession", "month", "msubstr", "msum", "multiset", "named", "natural", "ne",
    "new", "new_table", "next", "no", "none", "not", "nowait", "null", "nullif", "nullifzero", "numeric",
    "objects", "octet_length", "of", "off", "old", "old_table", "on", "only", "open", "option", "or", "order",
    "ordering", "out", "outer", "over", "overlaps", "override", "parameter", "password", "percent",
    "percent_rank", "perm", "permanent", "position", "precision", "prepare", "preserve", "primary",
    "privileges", "procedure", "profile", "protection", "public", "qualified", "qualify", "quantile", "queue",
    "radians", "random", "range_n", "rank", "reads", "real", "recursive", "references", "referencing",
    "release", "rename", "repeat", "replace", "replcontrol", "replication", "request", "restart", "restore",
    "result", "resume", "ret", "retrieve", "return", "returns", "revalidate", "revoke", "right", "rights",
    "role", "rollback", "rollforward", "rollup", "row", "row_number", "rowid", "rows", "sample", "sampleid",
    "scroll", "second", "sel", "select", "session", "set", "setresrate", "sets", "setsessrate", "show", "sin",
    "sinh", "skew", "smallint", "some", "soundex", "specific", "spool", "sql", "sqlexception", "sqltext",
    "sqlwarning", "sqrt", "ss", "start", "startup", "statement", "statistics", "stddev_pop", "stddev_samp",
    "stepinfo", "string_cs", "subscriber", "substr", "substring", "sum", "summary", "suspend", "table", "tan",
    "tanh", "tbl_cs", "temporary", "terminate", "then", "threshold", "time", "timestamp", "timezone_hour",
    "timezone_minute", "title", "to", "top", "trace", "trailing", "transaction", "transactiontime",
    "transform", "translate", "translate_chk", "trigger", "trim", "type", "uc", "udtcastas", "udtcastlparen",
    "udtmethod", "udttype", "udtusage", "uescape", "undefined", "undo", "union", "unique", "until",
    "until_changed", "until_closed", "upd", "update", "upper", "uppercase", "user", "using", "value",
    "values", "var_pop", "var_samp", "varbyte", "varchar", "vargraphic", "variant_type", "varying", "view",
    "volatile", "when", "where", "while", "width_bucket", "with", "without", "work", "xmlplan", "year",
    "zeroifnull", "zone",
};

// Netezza's reserved keywords.
constexpr std::string_view kNetezzaWords[] = {
    "abort", "admin", "aggregate", "align", "all", "allocate", "analyse", "analyze", "and", "any", "as",
    "asc", "between", "binary", "bit", "both", "case", "cast", "char", "character", "check", "cluster",
    "coalesce", "collate", "collation", "column", "constraint", "copy", "cross", "current", "current_catalog",
    "current_date", "current_db", "current_schema", "current_sid", "current_time", "current_timestamp",
    "current_user", "current_userid", "current_useroid", "deallocate", "dec", "decimal", "decode", "default",
    "desc", "distinct", "distribute", "do", "else", "end", "except", "exclude", "exists", "explain",
    "express", "extend", "external", "extract", "false", "first", "float", "following", "for", "foreign",
    "from", "full", "function", "genstats", "global", "group", "having", "identifier_case", "ilike", "in",
    "index", "initially", "inner", "inout", "intersect", "interval", "into", "last", "leading", "left",
    "like", "limit", "load", "local", "lock", "minus", "move", "natural", "nchar", "new", "not", "notnull",
    "null", "nullif", "nulls", "numeric", "nvl", "nvl2", "off", "offset", "old", "on", "online", "only", "or",
    "order", "others", "out", "outer", "over", "overlaps", "partition", "position", "preceding", "precision",
    "preserve", "primary", "reset", "reuse", "right", "rows", "select", "session_user", "setof", "show",
    "some", "table", "then", "ties", "time", "timestamp", "to", "trailing", "transaction", "trigger", "trim",
    "true", "unbounded", "union", "unique", "user", "using", "vacuum", "varchar", "verbose", "version",
    "view", "when", "where", "with", "write",
};

// Hive's reserved keywords.
constexpr std::string_view kHiveWords[] = {
    "all", "alter", "and", "array", "as", "authorization", "between", "bigint", "binary", "boolean", "both",
    "by", "cache", "case", "cast", "char", "column", "commit", "conf", "constraint", "create", "cross",
    "cube", "current", "current_date", "current_timestamp", "cursor", "database", "date", "dayofweek",
    "decimal", "delete", "describe", "distinct", "double", "drop", "else", "end", "exchange", "exists",
    "extended", "external", "extract", "false", "fetch", "float", "floor", "following", "for", "foreign",
    "from", "full", "function", "grant", "group", "grouping", "having", "if", "import", "in", "inner",
    "insert", "int", "integer", "intersect", "interval", "into", "is", "join", "lateral", "left", "less",
    "like", "local", "macro", "map", "more", "none", "not", "null", "numeric", "of", "on", "only", "or",
    "order", "out", "outer", "over", "partialscan", "partition", "percent", "preceding", "precision",
    "preserve", "primary", "procedure", "range", "reads", "reduce", "references", "regexp", "revoke", "right",
    "rlike", "rollback", "rollup", "row", "rows", "select", "set", "smallint", "start", "sync", "table",
    "tablesample", "then", "time", "timestamp", "to", "transform", "trigger", "true", "truncate", "unbounded",
    "union", "uniquejoin", "update", "user", "using", "utc_tmestamp", "values", "varchar", "views", "when",
    "where", "window", "with",
};

std::span<const std::string_view> ReservedWordsOf(int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw: return kSqlServerWords;
    case DbOracle: return kOracleWords;
    case DbDb2: return kDb2Words;
    case DbTeradata: return kTeradataWords;
    case DbNetezza: return kNetezzaWords;
    case DbHive: return kHiveWords;
    default: return kPostgresWords;
    }
}

}  // namespace

IdentifierLimit IdentifierLimitOf(int dbType, bool temporaryTable) {
    using Unit = IdentifierLimit::Unit;
    switch (dbType) {
    // sysname is nvarchar(128); a local temporary table's name leaves room for the
    // suffix the server adds, 116 characters
    case DbSqlServer:
    case DbPdw: return {temporaryTable ? 116 : 128, Unit::Utf16Units};
    case DbOracle:
    case DbDb2:
    case DbNetezza: return {128, Unit::Bytes};
    case DbTeradata:
    case DbHive: return {128, Unit::Characters};
    case DbParAccel: return {127, Unit::Bytes};
    // NAMEDATALEN - 1: the server keeps the first 63 bytes of a longer name
    default: return {63, Unit::Bytes};
    }
}

bool IsReservedWord(std::string_view word, int dbType) {
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::span<const std::string_view> words = ReservedWordsOf(dbType);
    return std::binary_search(words.begin(), words.end(), std::string_view(lower));
}

std::span<const std::string_view> PostgresReservedWords() { return kPostgresWords; }

bool HasDocumentedNameRules(int dbType) {
    switch (dbType) {
    case DbSqlServer:
    case DbPdw:
    case DbOracle:
    case DbDb2:
    case DbTeradata:
    case DbNetezza:
    case DbHive:
    case DbGreenplum:
    case DbParAccel: return true;
    default: return false;
    }
}

NameRules DocumentedNameRules(int dbType) {
    NameRules rules;
    rules.dbType = dbType;
    rules.limit = rules.tableLimit = rules.columnLimit = IdentifierLimitOf(dbType, false);
    for (const std::string_view word : ReservedWordsOf(dbType)) {
        rules.words.emplace_back(word);
    }
    return rules;
}

bool IsReservedBy(const NameRules& rules, std::string_view word) {
    std::string lower(word);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::binary_search(rules.words.begin(), rules.words.end(), lower);
}

CString WhyTooLongFor(const NameRules& rules, const CString& name, NameKind kind) {
    using Unit = IdentifierLimit::Unit;
    IdentifierLimit limit = kind == NameKind::Table ? rules.tableLimit : kind == NameKind::Column ? rules.columnLimit
                                                                                                  : rules.limit;
    const bool sqlServerFamily = rules.dbType == DbSqlServer || rules.dbType == DbPdw;
    if (sqlServerFamily && name.Left(1) == "#") {
        const int temporary = IdentifierLimitOf(rules.dbType, true).most;
        limit.most = limit.most == 0 ? temporary : std::min(limit.most, temporary);
    }
    if (limit.most <= 0) {
        return "";
    }
    const std::optional<std::wstring> wide = Orlevant::TryUtf8ToUtf16(std::string(name.GetString(), name.GetLength()));
    if (!wide) {
        return "bytes that are no UTF-8 text";
    }
    std::optional<int> length = static_cast<int>(wide->size());
    CString unit = "characters";
    if (limit.unit == Unit::Bytes) {
        unit = "bytes";
        if (rules.countInEncoding) {
            length = rules.countInEncoding(name);
            unit = "bytes in " + rules.encoding;
        } else {
            length = name.GetLength();
        }
    } else if (limit.unit == Unit::Utf16Units) {
        length = static_cast<int>(std::count_if(wide->begin(), wide->end(), [](wchar_t c) { return c > 0xFFFF; })) +
                 static_cast<int>(wide->size());
    }
    if (!length) {
        return "a character that the database's character set " + rules.encoding + " does not hold";
    }
    if (*length <= limit.most) {
        return "";
    }
    CString why;
    why.Format("a name of %d %s, more than the %d that %s keeps", *length, unit.GetString(), limit.most,
               DatabaseTypeName(rules.dbType).GetString());
    return why;
}
