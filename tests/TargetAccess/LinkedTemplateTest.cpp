// Statements generated from linked templates through the stand-in template engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "OdbcClientLib/ScopeExit.h"
#include "RawHttpPeer.h"
#include "RecordingView.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositorySuite.h"
#include "ScopedVariable.h"
#include "TargetTestFixture.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/VxlObject.h"

namespace {

using Orlevant::CVxlTemplateCom;
using Orlevant::ObjectType;
using Orlevant::TemplateUsage;

constexpr VxlTest::KeyRange kLinkedTemplateKeys = VxlTest::RepositoryKeys("LinkedTemplateTest");

constexpr std::uint32_t kLinkedTemplateCreateDdl = 0x10033;
constexpr int kLinkedTemplateTable = kLinkedTemplateKeys.Key(81);
constexpr int kLinkedTemplateTemplate = kLinkedTemplateKeys.Key(91);

class LinkedTemplateTest : public VxlTest::RepositorySuite {
protected:
    LinkedTemplateTest() : RepositorySuite(kLinkedTemplateKeys) {}

    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@81, 'TEMPLATED', 5)");
        linked = std::make_unique<VxlTest::LinkedOperations>(view);
    }
    void TearDown() override {
        linked.reset();
        RepositorySuite::TearDown();
    }
    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @80 AND @99");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @80 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @80 AND @99");
    }
    // Links a template of that name to the table for create DDL.
    void LinkTemplate(const std::string& name) {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@91, 'T8391', 4)");
        db->Execute("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@91, '" + name + "', '6')");
        ASSERT_TRUE(CVxlTemplateCom::SetTemplateLink(linked->meta.get(), kLinkedTemplateTable,
                                                     static_cast<int>(ObjectType::FactTable),
                                                     TemplateUsage::FromPacked(kLinkedTemplateCreateDdl),
                                                     kLinkedTemplateTemplate))
            << linked->meta->lastError.str();
    }
    structVxlObject Table() const {
        structVxlObject object;
        object.objKey = kLinkedTemplateTable;
        object.objType = static_cast<int>(ObjectType::FactTable);
        return object;
    }
    Orlevant::TargetAccess::TargetOperations& Operations() { return *linked->operations; }

    VxlTest::RecordingView view;
    std::unique_ptr<VxlTest::LinkedOperations> linked;
};

TEST_P(LinkedTemplateTest, AFilledStatementIsLeftAlone) {
    LinkTemplate("T8391");
    CString statement = "CREATE TABLE x (a int)";
    OperationType language('0');
    Operations().lastError = "earlier";
    EXPECT_FALSE(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language));
    EXPECT_EQ(statement, "CREATE TABLE x (a int)");
    EXPECT_EQ(Operations().lastError, "earlier");
}

TEST_P(LinkedTemplateTest, WithoutALinkTheCallerGeneratesItself) {
    CString statement;
    OperationType language('0');
    Operations().lastError = "earlier";
    EXPECT_FALSE(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language));
    EXPECT_EQ(statement, "");
    EXPECT_EQ(Operations().lastError, "");
}

TEST_P(LinkedTemplateTest, ALinkedTemplateGivesTheStatement) {
    LinkTemplate("T8391");
    CString statement;
    OperationType language('0');
    ASSERT_TRUE(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language))
        << Operations().lastError.str();
    EXPECT_EQ(statement.Left(6), "T8391:");
    EXPECT_NE(statement.Find(kLinkedTemplateKeys.KeyText(81).c_str()), -1) << statement.str();
    EXPECT_EQ(Operations().lastError, "");
    // The caller learns the template's script language.
    const auto found = CVxlTemplateCom::FindLinkedTemplate(linked->meta.get(), kLinkedTemplateTable,
                                                           static_cast<int>(ObjectType::FactTable),
                                                           TemplateUsage::FromPacked(kLinkedTemplateCreateDdl));
    ASSERT_TRUE(found);
    EXPECT_TRUE(language == found->GetScriptLanguage());
    EXPECT_FALSE(language == OperationType('0'));
    // An index whose parent key is unknown looks its template up under its own key.
    structVxlObject index = Table();
    index.objType = static_cast<int>(ObjectType::Index);
    index.parentKey = 0;
    statement.Empty();
    EXPECT_FALSE(Operations().GenerateFromLinkedTemplate(index, kLinkedTemplateCreateDdl, statement, language));
    EXPECT_EQ(Operations().lastError, "");
    // With its parent known, it uses the parent's template for its own key.
    index.objKey = kLinkedTemplateKeys.Key(82);
    index.parentKey = kLinkedTemplateTable;
    index.parentType = static_cast<int>(ObjectType::FactTable);
    ASSERT_TRUE(Operations().GenerateFromLinkedTemplate(index, kLinkedTemplateCreateDdl, statement, language));
    EXPECT_EQ(statement.Left(6), "T8391:");
    EXPECT_NE(statement.Find(kLinkedTemplateKeys.KeyText(82).c_str()), -1) << statement.str();
}

TEST_P(LinkedTemplateTest, AnEngineFailureStopsWithItsTextAndLog) {
    // The stand-in engine knows no template named "missing".
    LinkTemplate("missing");
    CString statement;
    OperationType language('0');
    EXPECT_FALSE(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language));
    EXPECT_NE(Operations().lastError.Find("template missing not found"), -1) << Operations().lastError.str();
    EXPECT_EQ(statement, "");
    // The engine's log lines are in the statement log, each with the separator.
    EXPECT_NE(Operations().statementLog.Find("ready{VX_EOS}"), -1) << Operations().statementLog.str();
}

// A proxy on the way may send interim replies before the engine's own: the final
// reply decides, the template's text or the engine's failure. A final reply without
// a body is a template that rendered to nothing: evaluated, with the empty text, so
// the caller goes on with a statement of its own.
TEST_P(LinkedTemplateTest, TheEnginesReplyAfterAnInterimOneDecides) {
    LinkTemplate("T8391");
    const std::string text = "CREATE TABLE templated (a int)";
    const std::string error = R"({"message":"the engine failed","developerMessage":"d","status":500})";
    struct Case {
        const char* name;
        std::string reply;
        bool generated;
        std::string statement;
    };
    const Case cases[] = {
        {"100 Continue before the text",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
             std::to_string(text.size()) + "\r\n\r\n" + text,
         true, text},
        {"103 Early Hints before a failure",
         "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 500 Internal Server Error\r\n"
         "Content-Type: application/json\r\nContent-Length: " +
             std::to_string(error.size()) + "\r\n\r\n" + error,
         false, ""},
        {"204 No Content", "HTTP/1.1 204 No Content\r\n\r\n", true, ""},
        {"200 OK closed after the head", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orlevant::Testing::RawHttpPeer engine(
            [&c](Orlevant::Testing::RawHttpConnection& connection) { connection.Write(c.reply); });
        const VxlTest::ScopedVariable at("VXL_STANDIN_OPERATOR_MODE", "at:" + engine.Url());
        // Operations of their own start an engine of their own, which points at this peer.
        linked = std::make_unique<VxlTest::LinkedOperations>(view);
        CString statement;
        OperationType language('0');
        EXPECT_EQ(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language),
                  c.generated)
            << Operations().lastError.str();
        EXPECT_EQ(statement, c.statement.c_str());
        if (!c.generated) {
            EXPECT_NE(Operations().lastError.Find("the engine failed"), -1) << Operations().lastError.str();
        }
        linked.reset();
    }
}

// A UTF-8 repository cannot store the name, so this runs on SQLite alone.
using LinkedTemplateOnSqliteTest = LinkedTemplateTest;

TEST_P(LinkedTemplateOnSqliteTest, ANameThatIsNoUtf8FailsWithTheConversionText) {
    LinkTemplate("Gr\xfc\xdf");
    CString statement;
    OperationType language('0');
    EXPECT_FALSE(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language));
    EXPECT_EQ(Operations().lastError, "bad conversion");
}

// The engine is started with the repository's settings on first use; one that is
// no UTF-8 fails the statement with the conversion's text instead of ending the run.
TEST_P(LinkedTemplateTest, RepositorySettingsThatAreNoUtf8FailWithTheConversionText) {
    LinkTemplate("T8391");
    const CString password = MetaPassword;
    MetaPassword = "pa\xe9ss";
    const Orlevant::ScopeExitThatSwallowsExceptions restore([&password] { MetaPassword = password; });
    CString statement;
    OperationType language('0');
    EXPECT_FALSE(Operations().GenerateFromLinkedTemplate(Table(), kLinkedTemplateCreateDdl, statement, language));
    EXPECT_EQ(Operations().lastError, "bad conversion");
    EXPECT_EQ(statement, "");
}

INSTANTIATE_TEST_SUITE_P(Databases, LinkedTemplateTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);
INSTANTIATE_TEST_SUITE_P(Sqlite, LinkedTemplateOnSqliteTest,
                         ::testing::Values(VxlTest::TestDataSourceOf(VxlTest::TestDatabase::Sqlite)),
                         VxlTest::DatabaseName);

}  // namespace
