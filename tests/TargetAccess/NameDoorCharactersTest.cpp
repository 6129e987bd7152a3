// The characters a plain name may hold in a statement, by each type's documentation of its regular identifiers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "NameDoorTestAccess.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Orlevant::TargetAccess::NameDoorTestAccess;

// The name as the door of the type writes it, or its refusal.
std::string Written(int dbType, const std::string& name) {
    CString why;
    const auto written = NameDoorTestAccess::Documented(dbType).Name(name.c_str(), NameKind::Any, why);
    return written ? std::string(written->Text()) : "refused: " + std::string(why);
}

// SQL Server and PDW ("letters as defined by the Unicode Standard", "decimal numbers from
// either Basic Latin or other national scripts"; "embedded spaces or special characters
// are not allowed"), Oracle ("alphanumeric characters from your database character set
// and the underscore, dollar sign and pound sign"), DB2, Teradata (Unicode letters,
// marks, digits and connector punctuation) and Netezza (letters, digits, underscores)
// take no space and no symbol in a regular identifier: such a name is delimited.
// PostgreSQL's lexer takes every character past ASCII as a letter (scan.l: ident_start
// and ident_cont hold \200-\377): Greenplum's plain name keeps them.
TEST(NameDoorCharactersTest, APlainNameHoldsWhatTheTypeDocumentsForRegularIdentifiers) {
    const struct {
        int dbType;
        const char* open;
        const char* close;
    } types[] = {
        {DbSqlServer, "[", "]"}, {DbPdw, "[", "]"},       {DbOracle, "\"", "\""},
        {DbDb2, "\"", "\""},     {DbTeradata, "\"", "\""}, {DbNetezza, "\"", "\""},
    };
    // U+3000 IDEOGRAPHIC SPACE, U+00A0 NO-BREAK SPACE, U+2003 EM SPACE, U+00A9 COPYRIGHT SIGN.
    const char* const delimited[] = {"lc_a\u3000b", "lc_a\u00a0b", "lc_a\u2003b", "lc_a\u00a9b"};
    // Letters of other scripts, a digit of another script after the first character.
    const char* const plain[] = {"lc_\u65e5\u672c", "\u00e9t\u00e9", "lc_\u0663"};
    for (const auto& type : types) {
        SCOPED_TRACE(DatabaseTypeName(type.dbType).str());
        for (const char* name : delimited) {
            EXPECT_EQ(Written(type.dbType, name), type.open + std::string(name) + type.close);
        }
        for (const char* name : plain) {
            EXPECT_EQ(Written(type.dbType, name), name);
        }
        // A part already delimited stays as written, and the parts of a path each by their own.
        EXPECT_EQ(Written(type.dbType, std::string("s.") + type.open + "lc_a\u3000b" + type.close),
                  std::string("s.") + type.open + "lc_a\u3000b" + type.close);
        EXPECT_EQ(Written(type.dbType, "lc_s\u3000.t"), type.open + std::string("lc_s\u3000") + type.close + ".t");
    }
    for (const char* name : delimited) {
        EXPECT_EQ(Written(DbGreenplum, name), name);
    }
}

}  // namespace
