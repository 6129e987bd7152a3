// Partition texts: Teradata partitioning expressions and SQL Server drop statements, case by case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NameDoorTestAccess.h"
#include "TargetAccess/PartitionTexts.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Orlevant::TargetAccess::ReduceTeradataPartitionExpression;
using Orlevant::TargetAccess::SqlServerFunctionDropStatement;
using Orlevant::TargetAccess::SqlServerSchemeDropStatements;

Orlevant::TargetAccess::NameDoor SqlServerDoor() {
    return Orlevant::TargetAccess::NameDoorTestAccess::Documented(DbSqlServer);
}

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

std::vector<std::string> SchemeDrops(const std::string& scheme) {
    std::vector<std::string> drops;
    for (const CString& drop : SqlServerSchemeDropStatements(scheme.c_str(), SqlServerDoor())) {
        drops.emplace_back(drop);
    }
    return drops;
}

// A drop is built from the scheme's name alone (DROP PARTITION SCHEME partition_scheme_name),
// so nothing else of the stored text can enter it. The text is read as SQL Server reads
// it: CREATE PARTITION SCHEME partition_scheme_name AS PARTITION ..., keywords in any
// letter case, comments and literals no code.
TEST(PartitionTextsTest, SchemeTextGivesOneDropPerScheme) {
    const struct {
        std::string scheme;
        std::vector<std::string> drops;
    } cases[] = {
        {"CREATE PARTITION SCHEME ps AS PARTITION pf ALL TO ([PRIMARY])", {"DROP PARTITION SCHEME ps"}},
        {"create partition scheme ps as partition pf to (fg1, fg2)", {"DROP PARTITION SCHEME ps"}},
        {"cReate Partition SCHEME ps As Partition pf To (fg1)", {"DROP PARTITION SCHEME ps"}},
        // Several schemes in one text, each by its own name.
        {"CREATE PARTITION SCHEME ps1 AS PARTITION pf TO (fg1)\nCREATE PARTITION SCHEME ps2 AS PARTITION pf TO (fg2)",
         {"DROP PARTITION SCHEME ps1", "DROP PARTITION SCHEME ps2"}},
        // A separator's spelling inside the text ends no name.
        {"CREATE PARTITION SCHEME ps AS PARTITION pf TO ([fg as x])", {"DROP PARTITION SCHEME ps"}},
        // A bracketed or quoted name whole, its doubled marks and blanks inside kept.
        {"CREATE PARTITION SCHEME [p s]]1] AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME [p s]]1]"}},
        {"CREATE PARTITION SCHEME \"p(s\" AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME \"p(s\""}},
        // Comments between the words and the name are no part of it.
        {"CREATE /* c */ PARTITION SCHEME -- c\n ps/* c */AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME ps"}},
        // A statement in a comment, a literal or a bracketed name creates nothing.
        {"-- replaces: CREATE PARTITION SCHEME ps_keep AS PARTITION pf TO (fg1)\n"
         "CREATE PARTITION SCHEME ps_new AS PARTITION pf TO (fg1)",
         {"DROP PARTITION SCHEME ps_new"}},
        {"/* CREATE PARTITION SCHEME ps_keep AS PARTITION pf TO (fg1) */ "
         "CREATE PARTITION SCHEME ps_new AS PARTITION pf TO (fg1)",
         {"DROP PARTITION SCHEME ps_new"}},
        {"CREATE PARTITION SCHEME [CREATE PARTITION SCHEME ps_keep AS x] AS PARTITION pf TO (N'CREATE PARTITION "
         "SCHEME ps_keep AS x')",
         {"DROP PARTITION SCHEME [CREATE PARTITION SCHEME ps_keep AS x]"}},
        // A text SQL Server cannot read as the statement (no AS after the name) makes
        // nothing to drop: "p'x AS ..." is the name p and a literal.
        {"CREATE PARTITION SCHEME ps;DROP TABLE t AS PARTITION pf TO (fg1)", {}},
        {"CREATE PARTITION SCHEME ps", {}},
        {"CREATE PARTITION SCHEME ps1 AS PARTITION pf TO (fg1) CREATE PARTITION SCHEME ps2",
         {"DROP PARTITION SCHEME ps1"}},
        {"CREATE PARTITION SCHEME p'x AS PARTITION pf TO (fg1)", {}},
        // A name that is no regular identifier of T-SQL is delimited in brackets, which
        // QUOTED_IDENTIFIER does not change; one past the 128 characters of sysname makes
        // no drop.
        {"CREATE PARTITION SCHEME \"p'x\" AS PARTITION pf TO (fg1)", {"DROP PARTITION SCHEME \"p'x\""}},
        {"CREATE PARTITION SCHEME " + std::string(129, 's') + " AS PARTITION pf TO (fg1)", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchemeDrops(c.scheme), c.drops) << c.scheme;
    }
}

// CREATE PARTITION FUNCTION partition_function_name ( input_parameter_type ) AS RANGE ...
TEST(PartitionTextsTest, FunctionDropEndsBeforeTheParameterType) {
    const struct {
        std::string function;
        std::string drop;
    } cases[] = {
        {"CREATE PARTITION FUNCTION pf (int) AS RANGE LEFT FOR VALUES (1, 100)", "DROP PARTITION FUNCTION pf"},
        {"create partition function pf(date) as range right for values ('2020-01-01')",
         "DROP PARTITION FUNCTION pf"},
        {"CREATE PARTITION FUNCTION [p(f] (int) AS RANGE LEFT FOR VALUES (1)", "DROP PARTITION FUNCTION [p(f]"},
        {"cReate Partition FUNCTION pf (int)", "DROP PARTITION FUNCTION pf"},
        // A comment before the parameter type ends the name.
        {"CREATE PARTITION FUNCTION pf_new/* c */(int) AS RANGE LEFT FOR VALUES (1)",
         "DROP PARTITION FUNCTION pf_new"},
        // The statement a comment holds is none.
        {"-- replaces: CREATE PARTITION FUNCTION pf_keep (int)\nCREATE PARTITION FUNCTION pf_new (int) AS RANGE "
         "LEFT FOR VALUES (1)",
         "DROP PARTITION FUNCTION pf_new"},
        {"/* replaces: CREATE PARTITION FUNCTION pf_keep (int) */ CREATE PARTITION FUNCTION pf_new (int) AS RANGE "
         "LEFT FOR VALUES (1)",
         "DROP PARTITION FUNCTION pf_new"},
        // Nothing SQL Server reads as the statement: no drop.
        {"CREATE PARTITION FUNCTION pf", ""},
        {"CREATE PARTITION FUNCTION p'f (int) AS RANGE LEFT FOR VALUES (1)", ""},
        {"CREATE PARTITION FUNCTION [p'f] (int) AS RANGE LEFT FOR VALUES (1)", "DROP PARTITION FUNCTION [p'f]"},
        {"CREATE PARTITION FUNCTION " + std::string(129, 'f') + " (int)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(SqlServerFunctionDropStatement(c.function.c_str(), SqlServerDoor())), c.drop)
            << c.function;
    }
}

}  // namespace
