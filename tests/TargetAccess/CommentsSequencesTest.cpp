// Repository descriptions written as comments, and key sequences created and dropped, on the test databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "RecordingView.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"
#include "_COMMON/VxlStorage.h"

namespace {

constexpr VxlTest::KeyRange kCommentsSequencesKeys = VxlTest::RepositoryKeys("CommentsSequencesTest");

constexpr int kCommentsSequencesConnection = kCommentsSequencesKeys.Key(80);

class CommentsSequencesTest : public VxlTest::RealTargetTest {
protected:
    CommentsSequencesTest() : RealTargetTest(kCommentsSequencesKeys, kCommentsSequencesConnection) {}

    void Arrange() override { db->Execute("CREATE TABLE vxl_t82c (a integer, b integer)"); }

    void Cleanup() override {
        db->Execute("DELETE FROM vx_fact_tab WHERE ft_obj_key = @81");
        db->Execute("DELETE FROM vx_fact_col WHERE fc_obj_key = @81");
        db->Execute("DROP TABLE IF EXISTS vxl_t82c");
        if (IsPostgreSql()) {
            db->Execute("DROP SEQUENCE IF EXISTS vxl_t82c_seq");
            db->Execute("DROP SEQUENCE IF EXISTS vxl_t82c_" + std::string(51, 'l') + "_se");
        }
    }

    // The fact table vxl_t82c as the repository describes it: a description with an
    // apostrophe, column a with a comment, b without one, and a column the table lacks.
    void DescribeInRepository() {
        db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_description) VALUES (@81, 'Sales at five o''clock')");
        db->Execute("INSERT INTO vx_fact_col (fc_col_key, fc_obj_key, fc_col_name, fc_src_strategy) VALUES "
                    "(@82, @81, 'a', 'the a''s own'), (@83, @81, 'b', NULL), (@84, @81, 'zz', 'no such column')");
    }

    static structVxlObject Table() {
        structVxlObject object;
        object.objKey = kCommentsSequencesKeys.Key(81);
        object.objType = static_cast<int>(Orlevant::ObjectType::FactTable);
        object.connectKey = kCommentsSequencesConnection;
        object.effectiveDbType = DbGreenplum;
        object.terminator = ";";
        object.name = "vxl_t82c";
        object.schema = "public";
        object.qualifiedName = "public.vxl_t82c";
        object.sqlName = object.qualifiedName;
        object.sequenceName = "vxl_t82c_seq";
        object.qualifiedSequenceName = "public.vxl_t82c_seq";
        return object;
    }

    bool SequenceThere() {
        return db->Scalar("SELECT COUNT(*) FROM pg_class WHERE relname = 'vxl_t82c_seq' AND relkind = 'S'") == "1";
    }
};

TEST_P(CommentsSequencesTest, TableAndColumnsGetTheirComments) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "SQLite keeps no comments";
    }
    DescribeInRepository();
    bool tableCommented = false;
    int columnsCommented = -1;
    ASSERT_TRUE(operations->ApplyObjectComments(Table(), true, &tableCommented, &columnsCommented))
        << operations->lastError.str();
    EXPECT_TRUE(tableCommented);
    // Column b has no comment, and the comment on zz fails at the database: neither counts.
    EXPECT_EQ(columnsCommented, 1);
    EXPECT_EQ(db->Scalar("SELECT obj_description('public.vxl_t82c'::regclass, 'pg_class')"), "Sales at five o'clock");
    EXPECT_EQ(db->Scalar("SELECT col_description('public.vxl_t82c'::regclass, 1)"), "the a's own");
    EXPECT_EQ(db->Scalar("SELECT col_description('public.vxl_t82c'::regclass, 2)"), std::nullopt);
    // The failed comment names itself in the caption, without an error text.
    EXPECT_EQ(view.CallsOf("SetCaption").back(), "COMMENT ON COLUMN public.vxl_t82c.zz IS $vxl$no such column$vxl$ ;");
    EXPECT_TRUE(operations->lastError.IsEmpty()) << operations->lastError.str();
}

TEST_P(CommentsSequencesTest, CommentsThatTheDatabaseRefusesAreNotCounted) {
    DescribeInRepository();
    structVxlObject table = Table();
    table.sqlName = "vxl_t82c_missing";
    bool tableCommented = true;
    int columnsCommented = -1;
    ASSERT_TRUE(operations->ApplyObjectComments(table, true, &tableCommented, &columnsCommented));
    EXPECT_FALSE(tableCommented);
    EXPECT_EQ(columnsCommented, 0);
    // Every statement that was tried is in the log.
    EXPECT_EQ(operations->statementLog, "COMMENT ON TABLE vxl_t82c_missing IS $vxl$Sales at five o'clock$vxl$ ;{VX_EOS}"
                                        "COMMENT ON COLUMN vxl_t82c_missing.a IS $vxl$the a's own$vxl$ ;{VX_EOS}"
                                        "COMMENT ON COLUMN vxl_t82c_missing.zz IS $vxl$no such column$vxl$ ;{VX_EOS}");
}

TEST_P(CommentsSequencesTest, ObjectsWithoutDescriptionsOrCommentsGetNone) {
    // No repository rows at all, and an object type that never takes comments.
    bool tableCommented = true;
    int columnsCommented = -1;
    ASSERT_TRUE(operations->ApplyObjectComments(Table(), true, &tableCommented, &columnsCommented));
    EXPECT_FALSE(tableCommented);
    EXPECT_EQ(columnsCommented, 0);
    structVxlObject procedure = Table();
    procedure.objType = static_cast<int>(Orlevant::ObjectType::Procedure);
    DescribeInRepository();
    ASSERT_TRUE(operations->ApplyObjectComments(procedure, true, &tableCommented, &columnsCommented));
    EXPECT_FALSE(tableCommented);
    EXPECT_EQ(columnsCommented, 0);
    EXPECT_TRUE(operations->statementLog.IsEmpty());
}

TEST_P(CommentsSequencesTest, SequenceIsCreatedWithItsOptionAndDropped) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "SQLite has no sequences";
    }
    structVxlStorageOptions options;
    options.seqOption = "START WITH 5 INCREMENT BY 5";
    linked->meta->FormatStorageOptions(static_cast<int>(Orlevant::ObjectType::FactTable), options);
    db->Execute("INSERT INTO vx_fact_tab (ft_obj_key, ft_attributes) VALUES (@81, '" + options.text.str() + "')");

    ASSERT_TRUE(operations->CreateSequence(Table(), true)) << operations->lastError.str();
    ASSERT_TRUE(SequenceThere());
    EXPECT_EQ(db->Scalar("SELECT nextval('public.vxl_t82c_seq')"), "5");

    // A second create fails at the database and says so.
    EXPECT_FALSE(operations->CreateSequence(Table(), true));
    EXPECT_EQ(operations->lastError.Find("Attempt to Create sequence has failed!\n"), 0) << operations->lastError.str();
    EXPECT_GT(operations->lastError.GetLength(), 40);  // with the driver's message

    ASSERT_TRUE(operations->DropSequence(Table(), true)) << operations->lastError.str();
    EXPECT_FALSE(SequenceThere());
    EXPECT_EQ(operations->statementLog, "CREATE SEQUENCE public.vxl_t82c_seq START WITH 5 INCREMENT BY 5;{VX_EOS}"
                                        "CREATE SEQUENCE public.vxl_t82c_seq START WITH 5 INCREMENT BY 5;{VX_EOS}"
                                        "DROP SEQUENCE public.vxl_t82c_seq;{VX_EOS}");
    // Only Oracle is asked whether a sequence exists.
    EXPECT_EQ(operations->SequenceExists(Table()), -1);
}

// A table named up to the server's limit makes a sequence name past it: the server
// would cut it to the name of another sequence, create that one's twin in vain or
// drop it. Both statements are refused, and the other sequence stays.
TEST_P(CommentsSequencesTest, SequenceNameLongerThanTheServerKeepsIsRefused) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "SQLite has no sequences";
    }
    const std::string table = "vxl_t82c_" + std::string(51, 'l');  // 60 bytes
    const std::string cut = (table + "_seq").substr(0, 63);
    db->Execute("CREATE SEQUENCE " + cut);
    structVxlObject object = Table();
    object.typeName = "Fact";
    object.name = table.c_str();
    object.sqlName = object.qualifiedName = ("public." + table).c_str();
    object.sequenceName = (table + "_seq").c_str();
    object.qualifiedSequenceName = "public." + object.sequenceName;
    EXPECT_FALSE(operations->CreateSequence(object, true));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes, more than the 63"), -1) << operations->lastError.str();
    EXPECT_FALSE(operations->DropSequence(object, true));
    EXPECT_NE(operations->lastError.Find("nothing was changed"), -1) << operations->lastError.str();
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM pg_class WHERE relname = '" + cut + "' AND relkind = 'S'"), "1");
    EXPECT_TRUE(operations->statementLog.IsEmpty()) << operations->statementLog.str();
}

// A server of another character set counts a name's bytes in it: the 16 characters
// below are 48 bytes in UTF-8 and 64 in EUC_TW, where the server keeps the first 15.
// Dropped by that name, the sequence of the 15 would go.
TEST_P(CommentsSequencesTest, SequenceNameIsCountedInTheServersCharacterSet) {
    if (!IsPostgreSql()) {
        GTEST_SKIP() << "SQLite has no sequences";
    }
    VxlTest::TestDataSource eucTw = std::get<0>(GetParam());
    eucTw.dsn = L"VxlTestPostgresEucTw";
    VxlTest::DirectConnection target(eucTw);
    const std::string twin = "\"万与价仨仡丮丱丳丼乂乇乜乿亃亄\"";
    target.Execute("DROP SEQUENCE IF EXISTS " + twin);
    target.Execute("CREATE SEQUENCE " + twin);
    db->Execute("UPDATE vx_dbc_connect SET dc_odbc_source = 'VxlTestPostgresEucTw' WHERE dc_obj_key = @80");
    structVxlObject object = Table();
    object.typeName = "Fact";
    object.sequenceName = "万与价仨仡丮丱丳丼乂乇乜乿亃亄亓";
    object.qualifiedSequenceName = "public." + object.sequenceName;
    EXPECT_FALSE(operations->DropSequence(object, true));
    EXPECT_NE(operations->lastError.Find("a name of 64 bytes in EUC_TW, more than the 63"), -1)
        << operations->lastError.str();
    EXPECT_EQ(target.Scalar("SELECT COUNT(*) FROM pg_class WHERE relkind = 'S' AND relname = '万与价仨仡丮丱丳丼乂乇乜乿亃亄'"),
              "1");
    target.Execute("DROP SEQUENCE " + twin);
}

// A drop that fails leaves the sequence where it was, so it is no success.
TEST_P(CommentsSequencesTest, FailedSequenceDropIsReported) {
    EXPECT_FALSE(operations->DropSequence(Table(), true));
    EXPECT_EQ(operations->lastError.Find("Attempt to drop sequence has failed!\n"), 0) << operations->lastError.str();
    EXPECT_FALSE(view.CallsOf("ShowErrorMessage").empty());
    EXPECT_EQ(view.CallsOf("SetCaption").back(), "DROP SEQUENCE public.vxl_t82c_seq;");
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, CommentsSequencesTest, VxlTest::EverySourceAndArchitecture(),
                         VxlTest::SourceAndArchitectureName);

}  // namespace
