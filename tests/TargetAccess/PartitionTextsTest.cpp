// Partition texts: Teradata partitioning expressions and SQL Server drop statements, case by case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TargetAccess/PartitionTexts.h"

namespace {

using Orlevant::TargetAccess::ReduceTeradataPartitionExpression;
using Orlevant::TargetAccess::SqlServerFunctionDropStatement;
using Orlevant::TargetAccess::SqlServerSchemeDropStatements;

TEST(PartitionTextsTest, TeradataConstraintReducesToItsPartitioningExpression) {
    const struct {
        const char* constraint;
        const char* expression;
    } cases[] = {
        // Not partitioned by either function.
        {"CHECK (amount > 0)", ""},
        // One level: the parentheses the constraint opened before RANGE_N go.
        {"CHECK ((RANGE_N(sale_date  BETWEEN DATE '2000-01-01' AND DATE '2010-12-31' EACH INTERVAL '1' MONTH )) "
         "BETWEEN 1 AND 65535)",
         "RANGE_N(sale_date  BETWEEN DATE '2000-01-01' AND DATE '2010-12-31' EACH INTERVAL '1' MONTH )"},
        // CASE_N only.
        {"CHECK ((CASE_N(region = 1, region = 2, NO CASE)) BETWEEN 1 AND 3)",
         "CASE_N(region = 1, region = 2, NO CASE)"},
        // Found in any letter case, kept in its own.
        {"check (range_n(d BETWEEN 1 AND 9 EACH 1 ) IS NOT NULL )", "range_n(d BETWEEN 1 AND 9 EACH 1 )"},
        // Two levels joined by AND: one list, without the IS NOT NULL tests.
        {"CHECK (/*02*/ RANGE_N(d BETWEEN 1 AND 10 EACH 1 ) IS NOT NULL AND CASE_N(b = 1, NO CASE) IS NOT NULL )",
         "RANGE_N(d BETWEEN 1 AND 10 EACH 1 ), CASE_N(b = 1, NO CASE)"},
        // The earlier of the two functions starts the expression.
        {"CHECK (CASE_N(b = 1, NO CASE) IS NOT NULL AND RANGE_N(d BETWEEN 1 AND 10 EACH 1 ) IS NOT NULL )",
         "CASE_N(b = 1, NO CASE), RANGE_N(d BETWEEN 1 AND 10 EACH 1 )"},
        // More parentheses opened before the start than closed after it.
        {"CHECK (((((RANGE_N(d BETWEEN 1 AND 9 EACH 1 ))", ""},
        // Nothing opened before the start: the text stands from the start on.
        {"RANGE_N(d BETWEEN 1 AND 9 EACH 1 )", "RANGE_N(d BETWEEN 1 AND 9 EACH 1 )"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(ReduceTeradataPartitionExpression(c.constraint)), c.expression) << c.constraint;
    }
}

// A drop is built from the scheme's name alone (DROP PARTITION SCHEME partition_scheme_name),
// so nothing else of the stored text can enter it.
TEST(PartitionTextsTest, SchemeTextGivesOneDropPerScheme) {
    const struct {
        std::string scheme;
        std::vector<std::string> drops;
    } cases[] = {
        {"CREATE PARTITION SCHEME ps AS PARTITION pf ALL TO ([PRIMARY])", {"DROP PARTITION SCHEME ps"}},
        {"create partition scheme ps as partition pf to (fg1, fg2)", {"DROP PARTITION SCHEME ps"}},
        {"Create Partition Scheme ps As Partition pf To (fg1)", {"DROP PARTITION SCHEME ps"}},
        // Several schemes in one text, each by its own name.
        {"CREATE PARTITION SCHEME ps1 AS PARTITION pf TO (fg1)\nCREATE PARTITION SCHEME ps2 AS PARTITION pf TO (fg2)",
         {"DROP PARTITION SCHEME ps1", "DROP PARTITION SCHEME ps2"}},
        // A separator's spelling inside the text ends no name.
        {"CREATE PARTITION SCHEME ps AS PARTITION pf TO ([fg as x])", {"DROP PARTITION SCHEME ps"}},
        // A bracketed or quoted name whole, its doubled marks and blanks inside kept.
        {"CREATE PARTITION SCHEME [p s]]1] AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME [p s]]1]"}},
        {"CREATE PARTITION SCHEME \"p(s\" AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME \"p(s\""}},
        // What follows the name never enters the drop.
        {"CREATE PARTITION SCHEME ps;DROP TABLE t AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME ps"}},
        // No separator at all: the name ends the text.
        {"CREATE PARTITION SCHEME ps", {"DROP PARTITION SCHEME ps"}},
        {"CREATE PARTITION SCHEME ps1 AS PARTITION pf TO (fg1) CREATE PARTITION SCHEME ps2",
         {"DROP PARTITION SCHEME ps1", "DROP PARTITION SCHEME ps2"}},
        // A spelling of the keywords other than the three known ones creates nothing we can drop.
        {"cReate Partition SCHEME ps AS PARTITION pf TO (fg1)", {}},
        // A name that is no regular identifier of T-SQL is delimited in brackets, which
        // QUOTED_IDENTIFIER does not change; one past the 128 characters of sysname makes
        // no drop.
        {"CREATE PARTITION SCHEME p'x AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME [p'x]"}},
        {"CREATE PARTITION SCHEME " + std::string(129, 's') + " AS PARTITION pf TO (fg1)", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> drops;
        for (const CString& drop : SqlServerSchemeDropStatements(c.scheme.c_str())) {
            drops.emplace_back(drop);
        }
        EXPECT_EQ(drops, c.drops) << c.scheme;
    }
}

TEST(PartitionTextsTest, FunctionDropEndsBeforeTheParameterType) {
    const struct {
        std::string function;
        std::string drop;
    } cases[] = {
        {"CREATE PARTITION FUNCTION pf (int) AS RANGE LEFT FOR VALUES (1, 100)", "DROP PARTITION FUNCTION pf"},
        {"create partition function pf(date) as range right for values ('2020-01-01')",
         "DROP PARTITION FUNCTION pf"},
        {"CREATE PARTITION FUNCTION [p(f] (int) AS RANGE LEFT FOR VALUES (1)", "DROP PARTITION FUNCTION [p(f]"},
        {"CREATE PARTITION FUNCTION pf", "DROP PARTITION FUNCTION pf"},
        {"cReate Partition FUNCTION pf (int)", ""},
        {"CREATE PARTITION FUNCTION p'f (int) AS RANGE LEFT FOR VALUES (1)", "DROP PARTITION FUNCTION [p'f]"},
        {"CREATE PARTITION FUNCTION " + std::string(129, 'f') + " (int)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(SqlServerFunctionDropStatement(c.function.c_str())), c.drop) << c.function;
    }
}

}  // namespace
