// Qualified object names, target attributes, and the repository-type forms of object SQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommonNonMfcLib/DatabaseType.h"
#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "ScopedDispatcher.h"
#include "ScriptedBackEnd.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/VxlConnection.h"

namespace {

class ObjectNamesTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        auto backEnd = std::make_unique<VxlTest::ScriptedBackEnd>();
        scripted = backEnd.get();
        dispatcher = std::make_unique<VxlTest::ScopedDispatcher>(VxlTest::BackEndList(std::move(backEnd)));
        InitializeMetaGlobals("Scripted", "repo", "pw", "dbo", "", "repo", GetParam(), 1);
        meta = std::make_unique<CVxlMetaCom>();
    }
    void TearDown() override {
        meta.reset();
        MetaIdentifierUser.Empty();
    }

    // The first recorded statement that contains part.
    std::string RecordedContaining(const std::string& part) {
        for (const std::string& sql : scripted->RecordedSql()) {
            if (sql.find(part) != std::string::npos) {
                return sql;
            }
        }
        return "(none with " + part + ")";
    }

    VxlTest::ScriptedBackEnd* scripted = nullptr;
    std::unique_ptr<VxlTest::ScopedDispatcher> dispatcher;
    std::unique_ptr<CVxlMetaCom> meta;
};

using QualifiedNamesTest = ObjectNamesTest;

TEST_P(QualifiedNamesTest, NamesFollowTheTargetDatabase) {
    using enum Orlevant::ObjectType;
    const struct {
        const char* name;
        int dbType;
        Orlevant::ObjectType objType;
        int targetKey;
        const char *database, *schema, *encapsulation;
        const char *qualified, *schemaQualified, *sqlName;
    } cases[] = {
        {"SQL Server without schema", DbSqlServer, FactTable, 1, "D", "", "", "D..N", "N", "D..N"},
        {"SQL Server with schema", DbSqlServer, FactTable, 1, "D", "S", "", "D.S.N", "S.N", "D.S.N"},
        {"SQL Server view", DbSqlServer, View, 1, "D ", "S", "", "D.S.N", "S.N", "S.N"},
        {"encapsulated", DbSqlServer, FactTable, 1, "D", "S", "\"\"", "\"D\".\"S\".N", "\"S\".N", "\"D\".\"S\".N"},
        {"Teradata without target", DbTeradata, FactTable, 0, "D ", "S", "", "D.N", "D.N", "D.N"},
        {"Teradata with target", DbTeradata, FactTable, 1, "D", "", "", "D.N", "N", "D.N"},
        {"Oracle", DbOracle, FactTable, 1, "D", "S", "", "S.N", "S.N", "S.N"},
        {"Hive", DbHive, FactTable, 1, "D", "", "", "D.N", "N", "D.N"},
    };
    for (const auto& c : cases) {
        structVxlObject object;
        object.name = "N";
        object.dbType = object.effectiveDbType = c.dbType;
        object.objType = static_cast<int>(c.objType);
        object.targetKey = c.targetKey;
        object.database = c.database;
        object.schema = c.schema;
        structVxlTargetAttributes attributes;
        attributes.encapsulation = c.encapsulation;
        meta->BuildObjectQualifiedNames(object, attributes);
        EXPECT_EQ(object.qualifiedName, c.qualified) << c.name;
        EXPECT_EQ(object.schemaQualifiedName, c.schemaQualified) << c.name;
        EXPECT_EQ(object.sqlName, c.sqlName) << c.name;
    }

    structVxlTargetAttributes attributes;
    attributes.text = "TGTCOLOR=000000255;TGTOWNER=;TGTENCAP=\"\";TGTTEMPDB=tmp";
    meta->ParseTargetAttributes(attributes);
    EXPECT_EQ(attributes.color, 255);
    EXPECT_EQ(attributes.owner, "");     // empty value
    EXPECT_EQ(attributes.encapsulation, "\"\"");
    EXPECT_EQ(attributes.tempDatabase, "");  // no closing ";"
}

INSTANTIATE_TEST_SUITE_P(SqlServerRepository, QualifiedNamesTest, ::testing::Values(DbSqlServer));

// Statements whose text depends on the repository's own database type.
TEST_P(ObjectNamesTest, RepositoryTypeFormsOfTheObjectQueries) {
    const int repository = GetParam();
    structVxlObject object;
    object.objKey = 7;
    ObjectLookupResult result;
    meta->GetObject(result, object, structVxlObjectLookup{0, true, true, true});
    const std::string objectRow = RecordedContaining("FROM vx_obj_object");
    EXPECT_NE(objectRow.find(repository == DbOracle ? "nvl(dt_target_key,0)" : "coalesce(dt_target_key,0)"),
              std::string::npos)
        << objectRow;
    EXPECT_EQ(objectRow.find("db_name()") != std::string::npos, repository == DbSqlServer) << objectRow;

    // No primary-index header and no unique setting: the marked columns decide.
    scripted->AnswerSqlContaining("vx_index_header", {SQL_SUCCESS, {{{"k", "n", "u", "a"}, {}}}});
    scripted->AnswerSqlContaining("primary_index_unique", {SQL_SUCCESS, {{{"u"}, {}}}});
    int key = 0, hasIndex = 0, unique = 0;
    CString name, columns;
    const int fact = static_cast<int>(Orlevant::ObjectType::FactTable);
    meta->GetPrimaryIndex(fact, 7, key, name, hasIndex, unique, columns, 0);
    const std::string keyColumns = RecordedContaining("fc_primary_index_ind");
    const char* marked = repository == DbOracle     ? "NVL(LTRIM(RTRIM(fc_primary_index_ind)),'N') <> 'N'"
                         : repository == DbTeradata ? "TRIM ( BOTH FROM fc_primary_index_ind)"
                                                    : "LTRIM ( RTRIM ( fc_primary_index_ind))";
    EXPECT_NE(keyColumns.find(marked), std::string::npos) << keyColumns;
    EXPECT_EQ(keyColumns.back(), repository == DbOracle ? 'd' : ';') << keyColumns;  // no terminator on Oracle
}

INSTANTIATE_TEST_SUITE_P(RepositoryTypes, ObjectNamesTest, ::testing::Values(DbSqlServer, DbDb2, DbTeradata, DbOracle),
                         [](const ::testing::TestParamInfo<int>& parameter) {
                             return std::string(parameter.param == DbSqlServer  ? "SqlServer"
                                                : parameter.param == DbDb2      ? "Db2"
                                                : parameter.param == DbTeradata ? "Teradata"
                                                                                : "Oracle");
                         });

}  // namespace
