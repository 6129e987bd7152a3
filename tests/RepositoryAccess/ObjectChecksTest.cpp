// Object queries without a test database: change-state texts per dialect, bound short names, pure answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "ScriptedRepositoryFixture.h"
#include "TemplateEngine/ClientSupport.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

using Orlevant::ObjectType;

class ObjectChecksTest : public VxlTest::ScriptedRepositoryTest {
protected:
    void TearDown() override {
        MetaDatabaseType = DbSqlServer;
        MetaTerminator = ";";
        ScriptedRepositoryTest::TearDown();
    }

    // The recorded statements that contain part.
    std::vector<std::string> SqlContaining(const std::string& part) const {
        std::vector<std::string> found;
        for (const std::string& sql : scripted->RecordedSql()) {
            if (sql.find(part) != std::string::npos) {
                found.push_back(sql);
            }
        }
        return found;
    }

    static VxlTest::ScriptedAnswer Rows(std::vector<std::string> columns,
                                        std::vector<std::vector<std::optional<std::string>>> rows) {
        return {SQL_SUCCESS, {{std::move(columns), std::move(rows)}}};
    }
};

TEST_F(ObjectChecksTest, ChangeStateQueryInEachRepositoryDialect) {
    const std::string head = "SELECT COUNT(1)\nFROM dbo.vx_dim_tab\nWHERE dt_obj_key = 7601\n";
    struct Case {
        int repositoryType;
        const char* terminator;
        std::string expected;
    };
    const Case cases[] = {
        {DbSqlServer, ";",
         head + "AND ISNULL(dt_updated, CONVERT(datetime, '19900101', 112))"
                " <= ISNULL(dt_dbmodified_dt, CONVERT(datetime, '30000101', 112));"},
        {DbTeradata, ";",
         head + "AND COALESCE(dt_updated, CAST('19900101' AS TIMESTAMP FORMAT 'Y4MMDD'))"
                " <= COALESCE(dt_dbmodified_dt, CAST('30000101' AS TIMESTAMP FORMAT 'Y4MMDD'));"},
        {DbDb2, ";",
         head + "AND COALESCE(dt_updated, TIMESTAMP('19900101000000'))"
                " <= COALESCE(dt_dbmodified_dt, TIMESTAMP('30000101000000'));"},
        {DbOracle, "",
         head + "AND NVL(dt_updated, TO_DATE('19900101', 'YYYYMMDD'))"
                " <= NVL(dt_dbmodified_dt, TO_DATE('30000101', 'YYYYMMDD'))"},
    };
    for (const Case& c : cases) {
        MetaDatabaseType = c.repositoryType;
        MetaTerminator = c.terminator;
        meta->IsObjectUnchangedSinceBuild(static_cast<int>(ObjectType::Dimension), 7601);
        const auto sql = SqlContaining("COUNT(1)");
        ASSERT_FALSE(sql.empty()) << c.repositoryType;
        EXPECT_EQ(sql.back(), c.expected) << "repository type " << c.repositoryType;
    }
}

TEST_F(ObjectChecksTest, ChangeStateAnswers) {
    struct Case {
        const char* name;
        VxlTest::ScriptedAnswer answer;
        int expected;
    };
    const Case cases[] = {
        {"metadata newer than the build", Rows({"n"}, {{"0"}}), 0},
        {"metadata not newer", Rows({"n"}, {{"1"}}), 1},
        {"a NULL count", Rows({"n"}, {{std::nullopt}}), 1},
        {"the check fails", {SQL_ERROR, {}, -1, "42S22", 207, "Invalid column name"}, 1},
    };
    int key = 7601;
    for (const Case& c : cases) {
        const std::string where = "dt_obj_key = " + std::to_string(++key);
        scripted->AnswerSqlContaining(where, c.answer);
        meta->lastError.Empty();
        EXPECT_EQ(meta->IsObjectUnchangedSinceBuild(static_cast<int>(ObjectType::Dimension), key), c.expected)
            << c.name;
        if (c.answer.result == SQL_ERROR) {
            EXPECT_NE(meta->lastError.Find("Attempt to check update times has failed!"), -1) << c.name;
            EXPECT_NE(meta->lastError.Find("Invalid column name"), -1) << c.name;
        }
    }
    // A type without a per-type table answers without asking the repository.
    const size_t before = scripted->RecordedSql().size();
    EXPECT_EQ(meta->IsObjectUnchangedSinceBuild(static_cast<int>(ObjectType::Procedure), 7601), 2);
    EXPECT_EQ(scripted->RecordedSql().size(), before);
}

TEST_F(ObjectChecksTest, ShortNameAndTableNameGoToTheDatabaseAsData) {
    scripted->AnswerSqlContaining("dt_short_name", Rows({"key", "table"}, {{"7", "T_ONE"}, {"9", std::nullopt}}));
    CString table = "O'Brien's table";
    int key = 0;
    EXPECT_TRUE(meta->FindObjectByShortName("ob'x", static_cast<int>(ObjectType::Dimension), &table, &key));
    EXPECT_EQ(key, 9);            // the last row wins
    EXPECT_EQ(table, "T_ONE");    // a NULL table name keeps the one read before
    const auto sql = SqlContaining("dt_short_name");
    ASSERT_EQ(sql.size(), 1u);
    EXPECT_EQ(sql[0],
              "SELECT dt_obj_key, dt_table_name FROM dbo.vx_dim_tab "
              "WHERE LTRIM(RTRIM(UPPER(dt_short_name))) = LTRIM(RTRIM(UPPER(?))) "
              "AND UPPER(dt_table_name) <> UPPER(?);");

    // Nothing to ask: an empty name, a type without a table of its own.
    EXPECT_FALSE(meta->FindObjectByShortName("", static_cast<int>(ObjectType::Dimension), nullptr, nullptr));
    EXPECT_FALSE(meta->FindObjectByShortName("x", static_cast<int>(ObjectType::Procedure), nullptr, nullptr));
    EXPECT_EQ(SqlContaining("short_name").size(), 1u);
}

TEST_F(ObjectChecksTest, ShortNameSearchFailures) {
    // Each case asks about another type, so that each has its own answer.
    struct Case {
        const char* name;
        ObjectType objectType;
        const char* shortNameColumn;
        VxlTest::ScriptedAnswer answer;
        bool found;
        int key;
        // What the last error text is, where the case sets it alone.
        std::string lastError = {};
    };
    const Case cases[] = {
        {"the search fails", ObjectType::FactTable, "ft_short_name",
         {SQL_ERROR, {}, -1, "42S22", 207, "Invalid column name"}, false, 0},
        {"no object uses the name", ObjectType::StageTable, "st_short_name", Rows({"key", "table"}, {}), false, 0},
        {"a fetch fails after a match", ObjectType::Aggregate, "at_short_name",
         {SQL_SUCCESS, {{{"key", "table"}, {{"5", "T"}, {"6", "U"}}, 1}}}, true, 5},
        // A name longer than its field, which only another program could store: cut,
        // it would be another table's. A load table's names are wider than the others'.
        {"the owner's table name is longer than its field", ObjectType::LoadTable, "lt_short_name",
         Rows({"key", "table"}, {{"8", std::string(257, 't')}}), false, 0,
         "The table name of object 8 is too long; maximum allowed length is 256."},
        {"another type's table name is longer than its field", ObjectType::Dimension, "dt_short_name",
         Rows({"key", "table"}, {{"4", std::string(65, 't')}}), false, 0,
         "The table name of object 4 is too long; maximum allowed length is 64."},
    };
    for (const Case& c : cases) {
        scripted->AnswerSqlContaining(c.shortNameColumn, c.answer);
        int key = 0;
        meta->lastError.Empty();
        CString table;
        EXPECT_EQ(meta->FindObjectByShortName("vxt7name", static_cast<int>(c.objectType), &table, &key), c.found)
            << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_TRUE(c.found || table.IsEmpty()) << c.name;
        if (!c.lastError.empty()) {
            EXPECT_EQ(meta->lastError.str(), c.lastError) << c.name;
        }
        if (c.answer.result == SQL_ERROR) {
            EXPECT_NE(meta->lastError.Find("Unable to determine if the short name exists"), -1) << c.name;
            EXPECT_NE(meta->lastError.Find("Invalid column name"), -1) << c.name;
        }
    }
}

TEST_F(ObjectChecksTest, TargetColorFromAttributeText) {
    struct Case {
        const char* text;
        int color;
    };
    const Case cases[] = {
        {"", 0},
        {"TGTOWNER=0003;own;", 0},
        {"TGTCOLOR=12;", 12},
        {"TGTOWNER=0003;own;TGTCOLOR=255;", 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meta->GetTargetColor(c.text), c.color) << c.text;
    }
}

TEST_F(ObjectChecksTest, UpdateKeyOnlyWhereTheTableHasTheColumn) {
    struct Case {
        ObjectType type;
        bool hasUpdateKey;
    };
    const Case cases[] = {
        {ObjectType::FactTable, true},
        {ObjectType::Dimension, true},
        {ObjectType::LoadTable, false},
        {ObjectType::Export, false},
    };
    for (const Case& c : cases) {
        const int type = static_cast<int>(c.type);
        EXPECT_EQ(meta->ObjectTypeHasUpdateKey(type), c.hasUpdateKey) << "type " << type;
    }
}

TEST_F(ObjectChecksTest, SchemaOfAnObject) {
    struct Case {
        const char* name;
        int effectiveDbType;
        const char* database;
        const char* schema;
        const char* expected;
    };
    const Case cases[] = {
        {"Hive takes the database", DbHive, "lake", "ignored", "lake"},
        {"Teradata takes the database", DbTeradata, "dw", "ignored", "dw"},
        {"SQL Server takes the schema", DbSqlServer, "dw", "sales", "sales"},
        {"SQL Server without schema", DbSqlServer, "dw", "", "dbo"},
        {"Hive without database", DbHive, "", "x", "default"},
    };
    for (const Case& c : cases) {
        structVxlObject object;
        object.effectiveDbType = c.effectiveDbType;
        object.database = c.database;
        object.schema = c.schema;
        EXPECT_EQ(meta->GetObjectSchema(object), c.expected) << c.name;
    }
}

TEST_F(ObjectChecksTest, QualifiedNamesRebuiltForTheEffectiveTypeWithoutAttributes) {
    structVxlObject object;
    object.objType = static_cast<int>(ObjectType::FactTable);
    object.dbType = DbOracle;
    object.effectiveDbType = DbSqlServer;
    object.database = "dw";
    object.schema = "sales";
    object.name = "orders";
    object.qualifiedName = "\"stale\"";
    meta->ResetObjectQualifiedNames(object);
    EXPECT_EQ(object.dbType, DbSqlServer);
    EXPECT_EQ(object.qualifiedName, "dw.sales.orders");
    EXPECT_EQ(object.sqlName, "dw.sales.orders");
    EXPECT_EQ(object.schemaQualifiedName, "sales.orders");
}

TEST_F(ObjectChecksTest, ColumnSourceTables) {
    auto list = MakeColumnList();
    struct Column {
        const char* source;
        int joinKind;
        const char* preJoinSource;
        const char* expected;
    };
    const Column columns[] = {
        {"stg_b", 0, "", "stg_b"},
        {"stg_a", 3, "PRE", "PRE"},        // joined through another object's pre-join source
        {"stg_a", 3, "", "stg_a"},          // without a pre-join source
        {"stg_a", 1, "OTHER", "stg_a"},     // an ordinary join keeps its table
        {"", 3, "PRE", ""},                 // no source table at all
        {"STG_B", 0, "", "STG_B"},
        {"stg_b", 0, "", "stg_b"},
    };
    for (const Column& c : columns) {
        structVxlColumn& column = list->columns[++list->count];
        column.srcTable = c.source;
        column.joinKind = c.joinKind;
        column.preJoinSource = c.preJoinSource;
        EXPECT_EQ(meta->GetColumnSourceTable(column), c.expected) << list->count;
    }
    EXPECT_EQ(meta->GetColumnSourceTables(*list), (std::set<CString>{"PRE", "STG_B", "stg_a", "stg_b"}));
}

// The process ids of this process's children whose program is the service operator.
std::vector<int> ServiceOperatorChildren() {
    std::vector<int> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // "pid (comm) state ppid ...": the name may hold blanks, so read after its ")".
        const auto nameEnd = line.rfind(')');
        std::istringstream rest(line.substr(nameEnd + 1));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == static_cast<int>(::getpid()) && line.find("(VxlServiceOpera") != std::string::npos) {
            children.push_back(std::stoi(line));
        }
    }
    return children;
}

TEST_F(ObjectChecksTest, OneTemplateClientSupportPerRepositoryAccessEndedWithTheConnections) {
    Orlevant::TemplateEngine::ClientSupport& first = meta->GetTemplateClientSupport();
    EXPECT_EQ(&meta->GetTemplateClientSupport(), &first);
    // The first request starts the service child; releasing the connections ends it.
    CString result;
    CString error;
    std::vector<CString> lines;
    ASSERT_TRUE(first.EvaluateSynchronous("T", 7, Orlevant::ObjectType::FactTable, "", 0x10033, result, error, lines))
        << error.str();
    const std::vector<int> children = ServiceOperatorChildren();
    ASSERT_EQ(children.size(), 1u);
    meta->ReleaseAllMetaConnections(true);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(children[0])))
        << "the service child " << children[0] << " is still there";
    EXPECT_TRUE(ServiceOperatorChildren().empty());
}

}  // namespace
