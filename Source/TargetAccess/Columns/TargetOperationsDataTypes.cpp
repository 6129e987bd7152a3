// Whether a repository data type and a column read back from a target are the same type.
#include <cstdlib>
#include <span>

#include "TargetAccess/TargetOperations.h"
#include "_COMMON/DataTypeTexts.h"
#include "_COMMON/DatabaseTypes.h"

namespace Orlevant::TargetAccess {
namespace {

// When a synonym applies, judged by the size written in the repository's type.
enum class SizeRule { Always, SizeAbove0, Size1To24 };

// Rewrites a repository base name into the one the target's catalog is expected to report. An
// entry without a rule applies at any size, so a size-dependent entry must stand before an
// unconditional one for the same name.
struct Synonym {
    const char* from;
    const char* to;
    SizeRule rule = SizeRule::Always;
};

const Synonym kPostgresSynonyms[] = {
    {"TIMESTAMP", "TIMESTAMP WITHOUT TIME ZONE"}, {"TIMESTAMPTZ", "TIMESTAMP WITH TIME ZONE"},
    {"TIME", "TIME WITHOUT TIME ZONE"},           {"TIMETZ", "TIME WITH TIME ZONE"},
    {"BOOL", "BOOLEAN"},                          {"VARBIT", "BIT VARYING"},
    {"INT2", "SMALLINT"},                         {"INT4", "INTEGER"},
    {"INT", "INTEGER"},                           {"INT8", "BIGINT"},
    {"DECIMAL", "NUMERIC"},                       {"FLOAT4", "REAL"},
    {"FLOAT8", "DOUBLE PRECISION"},               {"NVARCHAR", "NATIONAL CHARACTER VARYING"},
    {"NCHAR", "NATIONAL CHARACTER"},              {"VARCHAR", "CHARACTER VARYING"},
    {"CHAR", "CHARACTER"},
};

// SQL Server's rules; custom types share them from "BINARY VARYING" on.
const Synonym kSqlServerSynonyms[] = {
    {"INTEGER", "INT"},
    {"DEC", "DECIMAL"},
    {"DOUBLE PRECISION", "FLOAT"},
    {"FLOAT", "REAL", SizeRule::SizeAbove0},
    {"BINARY VARYING", "VARBINARY"},
    {"CHARACTER VARYING", "VARCHAR"},
    {"CHARACTER", "CHAR"},
    {"NATIONAL CHARACTER", "NCHAR"},
    {"NATIONAL CHAR", "NCHAR"},
    {"NATIONAL CHARACTER VARYING", "NVARCHAR"},
    {"NATIONAL CHAR VARYING", "NVARCHAR"},
    {"NATIONAL TEXT", "NTEXT"},
};
// Index of "BINARY VARYING" in the list above. Adding or removing an entry before it means
// changing this number too, or custom types start at the wrong rule.
constexpr std::size_t kSqlServerSharedFrom = 4;

// Custom types take only these two of SQL Server's first four rules, so their DOUBLE PRECISION and
// FLOAT stay as written.
const Synonym kCustomLeadingSynonyms[] = {{"INTEGER", "INT"}, {"DEC", "DECIMAL"}};

// The order of the two FLOAT entries matters: FLOAT(10) becomes REAL and no longer meets the
// second, while FLOAT(53) or a bare FLOAT falls through to DOUBLE.
const Synonym kDb2Synonyms[] = {
    {"INT", "INTEGER"},           {"NUMERIC", "DECIMAL"},
    {"CHAR", "CHARACTER"},        {"CHAR VARYING", "VARCHAR"},
    {"CHARACTER VARYING", "VARCHAR"}, {"FLOAT", "REAL", SizeRule::Size1To24},
    {"FLOAT", "DOUBLE"},
};

// The target names must be spelled as kTeradataTypeCodes decodes them: BYTEINT has to become
// TINYINT because code "I1" does.
const Synonym kTeradataSynonyms[] = {
    {"NUMERIC", "DECIMAL"}, {"CHARACTER", "CHAR"},       {"INT", "INTEGER"},
    {"BYTEINT", "TINYINT"}, {"LONG VARCHAR", "VARCHAR"},
};

// BINARY_FLOAT stands last on purpose: placed before the REAL entry, its result would be rewritten
// again and end as FLOAT.
const Synonym kOracleSynonyms[] = {
    {"INT", "NUMBER"},
    {"SMALLINT", "NUMBER"},
    {"INTEGER", "NUMBER"},
    {"DECIMAL", "NUMBER"},
    {"NUMERIC", "NUMBER"},
    {"CHARACTER", "CHAR"},
    {"CHAR VARYING", "VARCHAR2"},
    {"CHARACTER VARYING", "VARCHAR2"},
    {"VARCHAR", "VARCHAR2"},
    {"NATIONAL CHARACTER", "NCHAR"},
    {"NATIONAL CHAR", "NCHAR"},
    {"NATIONAL CHARACTER VARYING", "NVARCHAR2"},
    {"NATIONAL CHAR VARYING", "NVARCHAR2"},
    {"REAL", "FLOAT"},
    {"DOUBLE PRECISION", "FLOAT"},
    {"BINARY_FLOAT", "REAL"},
};

// Not interchangeable with the PostgreSQL list: FLOAT8 becomes DOUBLE here but DOUBLE PRECISION
// there, and TIMESTAMP stays as it is.
const Synonym kNetezzaSynonyms[] = {
    {"DATETIME", "TIMESTAMP"},     {"TIMETZ", "TIME WITH TIME ZONE"},
    {"TIMESPAN", "INTERVAL"},      {"BOOL", "BOOLEAN"},
    {"INT1", "BYTEINT"},           {"INT2", "SMALLINT"},
    {"INT4", "INTEGER"},           {"INT8", "BIGINT"},
    {"INT", "INTEGER"},            {"DECIMAL", "NUMERIC"},
    {"FLOAT4", "REAL"},            {"FLOAT8", "DOUBLE"},
    {"NVARCHAR", "NATIONAL CHARACTER VARYING"}, {"NCHAR", "NATIONAL CHARACTER"},
    {"VARCHAR", "CHARACTER VARYING"}, {"CHAR", "CHARACTER"},
};

const Synonym kPdwSynonyms[] = {{"INTEGER", "INT"}};

bool RuleHolds(SizeRule rule, int size) {
    // A size of 0 (none written) or -1 (MAX) meets neither of the two size rules.
    switch (rule) {
    case SizeRule::SizeAbove0: return size > 0;
    case SizeRule::Size1To24: return size >= 1 && size <= 24;
    case SizeRule::Always: break;
    }
    return true;
}

// Each rule in turn sees the base as the rules before it left it.
void ApplySynonyms(std::span<const Synonym> rules, int size, CString& base) {
    for (const Synonym& synonym : rules) {
        if (base == synonym.from && RuleHolds(synonym.rule, size)) {
            base = synonym.to;
        }
    }
}

void ApplySynonymsOf(int dbType, int size, CString& base) {
    switch (dbType) {
    case DbGreenplum:
    case DbParAccel: ApplySynonyms(kPostgresSynonyms, size, base); break;
    case DbSqlServer: ApplySynonyms(kSqlServerSynonyms, size, base); break;
    case DbDb2: ApplySynonyms(kDb2Synonyms, size, base); break;
    case DbTeradata: ApplySynonyms(kTeradataSynonyms, size, base); break;
    case DbOracle: ApplySynonyms(kOracleSynonyms, size, base); break;
    case DbNetezza: ApplySynonyms(kNetezzaSynonyms, size, base); break;
    case DbPdw: ApplySynonyms(kPdwSynonyms, size, base); break;
    case DbCustom:
        ApplySynonyms(kCustomLeadingSynonyms, size, base);
        // The rules from "BINARY VARYING" on are read from SQL Server's own list, so a change
        // there affects custom types as well.
        ApplySynonyms(std::span(kSqlServerSynonyms).subspan(kSqlServerSharedFrom), size, base);
        break;
    default: break;
    }
}

// The comparison heeds letter case, so the text must already be upper case, as SplitRepositoryType
// leaves the base.
bool IsOneOf(const CString& text, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (text == name) {
            return true;
        }
    }
    return false;
}

// Reading stops at the first character that is not a digit: "10 CHAR" gives 10, and text without a
// leading number gives 0.
int DecimalOf(CString text) { return std::atoi(text.Trim().GetString()); }

// A repository type split into its upper-case base name and the size and scale in
// its parentheses (0 when absent, -1 for MAX).
struct SplitType {
    CString base;
    int size = 0;
    int scale = 0;
};

SplitType SplitRepositoryType(int dbType, const CString& type) {
    SplitType split;
    const int open = type.Find('(');
    // Without a complete pair of parentheses after a name, the whole text becomes the base and
    // both sizes stay 0.
    const int close = open > 0 ? type.Find(')', open + 1) : -1;
    if (close < 0) {
        split.base = type;
    } else {
        CString sizes = type.Mid(open + 1, close - open - 1);
        const int comma = sizes.Find(',');
        if (comma >= 0) {
            split.size = DecimalOf(sizes.Left(comma));
            split.scale = DecimalOf(sizes.Mid(comma + 1));
        } else {
            split.size = CString(sizes).Trim().CompareNoCase("MAX") == 0 ? -1 : DecimalOf(sizes);
        }
        split.base = type.Left(open);
        // The zone words follow the parentheses and would be lost with them: "TIMESTAMP(6) WITH
        // TIME ZONE" becomes base "TIMESTAMP WITH TIME ZONE" with size 6. Without them, the
        // synonym for a bare TIMESTAMP would pick the type without a zone.
        if (dbType == DbGreenplum) {
            int zone = type.Find("WITH ", close);
            if (zone < 0) {
                zone = type.Find("WITHOUT ", close);
            }
            if (zone >= 0) {
                split.base += " " + type.Mid(zone);
            }
        }
    }
    split.base.Trim();
    split.base.MakeUpper();
    return split;
}

// The database column's size as the repository writes it; may move the scale.
int DatabaseSize(int dbType, const CString& base, int length, int& precision, int& scale) {
    switch (dbType) {
    case DbTeradata:
        // For a type such as TIMESTAMP(6) the digits arrive as the scale, with precision 0. Moving
        // them gives precision 6 and scale 0, which is how SplitRepositoryType reads the written
        // type.
        if (precision == 0 && scale > 0) {
            precision = scale;
            scale = 0;
        }
        return IsOneOf(base, {"CHAR", "VARCHAR"}) ? length : precision;
    case DbGreenplum:
    case DbParAccel: return length > 0 ? length : precision;
    // The length counts bytes, two for each national character, so 100 stands for NVARCHAR(50).
    case DbPdw: return IsOneOf(base, {"NCHAR", "NVARCHAR"}) ? length / 2 : precision;
    case DbOracle:
        if (IsOneOf(base, {"CHAR", "VARCHAR", "CHAR2", "VARCHAR2", "RAW"})) {
            return length;
        }
        return IsOneOf(base, {"NCHAR", "NVARCHAR", "NCHAR2", "NVARCHAR2"}) ? length / 2 : precision;
    case DbSqlServer:
        // The written DATETIME2(3) splits into size 3 and scale 0, while the catalog gives the 3
        // as scale. It is returned as the size and the scale cleared, or the final scale check
        // would refuse the pair.
        if (base == "DATETIME2") {
            const int fraction = scale;
            scale = 0;
            return fraction;
        }
        return precision;
    default: return precision;
    }
}

}  // namespace

// Tries the whole texts first, then compares base name, size and scale in turn. Only the
// repository's type is split; the database's sizes come from the numeric arguments.
bool TargetOperations::IsSameDataType(int dbType, CString repositoryType, CString databaseType, int length,
                                      int precision, int scale) {
    repositoryType.MakeUpper();
    repositoryType.Trim();
    databaseType.MakeUpper();
    databaseType.Trim();
    repositoryType = NormalizeIdentityDataType(repositoryType);
    if (dbType == DbGreenplum) {
        // The catalog shows a serial column under its underlying integer type.
        if (repositoryType == "SERIAL") {
            repositoryType = "INTEGER";
        } else if (repositoryType == "BIGSERIAL") {
            repositoryType = "BIGINT";
        }
    } else if (dbType == DbOracle) {
        // Oracle's default of six fractional digits appears in its catalog's type text, so it is
        // written out here for the whole-text comparison below.
        if (repositoryType == "TIMESTAMP") {
            repositoryType = "TIMESTAMP(6)";
        }
        repositoryType.Replace("TIMESTAMP WITH", "TIMESTAMP(6) WITH");
    }
    if (databaseType == repositoryType) {
        return true;
    }
    SplitType split = SplitRepositoryType(dbType, repositoryType);
    ApplySynonymsOf(dbType, split.size, split.base);
    // Catalogs may report a precision for these types, such as 32 for a PostgreSQL integer, that
    // the repository's type does not write. It must be cleared before DatabaseSize, which may
    // return it as the size.
    if (IsOneOf(split.base, {"INTEGER", "INT", "BIGINT", "TINYINT", "SMALLINT", "REAL", "DOUBLE"})) {
        precision = 0;
        scale = 0;
    }
    const int databaseSize = DatabaseSize(dbType, split.base, length, precision, scale);
    // Spaces go only now, because the synonym lists and DatabaseSize match names that still
    // contain them.
    split.base.Remove(' ');
    databaseType.Remove(' ');
    if (split.base != databaseType) {
        return false;
    }
    // Sizes count only when at least one is above 0: a MAX of -1 passes against -1 or 0 but not
    // against 50, and a type written without a size is refused against a database size of 10.
    if ((split.size > 0 || databaseSize > 0) && split.size != databaseSize) {
        return false;
    }
    // The scale follows the same rule: DECIMAL(10) matches a scale of 0 or -1 but not 2.
    return !((split.scale > 0 || scale > 0) && split.scale != scale);
}

}  // namespace Orlevant::TargetAccess
