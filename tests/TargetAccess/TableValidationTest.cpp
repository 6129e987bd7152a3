// Tables validated against the repository and re-created with their rows on the test databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "TargetAccess/TableChangeList.h"
#include "TargetAccess/TargetOperations.h"
#include "TargetTestFixture.h"
#include "RepositoryAccess/TableAttributeRequest.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierText.h"
#include "_COMMON/SqlLiterals.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr VxlTest::KeyRange kTableValidationKeys = VxlTest::RepositoryKeys("TableValidationTest");

constexpr int kTableValidationConnection = kTableValidationKeys.Key(10);
constexpr int kTableValidationObjectKey = kTableValidationKeys.Key(11);
// As many copy names as a re-creation tries.
constexpr int kCopyNamesTaken = 100;

class TableValidationTest : public VxlTest::RealTargetTest {
protected:
    TableValidationTest() : RealTargetTest(kTableValidationKeys, kTableValidationConnection) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@11, 'vxl_t83', 5)");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                    "fc_nulls_flag, fc_default_value) VALUES "
                    "(@11, @11, 1, 'id', 'integer', 'N', NULL), "
                    "(@12, @11, 2, 'label', 'varchar(20)', 'Y', '''none'''), "
                    "(@13, @11, 3, 'amount', 'decimal(10,2)', 'Y', NULL), "
                    "(@14, @11, 4, 'note', 'varchar(200)', 'Y', NULL)");
    }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key = @11");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @11");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @11");
        for (const char* table : {"vxl_t83", "wc_copy_1", "wc_copy_2"}) {
            db->Execute(std::string("DROP TABLE IF EXISTS ") + table);
        }
    }

    // The PostgreSQL family's form on PostgreSQL; on SQLite the type read through the
    // driver's own catalog calls.
    int TypeOfDatabase() const { return IsPostgreSql() ? DbParAccel : DbOther; }

    static structVxlObject Table(int dbType, int connectKey = kTableValidationConnection) {
        structVxlObject object;
        object.loaded = true;
        object.objKey = kTableValidationObjectKey;
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = connectKey;
        object.dbType = dbType;
        object.effectiveDbType = dbType;
        object.typeName = "Fact Table";
        object.name = "vxl_t83";
        object.schema = "public";
        object.qualifiedName = "vxl_t83";
        object.sqlName = "vxl_t83";
        object.schemaQualifiedName = "public.vxl_t83";
        return object;
    }

    std::string Scalar(const std::string& sql) { return db->Scalar(sql).value_or("NULL"); }

    // Every entry of the list as "kind|column key|name|description|statements".
    static std::vector<std::string> Entries(const structVxlTableChangeList& list) {
        std::vector<std::string> entries;
        for (int i = 0; i < list.count; ++i) {
            entries.push_back(std::to_string(list.kinds[i]) + "|" + std::to_string(static_cast<int>(list.columnKeys[i])) +
                              "|" + list.names[i].str() + "|" + list.descriptions[i].str() + "|" +
                              list.statements[i].str());
        }
        return entries;
    }
};

TEST_P(TableValidationTest, AMatchingTableValidatesOk) {
    if (IsPostgreSql()) {
        db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, label varchar(20) DEFAULT 'none', "
                    "amount decimal(10,2), note varchar(200))");
    } else {
        // The columns read through the SQLite driver's catalog call carry no defaults.
        db->Execute("UPDATE vx_fact_col SET fc_default_value = NULL WHERE fc_col_key = @12");
        db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, label varchar(20), amount decimal(10,2), "
                    "note varchar(200))");
    }
    structVxlTableChangeList changes;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(TypeOfDatabase()), changes, 0)) << operations->lastError.str();
    EXPECT_EQ(Entries(changes), std::vector<std::string>{"0|0|vxl_t83|Validate OK.\n|"});

    // Quiet lists get nothing for a table without differences; entries accumulate.
    structVxlTableChangeList quiet;
    quiet.quiet = 1;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(TypeOfDatabase()), quiet, 0));
    EXPECT_EQ(quiet.count, 0);
    ASSERT_TRUE(operations->ValidateTargetTable(Table(TypeOfDatabase()), changes, 0));
    EXPECT_EQ(changes.count, 2);
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// A real column name that is no plain identifier ("Order Date") comes back from the
// catalog as the quoted identifier that reaches it: the table validates against a
// repository that writes it so, instead of being refused.
TEST_P(TableValidationTest, AColumnNamedWithABlankValidatesByItsQuotedName) {
    db->Execute("UPDATE vx_fact_col SET fc_col_name = '\"Order Date\"', fc_default_value = NULL "
                "WHERE fc_col_key = @12");
    db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, \"Order Date\" varchar(20), amount decimal(10,2), "
                "note varchar(200))");
    structVxlTableChangeList changes;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(TypeOfDatabase()), changes, 0)) << operations->lastError.str();
    EXPECT_EQ(Entries(changes), std::vector<std::string>{"0|0|vxl_t83|Validate OK.\n|"});
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

// Names the catalog keeps in their own spelling: words of the language, a name in
// capitals. An unchanged table validates, with nothing to rename, add or drop.
TEST_P(TableValidationTest, ColumnsNamedByWordsOfTheLanguageValidateUnchanged) {
    // Text columns alone: the Other type's comparison of the driver's type names is not
    // what this is about.
    const char* names[] = {"\"order\"", "\"select\"", "\"user\"", "\"MixedCase\""};
    for (int i = 0; i < 4; ++i) {
        db->Execute("UPDATE vx_fact_col SET fc_col_name = '" + std::string(names[i]) +
                    "', fc_data_type = 'varchar(20)', fc_nulls_flag = 'Y', fc_default_value = NULL "
                    "WHERE fc_col_key = @1" + std::to_string(i + 1));
    }
    db->Execute("CREATE TABLE vxl_t83 (\"order\" varchar(20), \"select\" varchar(20), \"user\" varchar(20), "
                "\"MixedCase\" varchar(20))");
    // Behind the Other type PostgreSQL's catalog is read through the driver too.
    std::vector<int> types = {TypeOfDatabase()};
    if (IsPostgreSql()) {
        types.push_back(DbOther);
    }
    for (const int dbType : types) {
        SCOPED_TRACE(dbType);
        structVxlTableChangeList changes;
        ASSERT_TRUE(operations->ValidateTargetTable(Table(dbType), changes, 0)) << operations->lastError.str();
        EXPECT_EQ(Entries(changes), std::vector<std::string>{"0|0|vxl_t83|Validate OK.\n|"});
    }
}

// The catalog queries of the PostgreSQL family need PostgreSQL, so these run on it alone.
using TableValidationOnPostgreSqlTest = TableValidationTest;

// Names the catalog lists go into the copy quoted, in the catalog's spelling: a word
// that is also a function of the session (user, current_date) copies the column, not
// the session's value, and a reserved word or a name in capitals copies at all.
TEST_P(TableValidationOnPostgreSqlTest, ColumnsNamedByWordsOfTheLanguageAreCopiedAsThemselves) {
    const struct {
        const char* what;
        const char* names[4];
        const char* types[4];
        const char* rows;
        const char* read;
        const char* expected;
    } cases[] = {
        {"words that are functions of the session",
         {"id", "\"user\"", "\"current_date\"", "\"current_user\""},
         {"integer", "varchar(20)", "date", "varchar(20)"},
         "(1, 'alice', '2001-02-03', 'bob'), (2, 'carol', '2002-03-04', 'dave')",
         "id || ':' || \"user\" || ':' || \"current_date\" || ':' || \"current_user\"",
         "1:alice:2001-02-03:bob,2:carol:2002-03-04:dave"},
        {"a word of the session over an integer",
         {"id", "\"session_user\"", "\"current_timestamp\"", "note"},
         {"integer", "integer", "date", "varchar(20)"},
         "(1, 11, '2001-02-03', 'x'), (2, 22, '2002-03-04', NULL)",
         "id || ':' || \"session_user\" || ':' || \"current_timestamp\" || ':' || COALESCE(note, '-')",
         "1:11:2001-02-03:x,2:22:2002-03-04:-"},
        {"reserved words and a name in capitals",
         {"\"order\"", "\"select\"", "\"MixedCase\"", "note"},
         {"integer", "varchar(20)", "integer", "varchar(20)"},
         "(1, 'one', 10, NULL), (2, 'two', 20, 'y')",
         "\"order\" || ':' || \"select\" || ':' || \"MixedCase\" || ':' || COALESCE(note, '-')",
         "1:one:10:-,2:two:20:y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->Execute("DROP TABLE IF EXISTS vxl_t83");
        std::string columns;
        for (int i = 0; i < 4; ++i) {
            db->Execute("UPDATE vx_fact_col SET fc_col_name = '" + std::string(c.names[i]) + "', fc_data_type = '" +
                        c.types[i] + "', fc_nulls_flag = 'Y', fc_default_value = NULL WHERE fc_col_key = @1" +
                        std::to_string(i + 1));
            columns += (i == 0 ? "" : ", ") + std::string(c.names[i]) + " " + c.types[i];
        }
        db->Execute("CREATE TABLE vxl_t83 (" + columns + ")");
        db->Execute(std::string("INSERT INTO vxl_t83 VALUES ") + c.rows);
        ASSERT_TRUE(linked->meta->SetTableAttribute(kTableValidationObjectKey, RequestTargetText,
                                                    CString(("CREATE TABLE $OBJECT$ (" + columns + ")").c_str())));
        EXPECT_TRUE(operations->RecreateTableWithData(Table(DbGreenplum), true, false)) << operations->lastError.str();
        const std::string read = std::string("SELECT string_agg(") + c.read + ", ',' ORDER BY " + c.names[0] + ")";
        EXPECT_EQ(Scalar(read + " FROM vxl_t83"), c.expected);
        structVxlTableChangeList changes;
        ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), changes, 0)) << operations->lastError.str();
        EXPECT_EQ(Entries(changes), std::vector<std::string>{"0|0|vxl_t83|Validate OK.\n|"});
    }
}

TEST_P(TableValidationOnPostgreSqlTest, ColumnsInAnotherOrderAreNotedEvenWhenQuiet) {
    db->Execute("CREATE TABLE vxl_t83 (label varchar(20) DEFAULT 'none', id integer NOT NULL, "
                "amount decimal(10,2), note varchar(200))");
    structVxlTableChangeList changes;
    changes.quiet = 1;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), changes, 0)) << operations->lastError.str();
    EXPECT_EQ(Entries(changes),
              std::vector<std::string>{"0|0|vxl_t83|Columns validate OK - but different column order.\n|"});
}

TEST_P(TableValidationOnPostgreSqlTest, ChangedColumnsGetStatementsThatBringTheTableIntoLine) {
    db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, title varchar(20) DEFAULT 'none', amount integer, "
                "note varchar(200) NOT NULL, extra integer)");
    db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                "fc_nulls_flag, fc_default_value) VALUES (@15, @11, 5, 'added_at', 'date', 'Y', NULL)");
    structVxlTableChangeList changes;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), changes, 0)) << operations->lastError.str();
    const std::vector<std::string> expected = {
        kTableValidationKeys.Fill(
            "16|@12|vxl_t83 - label|Alter name from title.|ALTER TABLE vxl_t83 RENAME COLUMN \"title\" TO "
            "label{VX_EOS}"),
        kTableValidationKeys.Fill("32|@13|vxl_t83 - amount|Alter data type to decimal(10,2).|"
                                  "ALTER TABLE vxl_t83 ALTER COLUMN amount TYPE decimal(10,2){VX_EOS}"),
        kTableValidationKeys.Fill(
            "64|@14|vxl_t83 - note|Alter nulls to TRUE.|ALTER TABLE vxl_t83 ALTER COLUMN note DROP NOT "
            "NULL{VX_EOS}"),
        kTableValidationKeys.Fill(
            "8|@15|vxl_t83 - added_at|Add Column added_at.|ALTER TABLE vxl_t83 ADD added_at date NULL {VX_EOS}"),
        // The texts name the columns as the catalog spells them; only the statements quote them.
        "256|-1|vxl_t83 - extra|Drop Column extra.|",
    };
    EXPECT_EQ(Entries(changes), expected);

    // The statements run as they are; with the dropped column gone the table matches.
    for (int i = 0; i < changes.count; ++i) {
        CString statements = changes.statements[i];
        statements.Replace("{VX_EOS}", "");
        if (!statements.IsEmpty()) {
            db->Execute(statements.str());
        }
    }
    db->Execute("ALTER TABLE vxl_t83 DROP COLUMN extra");
    structVxlTableChangeList again;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), again, 0)) << operations->lastError.str();
    EXPECT_EQ(Entries(again), std::vector<std::string>{"0|0|vxl_t83|Validate OK.\n|"});
}

TEST_P(TableValidationOnPostgreSqlTest, AMissingTableGetsItsCreateStatementsWithoutSeparators) {
    structVxlObject table = Table(DbParAccel);
    ASSERT_TRUE(operations->CreateTable(table, false, false, false, false, 1, false));
    CString created = operations->statementLog;
    created.Replace("{VX_EOS}", "");
    operations->statementLog = "earlier{VX_EOS}";

    structVxlTableChangeList changes;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), changes, 0)) << operations->lastError.str();
    ASSERT_EQ(changes.count, 1);
    EXPECT_EQ(Entries(changes).front(), "1|0|vxl_t83|vxl_t83 does not exist.\n|" + created.str());
    EXPECT_EQ(created.Find("CREATE TABLE vxl_t83"), 0) << created.str();
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'vxl_t83'"), "0");
}

TEST_P(TableValidationOnPostgreSqlTest, AFailedExistenceTestIsNoMissingTable) {
    structVxlTableChangeList changes;
    EXPECT_FALSE(operations->ValidateTargetTable(Table(DbParAccel, kTableValidationKeys.Key(99)), changes, 0));
    EXPECT_EQ(changes.count, 0);
}

TEST_P(TableValidationOnPostgreSqlTest, ATableIsRecreatedWithItsRowsUnderTheFirstFreeCopyName) {
    db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, title varchar(20), amount integer, gone integer)");
    db->Execute("INSERT INTO vxl_t83 VALUES (1, 'one', 10, 0), (2, 'two', 20, 0)");
    db->Execute("CREATE TABLE wc_copy_1 (a integer)");
    // Generated Greenplum storage clauses are more than PostgreSQL takes; the stored
    // statement names the table it makes by the token.
    ASSERT_TRUE(linked->meta->SetTableAttribute(kTableValidationObjectKey, RequestTargetText,
                                                "CREATE TABLE $OBJECT$ (id integer NOT NULL, label varchar(20) "
                                                "DEFAULT 'none', amount decimal(10,2), note varchar(200))"));
    ASSERT_TRUE(operations->RecreateTableWithData(Table(DbGreenplum), true, false)) << operations->lastError.str();
    EXPECT_EQ(Scalar("SELECT string_agg(id || ':' || label || ':' || amount || ':' || COALESCE(note, '-'), ',' "
                     "ORDER BY id) FROM vxl_t83"),
              "1:one:10.00:-,2:two:20.00:-");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'wc_copy_2'"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM wc_copy_1"), "0");  // the table in the way stays
    const CString& log = operations->statementLog;
    EXPECT_EQ(log.Find("CREATE TABLE wc_copy_2"), 0) << log.str();
    EXPECT_NE(log.Find("DROP TABLE vxl_t83 CASCADE{VX_EOS}ALTER TABLE wc_copy_2 RENAME TO vxl_t83{VX_EOS}"), -1)
        << log.str();
    EXPECT_EQ(log.Find("INSERT INTO"), -1) << log.str();
}

// A column whose name has a blank is renamed, and its rows copied, by its quoted name.
TEST_P(TableValidationOnPostgreSqlTest, ColumnsNamedWithBlanksAreRenamedAndCopiedByTheirQuotedNames) {
    db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, \"Old \"\"Label\"\"\" varchar(20) DEFAULT 'none', "
                "amount decimal(10,2), note varchar(200))");
    structVxlTableChangeList changes;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), changes, 0)) << operations->lastError.str();
    EXPECT_EQ(Entries(changes), std::vector<std::string>{kTableValidationKeys.Fill(
                                    "16|@12|vxl_t83 - label|Alter name from Old \"Label\".|"
                                    "ALTER TABLE vxl_t83 RENAME COLUMN \"Old \"\"Label\"\"\" TO label{VX_EOS}")});
    CString statements = changes.statements[0];
    statements.Replace("{VX_EOS}", "");
    db->Execute(statements.str());
    structVxlTableChangeList again;
    ASSERT_TRUE(operations->ValidateTargetTable(Table(DbParAccel), again, 0)) << operations->lastError.str();
    EXPECT_EQ(Entries(again), std::vector<std::string>{"0|0|vxl_t83|Validate OK.\n|"});

    db->Execute("DROP TABLE vxl_t83");
    db->Execute("UPDATE vx_fact_col SET fc_col_name = '\"Order Date\"' WHERE fc_col_key = @12");
    db->Execute("CREATE TABLE vxl_t83 (id integer NOT NULL, \"Order Date\" varchar(20), amount integer, note varchar(200))");
    db->Execute("INSERT INTO vxl_t83 VALUES (1, 'one', 10, NULL), (2, 'two', 20, 'x')");
    ASSERT_TRUE(linked->meta->SetTableAttribute(kTableValidationObjectKey, RequestTargetText,
                                                "CREATE TABLE $OBJECT$ (id integer NOT NULL, \"Order Date\" "
                                                "varchar(20) DEFAULT 'none', amount decimal(10,2), note varchar(200))"));
    ASSERT_TRUE(operations->RecreateTableWithData(Table(DbGreenplum), true, false)) << operations->lastError.str();
    EXPECT_EQ(Scalar("SELECT string_agg(id || ':' || \"Order Date\" || ':' || amount || ':' || COALESCE(note, '-'), "
                     "',' ORDER BY id) FROM vxl_t83"),
              "1:one:10.00:-,2:two:20.00:x");
    EXPECT_TRUE(view.CallsOf("ShowErrorMessage").empty());
}

TEST_P(TableValidationOnPostgreSqlTest, NoCopyIsMadeWhenTheExistenceTestFails) {
    EXPECT_FALSE(operations->RecreateTableWithData(Table(DbGreenplum, kTableValidationKeys.Key(99)), true, false));
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

// Columns whose names differ only by blanks or letter case, each re-created with its
// own values: a name stays as the catalog spells it and pairs with its own name first.
struct KeptColumnsCase {
    const char* what;
    int dbType;  // Greenplum's statements and catalog are PostgreSQL's
    bool postgreSqlOnly;  // SQLite takes no two names that differ only in letter case
    const char* columns;  // the table's columns after id, each an integer
    std::vector<const char*> repositoryNames;  // after id, in the repository's order
    const char* values;  // of the row after id 1
    const char* shown;  // the columns joined by ':'
    const char* expected;
};

TEST_P(TableValidationTest, ColumnsWhoseNamesDifferByBlanksOrCaseKeepTheirValues) {
    const KeptColumnsCase cases[] = {
        {"a trailing blank beside the plain name", DbGreenplum, true, "a integer, \"a \" integer", {"a", "\"a \""},
         "10, 20", "a || ':' || \"a \"", "10:20"},
        {"a trailing blank beside the plain name", DbOther, false, "a integer, \"a \" integer", {"\"a \"", "a"},
         "10, 20", "a || ':' || \"a \"", "10:20"},
        {"a trailing blank alone", DbOther, false, "\"b \" integer", {"\"b \""}, "30", "\"b \"", "30"},
        {"a leading blank", DbOther, false, "a integer, \" a\" integer", {"\" a\"", "a"}, "10, 20",
         "a || ':' || \" a\"", "10:20"},
        {"letter case", DbOther, true, "\"Ab\" integer, ab integer", {"ab", "\"Ab\""}, "10, 20",
         "\"Ab\" || ':' || ab", "10:20"},
        {"a sharp s and its capitals", DbOther, true, "\"Stra\xC3\x9F" "e\" integer, \"STRASSE\" integer, strasse integer",
         {"strasse", "\"STRASSE\"", "\"Stra\xC3\x9F" "e\""}, "1, 2, 3",
         "\"Stra\xC3\x9F" "e\" || ':' || \"STRASSE\" || ':' || strasse", "1:2:3"},
    };
    for (const KeptColumnsCase& c : cases) {
        if (c.postgreSqlOnly && !IsPostgreSql()) {
            continue;
        }
        SCOPED_TRACE(std::string(c.what) + " on " + DatabaseTypeName(c.dbType).str());
        db->Execute("DROP TABLE IF EXISTS vxl_t83");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @11");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key = @11");
        // The type as the catalog the type reads names it: PostgreSQL's driver says "int4".
        const std::string type = IsPostgreSql() && c.dbType == DbOther ? "'int4'" : "'integer'";
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                    "fc_nulls_flag) VALUES (@11, @11, 1, 'id', " + type + ", 'N')");
        int order = 1;
        for (const char* name : c.repositoryNames) {
            ++order;
            db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_order, fc_col_name, fc_data_type, "
                        "fc_nulls_flag) VALUES (" + std::to_string(kTableValidationKeys.Key(10 + order)) +
                        ", @11, " + std::to_string(order) + ", " + SqlTextLiteral(name).str() + ", " + type + ", 'Y')");
        }
        db->Execute(std::string("CREATE TABLE vxl_t83 (id integer NOT NULL, ") + c.columns + ")");
        db->Execute(std::string("INSERT INTO vxl_t83 VALUES (1, ") + c.values + ")");
        // Nothing to change: every column finds its own. Greenplum's own catalog
        // queries are more than PostgreSQL has; ParAccel reads the same columns.
        const int validatedAs = c.dbType == DbGreenplum ? DbParAccel : c.dbType;
        structVxlTableChangeList changes;
        ASSERT_TRUE(operations->ValidateTargetTable(Table(validatedAs), changes, 0)) << operations->lastError.str();
        const std::vector<std::string> entries = Entries(changes);
        ASSERT_EQ(entries.size(), 1u) << entries.front();
        EXPECT_EQ(entries.front().rfind("0|0|vxl_t83|", 0), 0u) << entries.front();
        // Each repository column pairs with the catalog's column of its own name: the
        // copy of a re-creation takes each one's values from that column.
        structVxlObject table = Table(c.dbType);
        auto databaseColumns = MakeColumnList();
        ASSERT_TRUE(operations->GetDatabaseColumns(table, *databaseColumns)) << operations->lastError.str();
        auto repositoryColumns = MakeColumnList();
        repositoryColumns->columns[++repositoryColumns->count].colName = "id";
        for (const char* name : c.repositoryNames) {
            repositoryColumns->columns[++repositoryColumns->count].colName = name;
        }
        std::vector<int> databaseMatches;
        std::vector<int> repositoryMatches;
        Orlevant::TargetAccess::TargetOperations::MatchColumns(c.dbType, *databaseColumns, *repositoryColumns,
                                                               databaseMatches, repositoryMatches);
        for (int i = 1; i <= repositoryColumns->count; ++i) {
            const CString& name = repositoryColumns->columns[i].colName;
            const int partner = repositoryMatches[static_cast<std::size_t>(i)];
            ASSERT_GT(partner, 0) << name.str();
            EXPECT_EQ(IdentifierText(databaseColumns->columns[partner].colName, c.dbType), IdentifierText(name, c.dbType))
                << name.str();
        }
        // The Other type's rename is no statement the test databases take: Greenplum's is.
        if (c.dbType != DbGreenplum) {
            continue;
        }
        // Generated Greenplum storage clauses are more than PostgreSQL takes.
        ASSERT_TRUE(linked->meta->SetTableAttribute(kTableValidationObjectKey, RequestTargetText,
                                                    CString("CREATE TABLE $OBJECT$ (id integer NOT NULL, ") +
                                                        c.columns + ")"));
        ASSERT_TRUE(operations->RecreateTableWithData(Table(c.dbType), true, false)) << operations->lastError.str();
        EXPECT_EQ(Scalar(std::string("SELECT ") + c.shown + " FROM vxl_t83"), c.expected)
            << operations->statementLog.str();
    }
}

TEST_P(TableValidationTest, TheSearchForACopyNameEndsWhenAllAreTaken) {
    db->Execute("CREATE TABLE vxl_t83 (id integer)");
    // One transaction each, so SQLite writes its file once and not a hundred times.
    const auto eachCopy = [this](const char* statement) {
        db->Execute("BEGIN");
        for (int number = 1; number <= kCopyNamesTaken; ++number) {
            db->Execute(statement + std::to_string(number) + (*statement == 'C' ? " (a integer)" : ""));
        }
        db->Execute("COMMIT");
    };
    eachCopy("DROP TABLE IF EXISTS wc_copy_");
    eachCopy("CREATE TABLE wc_copy_");
    EXPECT_FALSE(operations->RecreateTableWithData(Table(DbOther), true, false));
    EXPECT_EQ(operations->lastError,
              "No free name for a copy of vxl_t83 was found: wc_copy_1 to wc_copy_100 exist.");
    EXPECT_EQ(view.CallsOf("ShowErrorMessage").size(), 1u);
    EXPECT_TRUE(operations->statementLog.IsEmpty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vxl_t83"), "0");
    eachCopy("DROP TABLE wc_copy_");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, TableValidationTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);
INSTANTIATE_TEST_SUITE_P(PostgreSql, TableValidationOnPostgreSqlTest, VxlTest::PostgreSqlAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
