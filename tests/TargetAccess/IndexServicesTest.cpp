// Indexes whose statements come from elsewhere: Hive through the stand-in QRA service, custom types from a template.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "IndexRepositoryRows.h"
#include "QraRepositoryRows.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositorySuite.h"
#include "TargetTestFixture.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/VxlObject.h"

namespace {

constexpr VxlTest::KeyRange kIndexServicesKeys = VxlTest::RepositoryKeys("IndexServicesTest");

// The numbers 50 to 53 return as @50 to @59 in the SQL below and in the texts passed to Fill. A
// new key should stay within 50 to 59, the range Cleanup deletes from the object, template and
// attribute tables.
constexpr int kIndexServicesConnection = kIndexServicesKeys.Key(50);
constexpr int kIndexServicesTable = kIndexServicesKeys.Key(51);
constexpr int kIndexServicesIndex = kIndexServicesKeys.Key(52);
constexpr int kIndexServicesTemplate = kIndexServicesKeys.Key(53);
// Handed to FromPacked when the custom type test links its template. The link holds for this usage
// only, which is why the same test can expect a built-in statement for the drop.
constexpr std::uint32_t kCreateIndexUsage = 0x10037;

// Runs CreateIndex and DropIndex on one stored index whose statements are not built from its row
// alone. Each test picks the target type through Table, prepares the source of the statements (a
// scripted service or a template link) and then reads the outcome from the statement log,
// lastError and the calls the view recorded. The last argument of CreateIndex and DropIndex
// decides whether a statement is only logged or also carried out.
class IndexServicesTest : public VxlTest::RepositorySuite {
protected:
    IndexServicesTest() : RepositorySuite(kIndexServicesKeys) {}

    void Arrange() override {
        IndexRow row;
        row.key = kIndexServicesIndex;
        row.ownerKey = kIndexServicesTable;
        row.name = "ix_services";
        row.columns = {"a"};
        VxlTest::InsertIndexRow(*db, row);
        // The row is stored before the operations are linked, so they never see the repository
        // without it. The raw pointer set next belongs to linked and is valid only as long as
        // linked is.
        linked = std::make_unique<VxlTest::LinkedOperations>(view);
        operations = linked->operations.get();
    }
    void TearDown() override {
        // The operations go before the base class tears down what it set up; after this line the
        // operations pointer must not be used.
        linked.reset();
        RepositorySuite::TearDown();
    }
    void Cleanup() override {
        // Index rows and QRA rows are found by their own keys, the other three tables by the whole
        // key range. That range covers the objects 51 and 53 and the template header 53 which the
        // custom type test inserts.
        VxlTest::RemoveIndexRows(*db, kIndexServicesIndex, kIndexServicesIndex);
        VxlTest::RemoveQraRows(*db, kIndexServicesConnection);
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @50 AND @59");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @50 AND @59");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @50 AND @59");
    }

    structVxlObject Table(int dbType) const {
        structVxlObject table = VxlTest::SalesTable(kIndexServicesTable, dbType);
        // Without this key the table would not belong to the connection that UseService points at
        // the service.
        table.connectKey = kIndexServicesConnection;
        return table;
    }

    // The connection's QRA calls go to the stand-in service, polled without a pause.
    bool UseService(const Orlevant::Testing::StandInQraService& service) {
        // The tests build their service with QraTestSecret, so the repository needs the secret
        // stored before any call goes out. The result is that of PointAtService, and callers
        // assert it because nothing after it makes sense without the service.
        VxlTest::StoreQraSecret(*db);
        linked->meta->qraPollInterval = std::chrono::milliseconds(1);
        return VxlTest::PointAtService(*linked->meta, kIndexServicesConnection, service);
    }

    using IndexRow = VxlTest::IndexRow;
    // Declared before linked, so it is destroyed after it and outlives the operations that were
    // given it.
    VxlTest::RecordingView view;
    std::unique_ptr<VxlTest::LinkedOperations> linked;
    Orlevant::TargetAccess::TargetOperations* operations = nullptr;
};

TEST_P(IndexServicesTest, HiveIndexesGoThroughTheQraService) {
    Orlevant::Testing::StandInQraService service{VxlTest::QraTestSecret, "qra"};
    ASSERT_TRUE(UseService(service));
    structVxlObject table = Table(DbHive);

    // The reply is a JSON array of statements; its single entry becomes a single log entry closed
    // by {VX_EOS}.
    Orlevant::Testing::ScriptedReply createDdl;
    createDdl.body = R"json(["CREATE INDEX ix_services ON TABLE h.sales (a)"])json";
    // Scripted for CREATE only, which is what makes the drop below fail.
    service.ScriptDdl(kIndexServicesIndex, "CREATE", createDdl);
    ASSERT_TRUE(operations->CreateIndex(table, kIndexServicesIndex, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, "CREATE INDEX ix_services ON TABLE h.sales (a){VX_EOS}");
    // Drop DDL the service does not have: its failure text is logged and nothing is audited.
    operations->statementLog.Empty();
    EXPECT_FALSE(operations->DropIndex(table, kIndexServicesIndex, false));
    // Fill replaces @52 with the real index key, and Find accepts the text anywhere in the
    // message.
    EXPECT_GE(operations->lastError.Find(kIndexServicesKeys.Fill("Object @52 not found").c_str()), 0)
        << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, operations->lastError + "{VX_EOS}");

    service.ScriptTask(kIndexServicesIndex, {{"C", {{"I", "index made"}}}});
    operations->statementLog.Empty();
    ASSERT_TRUE(operations->CreateIndex(table, kIndexServicesIndex, true)) << operations->lastError.str();
    // When the index is really made, the service gets a task instead of a request for DDL: action
    // type 2 for the create here, 1 for the drop below.
    EXPECT_NE(service.Requests().back().body.find("\"actionType\":2"), std::string::npos);
    EXPECT_NE(operations->statementLog.Find("[I] index made{VX_EOS}"), -1) << operations->statementLog.str();

    service.ScriptTask(kIndexServicesIndex, {{"F", {{"E", "no such index"}}}});
    EXPECT_FALSE(operations->DropIndex(table, kIndexServicesIndex, true));
    EXPECT_NE(service.Requests().back().body.find("\"actionType\":1"), std::string::npos);
    // Four calls leave two audit rows: the logged create and the executed create. Both drops fail
    // and add none.
    EXPECT_EQ(view.CallsOf("WriteAuditRow").size(), 2u);
}

// A Hive index the service fails to make is shown as the service tells it, under the
// create's progress note, and not audited.
TEST_P(IndexServicesTest, AHiveIndexTheServiceFailsToMakeIsShown) {
    Orlevant::Testing::StandInQraService service{VxlTest::QraTestSecret, "qra"};
    ASSERT_TRUE(UseService(service));
    structVxlObject table = Table(DbHive);
    service.ScriptTask(kIndexServicesIndex, {{"F", {{"E", "no such table"}}}});
    EXPECT_FALSE(operations->CreateIndex(table, kIndexServicesIndex, true));
    // Checked first, as the next comparison would also hold for a message shown with an empty
    // text.
    ASSERT_FALSE(operations->lastError.IsEmpty());
    EXPECT_EQ(view.CallsOf("ShowErrorMessage"), std::vector<std::string>{operations->lastError.str()});
    // The recorded call joins its arguments with a bar, here the progress text and a false flag.
    EXPECT_EQ(view.CallsOf("BeginProgress"), std::vector<std::string>{"Creating Index ix_services.|false"});
    // The progress note has to be closed on the failing path too, and only once.
    EXPECT_EQ(view.CallsOf("EndProgress").size(), 1u);
    EXPECT_TRUE(view.CallsOf("WriteAuditRow").empty());
}

TEST_P(IndexServicesTest, ACustomTypeTakesTheLinkedTemplate) {
    // The table and the template both need an object row, and the template a header row as well,
    // before the link between them is set.
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@51, 'SALES', 5)");
    db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@53, 'T7653', 4)");
    db->Execute("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@53, 'T7653', '6')");
    ASSERT_TRUE(Orlevant::CVxlTemplateCom::SetTemplateLink(
        linked->meta.get(), kIndexServicesTable, static_cast<int>(Orlevant::ObjectType::FactTable),
        Orlevant::TemplateUsage::FromPacked(kCreateIndexUsage), kIndexServicesTemplate))
        << linked->meta->lastError.str();
    structVxlObject table = Table(DbCustom);
    ASSERT_TRUE(operations->CreateIndex(table, kIndexServicesIndex, false)) << operations->lastError.str();
    // The stand-in engine names the template and the index it was asked for; no terminator is added.
    EXPECT_EQ(operations->statementLog.Left(6), "T7653:");
    // KeyText(52) is the index key as text, so finding it shows that the template was run for this
    // index and not just for the table.
    EXPECT_NE(operations->statementLog.Find(kIndexServicesKeys.KeyText(52).c_str()), -1)
        << operations->statementLog.str();
    EXPECT_EQ(operations->statementLog.Right(8), "{VX_EOS}") << operations->statementLog.str();
    // The drop has no template linked and is built in.
    operations->statementLog.Empty();
    ASSERT_TRUE(operations->DropIndex(table, kIndexServicesIndex, false)) << operations->lastError.str();
    EXPECT_EQ(operations->statementLog, "DROP INDEX dw.ix_services ;{VX_EOS}");
}

// Each test runs once per configured data source, named after it.
INSTANTIATE_TEST_SUITE_P(Databases, IndexServicesTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         [](const ::testing::TestParamInfo<VxlTest::TestDataSource>& parameter) {
                             return VxlTest::DataSourceName(parameter.param);
                         });

}  // namespace
