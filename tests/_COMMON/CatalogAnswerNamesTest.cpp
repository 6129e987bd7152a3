// Names that a catalog answered, as they go into a statement of each database type.
#include "_COMMON/IdentifierText.h"

#include <gtest/gtest.h>

#include "CommonNonMfcLib/DatabaseType.h"

namespace {

TEST(CatalogAnswerNamesTest, BareOnlyWhereTheParserReadsTheNameBack) {
    const struct {
        int dbType;
        const char* answer;
        const char* name;
    } cases[] = {
        {DbGreenplum, "public", "public"},                // reads back as itself
        {DbGreenplum, "Lc6Sch", "\"Lc6Sch\""},            // folded bare, to its twin
        {DbGreenplum, "user", "\"user\""},                // a word of the language
        {DbGreenplum, "my schema", "\"my schema\""},      // no plain name
        {DbGreenplum, "a\"b", "\"a\"\"b\""},              // its quote doubled
        {DbGreenplum, "dw.sales", "\"dw.sales\""},        // one name with a point in it
        {DbGreenplum, "été", "été"},                      // letters the parser keeps
        {DbParAccel, "Sales", "\"Sales\""},
        {DbPdw, "Sales", "Sales"},                        // compared in any letter case
        {DbPdw, "sales]x", "[sales]]x]"},
        {DbTeradata, "Sales_DB", "Sales_DB"},
        {DbTeradata, "select", "\"select\""},
        {DbGreenplum, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CatalogAnswerAsName(c.answer, c.dbType), c.name) << c.dbType << " " << c.answer;
    }
}

}  // namespace
