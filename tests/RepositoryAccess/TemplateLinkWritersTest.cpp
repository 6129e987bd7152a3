// Template links under several writers at once: each builds on what the others stored, or waits its turn.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Eventually.h"
#include "GuardedCall.h"
#include "HeldWriteLock.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/CVxlTemplateCom.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/MetaTransaction.h"
#include "RepositorySuite.h"

namespace Orlevant {

// A failure shows a usage as its kind and code character.
void PrintTo(const TemplateUsage& usage, std::ostream* out) {
    *out << usage.kind << ":'" << static_cast<char>(usage.code) << "'";
}

}  // namespace Orlevant

namespace {

using Orlevant::CVxlTemplateCom;
using Orlevant::MakeTemplateUsage;
using Orlevant::TemplateLink;
using Orlevant::TemplateObjectLinks;
using Orlevant::TemplatePointer;
using Orlevant::TemplateUsage;
using VxlTest::Row;

// Key(n) in the code and @n in the fixture's SQL must name the same key: rows are stored through
// @1, @11 and @12 and then addressed through the constants below.
constexpr VxlTest::KeyRange kTemplateLinkWritersKeys = VxlTest::RepositoryKeys("TemplateLinkWritersTest");

// The one object all writers compete for. Its links share a single 'L' row, which is what makes
// simultaneous writers collide.
constexpr int kTemplateLinkWritersTable = kTemplateLinkWritersKeys.Key(1);
constexpr int kTemplateLinkWritersTemplate = kTemplateLinkWritersKeys.Key(11);
// Already linked under '9' when a test starts, so a writer that overwrites the row instead of
// adding to it shows up as a lost '9'.
constexpr int kTemplateLinkWritersOtherTemplate = kTemplateLinkWritersKeys.Key(12);
constexpr int kTemplateLinkWritersTableType = static_cast<int>(Orlevant::ObjectType::FactTable);
// How long a writer has to finish once the lock it waited for is given up: far more
// than it needs, on a busy machine too.
constexpr std::chrono::seconds kAfterRelease{60};

// The kind is part of a usage's identity. A raw '9' stored by SQL for the table reads back equal
// to Usage(L'9') only because tables are read with this same kind.
TemplateUsage Usage(wchar_t code) { return MakeTemplateUsage(code, TemplateUsage::KindProcedureOrScript); }

// Each writer is a repository user of its own, with its own connections.
bool LinkAsAnotherUser(TemplateUsage usage, int templateKey) {
    // Being local, the repository object lets this run on a worker thread without sharing
    // connections or lastError with the test. The error text goes with it, so callers see only the
    // result.
    CVxlMetaCom meta;
    return CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinkWritersTable, kTemplateLinkWritersTableType, usage,
                                            templateKey);
}

// Returns -1 when the template cannot be read, which keeps that case apart from the results of
// Delete that the tests expect: 0 for deleted, 1 for still in use.
int DeleteAsAnotherUser(int templateKey) {
    CVxlMetaCom meta;
    // Declared after meta and so destroyed before it, since the template was created with meta's
    // address.
    TemplatePointer item = CVxlTemplateCom::CreateFromKey(&meta, templateKey);
    return item ? item->Delete(false) : -1;
}

// Three parties meet here: db arranges and checks, holder blocks the link row, and the writers run
// on threads through their own repository objects. A test holds the row, starts its writers, waits
// until the database shows them blocked, releases the row and then compares what is stored.
// Holding before starting is essential, because otherwise one writer could finish before the next
// begins and nothing would overlap.
class TemplateLinkWritersTest : public VxlTest::RepositorySuite {
protected:
    TemplateLinkWritersTest() : RepositorySuite(kTemplateLinkWritersKeys) {}

    // Each template gets an object row and a header row under the same key. The tests tell whether
    // a template still exists by counting its header row.
    void Arrange() override {
        db->Execute("INSERT INTO vx_obj_object (oo_obj_key, oo_name, oo_type_key) VALUES (@1, 'SHARED_TABLE', 5), "
                    "(@11, 'T1', 4), (@12, 'T2', 4)");
        db->Execute("INSERT INTO vx_tem_header (th_obj_key, th_name, th_type) VALUES (@11, 'T1', '6'), "
                    "(@12, 'T2', '6')");
        // The table already uses the other template, so a third session can hold its link row.
        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                    "VALUES (@1, 'L', '9', @12)");
    }
    // The holder's transaction has to end before the base teardown runs: a delete of the locked
    // link row from another session would wait for it. This matters when a test leaves early,
    // before its own Release.
    void TearDown() override {
        if (holder) {
            holder->Execute("ROLLBACK");
            holder.reset();
        }
        RepositorySuite::TearDown();
    }
    // Deletes by key range rather than by the arranged keys, so link rows that the writers
    // themselves stored go as well.
    void Cleanup() override {
        db->Execute("DELETE FROM vx_obj_object WHERE oo_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_tem_header WHERE th_obj_key BETWEEN @0 AND @99");
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_obj_key BETWEEN @0 AND @99");
    }

    // A third session locks the table's link row, so that writers which start now
    // stop at it, and overlap, until Release.
    void HoldTheLinkRow() {
        // The lock needs a session of its own and an open transaction. Without BEGIN the row lock
        // would end with the SELECT, and the writers would run straight through.
        holder = std::make_unique<VxlTest::DirectConnection>(GetParam(), kTemplateLinkWritersKeys);
        holder->Execute("BEGIN");
        holder->Query("SELECT ta_obj_key FROM vx_table_attributes WHERE ta_type = 'L' AND ta_obj_key = @1 FOR UPDATE");
    }
    // Gives the row up; nothing when it was given up before.
    void Release() {
        if (!holder) {
            return;
        }
        // COMMIT drops the row lock; the reset turns a second Release into a no-op. That is needed
        // because the test calls Release itself and also hands it to each GuardedCall.
        holder->Execute("COMMIT");
        holder.reset();
    }
    // True once count sessions wait for a lock. Suites over one database take
    // turns, so the waiting sessions are the writers of this test.
    bool Waiting(int count) {
        // Polls, since a writer needs time to reach the lock. The count must match exactly, the
        // checking session is left out by its pid, and the result is false when the number is not
        // reached in time.
        return VxlTest::Eventually([&] {
            return db->Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                              "AND datname = current_database() AND pid <> pg_backend_pid()") ==
                   std::to_string(count);
        });
    }
    // Gives the count as text, and an empty string when there is no value, so a missing answer
    // fails the comparison with "1" instead of throwing.
    std::string LinkRows() {
        return db->Scalar("SELECT COUNT(*) FROM vx_table_attributes WHERE ta_type = 'L' AND ta_obj_key = @1")
            .value_or("");
    }
    // Reads through a fresh repository object, so the result is what is stored and visible to
    // other users, not what a writer believes it stored. A failed read is recorded as a test
    // failure, and the links are returned as far as they were filled.
    TemplateObjectLinks Links() {
        CVxlMetaCom meta;
        TemplateObjectLinks links;
        EXPECT_TRUE(
            CVxlTemplateCom::ReadTemplateLinks(&meta, kTemplateLinkWritersTable, kTemplateLinkWritersTableType, links))
            << meta.lastError.str();
        return links;
    }

    // Null whenever the row is not held; Release and TearDown both rely on that.
    std::unique_ptr<VxlTest::DirectConnection> holder;
};

// Guards against the lost update: two writers that both read the old row and then both replace it
// would leave only the later one's link. In the first case '9' is stored and '1' and '2' are
// added, so one row must end up with three pairs.
TEST_P(TemplateLinkWritersTest, TwoWritersOfOneObjectsLinksLeaveOneRowHoldingBoth) {
    struct Case {
        const char* name;
        TemplateUsage firstUsage;
        int firstTemplate;
        TemplateUsage secondUsage;
        int secondTemplate;
    };
    // The second case sets the same usage to two different templates. Only one can remain, and
    // which one depends on who gets the lock last.
    const Case cases[] = {
        {"two usages", Usage(L'1'), kTemplateLinkWritersTemplate, Usage(L'2'), kTemplateLinkWritersTemplate},
        {"one usage, two templates", Usage(L'3'), kTemplateLinkWritersTemplate, Usage(L'3'),
         kTemplateLinkWritersOtherTemplate},
    };
    for (const Case& c : cases) {
        // Puts back the starting row, because the previous case left its links in it. This has to
        // come before HoldTheLinkRow, or db itself would wait for the holder.
        db->Execute("DELETE FROM vx_table_attributes WHERE ta_type = 'L' AND ta_obj_key = @1");
        db->Execute("INSERT INTO vx_table_attributes (ta_obj_key, ta_type, ta_ind_1, ta_val_1) "
                    "VALUES (@1, 'L', '9', @12)");
        HoldTheLinkRow();
        // Release is passed along as the means to unblock the call, which cannot finish while this
        // test still holds the row.
        VxlTest::GuardedCall first(
            "the first link", [&c] { return LinkAsAnotherUser(c.firstUsage, c.firstTemplate); }, [this] { Release(); });
        VxlTest::GuardedCall second(
            "the second link", [&c] { return LinkAsAnotherUser(c.secondUsage, c.secondTemplate); },
            [this] { Release(); });
        // An expectation and not an assertion, so that the test goes on to Release and lets both
        // writers end even when they were not seen waiting together.
        EXPECT_TRUE(Waiting(2)) << c.name << ": the writers did not overlap";
        Release();
        ASSERT_TRUE(first.EndsWithin(kAfterRelease));
        ASSERT_TRUE(second.EndsWithin(kAfterRelease));
        const bool firstLinked = first.Get();
        const bool secondLinked = second.Get();
        // Both wait their turn: the second reads what the first stored and adds to it.
        EXPECT_TRUE(firstLinked && secondLinked) << c.name;
        // Two rows would mean that each writer inserted its own instead of building on the
        // other's.
        EXPECT_EQ(LinkRows(), "1") << c.name;
        const TemplateObjectLinks links = Links();
        // The '9' pair was there before either writer, so it must survive both rewrites.
        EXPECT_EQ(links.at(Usage(L'9')), kTemplateLinkWritersOtherTemplate) << c.name;
        EXPECT_EQ(links.contains(c.firstUsage), true) << c.name;
        EXPECT_EQ(links.contains(c.secondUsage), true) << c.name;
        // With equal usages the two contains checks look at the same entry, so the template is
        // checked too. Either one is right, as the order of the writers is not fixed.
        if (c.firstUsage == c.secondUsage) {
            EXPECT_TRUE(links.at(c.firstUsage) == c.firstTemplate || links.at(c.firstUsage) == c.secondTemplate)
                << c.name;
        }
    }
}

// The link is started alone and seen waiting before the delete begins. That order makes the
// outcome certain: the link already holds its template, succeeds after the release, and the delete
// then finds the template in use.
TEST_P(TemplateLinkWritersTest, ATemplateDeletedWhileItIsLinkedIsEitherInUseOrNotLinked) {
    HoldTheLinkRow();
    VxlTest::GuardedCall link(
        "the link", [] { return LinkAsAnotherUser(Usage(L'3'), kTemplateLinkWritersTemplate); },
        [this] { Release(); });
    EXPECT_TRUE(Waiting(1)) << "the link did not start";
    VxlTest::GuardedCall remove(
        "the delete", [] { return DeleteAsAnotherUser(kTemplateLinkWritersTemplate); }, [this] { Release(); });
    // The delete waits for the link's hold on the template; before the mend it did not.
    Waiting(2);
    Release();
    ASSERT_TRUE(link.EndsWithin(kAfterRelease));
    ASSERT_TRUE(remove.EndsWithin(kAfterRelease));
    const bool linked = link.Get();
    const int deleted = remove.Get();
    // Key @11 is the template being linked and deleted. With the link first, its header row stays,
    // the count is "1" and the '3' link is stored, so both flags are true.
    const bool templateKept = db->Scalar("SELECT COUNT(*) FROM vx_tem_header WHERE th_obj_key = @11") == "1";
    const bool linkKept = Links().contains(Usage(L'3'));
    // Whichever came first: never a link to a template that no longer exists.
    EXPECT_EQ(linkKept, templateKept) << "linked " << linked << ", delete " << deleted;
    EXPECT_TRUE(linked) << "the link held the template first";
    EXPECT_EQ(deleted, 1) << "the delete found the template in use";
}

// Only PostgreSQL of the test databases locks single rows and shows who waits for them.
INSTANTIATE_TEST_SUITE_P(RowLockingDatabases, TemplateLinkWritersTest,
                         ::testing::ValuesIn(VxlTest::PostgreSqlSources()), VxlTest::DatabaseName);

// The same writers on every test database: SQLite keeps writers apart by the lock
// on the whole database, PostgreSQL by row locks.
class LinkWritersQueueTest : public TemplateLinkWritersTest {
protected:
    // The links as one user reads them, kept while others write.
    static TemplateObjectLinks ReadAsAnotherUser() {
        CVxlMetaCom meta;
        TemplateObjectLinks links;
        EXPECT_TRUE(
            CVxlTemplateCom::ReadTemplateLinks(&meta, kTemplateLinkWritersTable, kTemplateLinkWritersTableType, links))
            << meta.lastError.str();
        return links;
    }
    // Unlike SetTemplateLink, this hands the writer links that were read earlier and may be out of
    // date. They are passed by reference because a successful change brings them up to what is
    // stored. It is static, so threads can run it without touching the fixture.
    static bool LinkWithLinksRead(int templateKey, TemplateObjectLinks& links, TemplateUsage usage) {
        CVxlMetaCom meta;
        structVxlTemplate record;
        // A template that cannot be read is reported as a failure of its own, so that the false
        // result is not taken for a refused link.
        if (!CVxlTemplateCom::ReadRecord(&meta, templateKey, record)) {
            ADD_FAILURE() << "template " << templateKey << " cannot be read: " << meta.lastError.str();
            return false;
        }
        CVxlTemplateCom linked(&meta, record);
        return linked.LinkToObject(links, kTemplateLinkWritersTable, kTemplateLinkWritersTableType, usage);
    }
    // A removal names the template as well as the usage, so it applies only while the usage still
    // holds that template.
    static bool RemoveWithLinksRead(TemplateObjectLinks& links, TemplateUsage usage, int templateKey) {
        CVxlMetaCom meta;
        return CVxlTemplateCom::RemoveTemplateLink(&meta, links, kTemplateLinkWritersTable,
                                                   kTemplateLinkWritersTableType, TemplateLink{usage, templateKey});
    }
    // Replaces the object's links as a whole. The ASSERT needs a void function and leaves only
    // this helper, not the test that called it.
    void StoreLinks(const TemplateObjectLinks& links) {
        CVxlMetaCom meta;
        ASSERT_TRUE(
            CVxlTemplateCom::WriteTemplateLinks(&meta, kTemplateLinkWritersTable, kTemplateLinkWritersTableType, links))
            << meta.lastError.str();
    }
};

// Each case has a stale copy: the links are read, another user writes, and the change is then made
// with the old copy. In the first case the copy holds only '9'; writing it back with '2' added
// would lose the '1' stored in between, so the change must be applied to the current row.
TEST_P(LinkWritersQueueTest, AChangeMadeWithLinksReadEarlierKeepsWhatAnotherUserStoredSince) {
    struct Case {
        const char* name;
        TemplateObjectLinks first;         // stored before anybody reads
        TemplateUsage otherUsage;          // what another user sets after the read
        int otherTemplate;
        std::function<bool(TemplateObjectLinks&)> change;  // made with the links read before
        TemplateObjectLinks expected;
    };
    const Case cases[] = {
        {"a link beside another user's new link", {{Usage(L'9'), kTemplateLinkWritersOtherTemplate}}, Usage(L'1'),
         kTemplateLinkWritersTemplate,
         [](TemplateObjectLinks& read) { return LinkWithLinksRead(kTemplateLinkWritersTemplate, read, Usage(L'2')); },
         {{Usage(L'9'), kTemplateLinkWritersOtherTemplate}, {Usage(L'1'), kTemplateLinkWritersTemplate},
          {Usage(L'2'), kTemplateLinkWritersTemplate}}},
        {"a link over a usage another user has moved on", {{Usage(L'9'), kTemplateLinkWritersOtherTemplate}},
         Usage(L'9'), kTemplateLinkWritersTemplate,
         [](TemplateObjectLinks& read) {
             // The stale copy still maps '9' to this same template, while the stored row has moved
             // it on. If the copy were written back, '9' would return to its old template.
             return LinkWithLinksRead(kTemplateLinkWritersOtherTemplate, read, Usage(L'3'));
         },
         {{Usage(L'9'), kTemplateLinkWritersTemplate}, {Usage(L'3'), kTemplateLinkWritersOtherTemplate}}},
        {"a removal beside another user's new link",
         {{Usage(L'9'), kTemplateLinkWritersOtherTemplate}, {Usage(L'1'), kTemplateLinkWritersTemplate}}, Usage(L'3'),
         kTemplateLinkWritersTemplate,
         [](TemplateObjectLinks& read) { return RemoveWithLinksRead(read, Usage(L'1'), kTemplateLinkWritersTemplate); },
         {{Usage(L'9'), kTemplateLinkWritersOtherTemplate}, {Usage(L'3'), kTemplateLinkWritersTemplate}}},
        {"a removal of a link another user has changed", {{Usage(L'1'), kTemplateLinkWritersTemplate}}, Usage(L'1'),
         kTemplateLinkWritersOtherTemplate,
         [](TemplateObjectLinks& read) { return RemoveWithLinksRead(read, Usage(L'1'), kTemplateLinkWritersTemplate); },
         {{Usage(L'1'), kTemplateLinkWritersOtherTemplate}}},
    };
    // The cases can share one object because StoreLinks replaces whatever the previous case left.
    for (const Case& c : cases) {
        StoreLinks(c.first);
        TemplateObjectLinks read = ReadAsAnotherUser();
        ASSERT_EQ(read, c.first) << c.name;
        ASSERT_TRUE(LinkAsAnotherUser(c.otherUsage, c.otherTemplate)) << c.name;
        // Success is expected in the last case too, where nothing is removed: the usage now holds
        // another template, which the removal leaves alone.
        EXPECT_TRUE(c.change(read)) << c.name;
        EXPECT_EQ(Links(), c.expected) << c.name;
        EXPECT_EQ(LinkRows(), "1") << c.name;
        // The caller's links are what is stored now.
        EXPECT_EQ(read, c.expected) << c.name;
    }
}

// Starts with 9, 4, 5 and 7. Three writers add 1, 2 and 3 while three remove 4, 5 and 7, all from
// copies that know nothing of the others, so 9, 1, 2 and 3 must remain.
TEST_P(LinkWritersQueueTest, SixWritersWithTheLinksEachReadFirstAllKeepTheirChange) {
    StoreLinks({{Usage(L'9'), kTemplateLinkWritersOtherTemplate},
                {Usage(L'4'), kTemplateLinkWritersTemplate},
                {Usage(L'5'), kTemplateLinkWritersTemplate},
                {Usage(L'7'), kTemplateLinkWritersTemplate}});
    const struct {
        TemplateUsage usage;
        bool link;  // else remove
    } writers[] = {{Usage(L'1'), true}, {Usage(L'2'), true}, {Usage(L'3'), true},
                   {Usage(L'4'), false}, {Usage(L'5'), false}, {Usage(L'7'), false}};
    // Every writer has read before any writes.
    std::latch allRead(std::size(writers));
    // Declared after the latch on purpose. Futures from std::async wait for their threads when
    // destroyed, and they are destroyed first, so no thread can reach a latch that is gone.
    std::vector<std::future<bool>> results;
    for (const auto& writer : writers) {
        // Needs std::launch::async: a deferred call would run only inside get(), and the first one
        // would then wait at the latch for five others that never start. The writer is copied
        // because the loop variable does not outlive its pass.
        results.push_back(std::async(std::launch::async, [&allRead, writer] {
            // A failed read is recorded without leaving the function, so this thread still arrives
            // at the latch and does not leave the others stuck there.
            TemplateObjectLinks read = ReadAsAnotherUser();
            allRead.arrive_and_wait();
            return writer.link ? LinkWithLinksRead(kTemplateLinkWritersTemplate, read, writer.usage)
                               : RemoveWithLinksRead(read, writer.usage, kTemplateLinkWritersTemplate);
        }));
    }
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].get()) << "writer " << i;
    }
    EXPECT_EQ(Links(), (TemplateObjectLinks{{Usage(L'9'), kTemplateLinkWritersOtherTemplate},
                                            {Usage(L'1'), kTemplateLinkWritersTemplate},
                                            {Usage(L'2'), kTemplateLinkWritersTemplate},
                                            {Usage(L'3'), kTemplateLinkWritersTemplate}}));
    EXPECT_EQ(LinkRows(), "1");
}

// Here every writer reads the links itself inside SetTemplateLink, so the latch only makes them
// start together. Six new usages beside the arranged '9' give seven links.
TEST_P(LinkWritersQueueTest, SixLinksAtOnceAllWaitTheirTurn) {
    const TemplateUsage usages[] = {Usage(L'1'), Usage(L'2'), Usage(L'3'), Usage(L'4'), Usage(L'5'), Usage(L'7')};
    std::latch ready(std::size(usages));
    std::vector<std::future<bool>> results;
    for (const TemplateUsage usage : usages) {
        results.push_back(std::async(std::launch::async, [&ready, usage] {
            ready.arrive_and_wait();
            return LinkAsAnotherUser(usage, kTemplateLinkWritersTemplate);
        }));
    }
    TemplateObjectLinks expected{{Usage(L'9'), kTemplateLinkWritersOtherTemplate}};
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].get()) << "writer " << i;
        // Futures were added in the order of usages, so the same index names the writer and its
        // usage.
        expected.emplace(usages[i], kTemplateLinkWritersTemplate);
    }
    EXPECT_EQ(Links(), expected);
}

TEST_P(LinkWritersQueueTest, ALinkAndAForcedDeleteWaitForAnotherWriterToFinish) {
    // Declared before the guarded calls, whose release functions refer to it, so it outlives them.
    VxlTest::HeldWriteLock lock(GetParam(), kTemplateLinkWritersKeys, "vx_table_attributes");
    VxlTest::GuardedCall link(
        "the link", [] { return LinkAsAnotherUser(Usage(L'1'), kTemplateLinkWritersTemplate); },
        [&lock] { lock.Release(); });
    VxlTest::GuardedCall remove(
        "the forced delete",
        [] {
            CVxlMetaCom meta;
            TemplatePointer item = CVxlTemplateCom::CreateFromKey(&meta, kTemplateLinkWritersOtherTemplate);
            // Forced, because this template is in use under '9'; an unforced delete would be
            // refused for that reason and never need the lock.
            return item ? item->Delete(true) : -1;
        },
        [&lock] { lock.Release(); });
    // Neither can write while the lock is held: they wait for it, well within the
    // busy timeout.
    EXPECT_TRUE(link.StillWaitsAfter(std::chrono::seconds(1))) << "the link did not wait";
    // One millisecond is enough, as the delete was started before the full second spent waiting on
    // the link.
    EXPECT_TRUE(remove.StillWaitsAfter(std::chrono::milliseconds(1))) << "the delete did not wait";
    lock.Release();
    ASSERT_TRUE(link.EndsWithin(kAfterRelease));
    ASSERT_TRUE(remove.EndsWithin(kAfterRelease));
    EXPECT_TRUE(link.Get());
    EXPECT_EQ(remove.Get(), 0) << "the forced delete did not go through";
    // The delete took the '9' link away with its template and the link added '1', so neither
    // writer undid the other.
    EXPECT_EQ(Links(), (TemplateObjectLinks{{Usage(L'1'), kTemplateLinkWritersTemplate}}));
    EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM vx_tem_header WHERE th_obj_key = @12"), "0");
}

// A writer called inside its caller's transaction works in that transaction, on
// its connection: it neither waits for the rows its caller holds nor stores
// anything the caller's rollback should undo.
TEST_P(LinkWritersQueueTest, ALinkWrittenInsideTheCallersTransactionIsPartOfIt) {
    // The pass without a commit must come first: it leaves the arranged rows as they were, so the
    // second pass needs no reset. The other way round, the stored '1' and the new name would spoil
    // the checks.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "the caller commits" : "the caller ends without its commit");
        CVxlMetaCom meta;
        {
            // The inner block ends the transaction before the checks. Without Commit, leaving the
            // block is what undoes the work; the transaction is declared after its statement and
            // so ends before it.
            MetaStatement statement(meta);
            MetaTransaction transaction(statement);
            ASSERT_TRUE(transaction.Started()) << meta.lastError.str();
            CString rename;
            rename.Format("UPDATE vx_obj_object SET oo_name = 'RENAMED' WHERE oo_obj_key = %d",
                          kTemplateLinkWritersTable);
            // The rename makes the caller hold the table's object row. A link writer on a
            // connection of its own would wait for that row, and the caller could not release it
            // while waiting for the writer.
            ASSERT_TRUE(statement.Execute(rename, "Attempt to rename the test table has failed!\n"))
                << meta.lastError.str();
            // Uses the same repository object as the open transaction; that is the only tie
            // between the two.
            EXPECT_TRUE(CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinkWritersTable,
                                                         kTemplateLinkWritersTableType, Usage(L'1'),
                                                         kTemplateLinkWritersTemplate))
                << meta.lastError.str();
            if (commit) {
                ASSERT_TRUE(transaction.Commit("Attempt to store the rename has failed!\n")) << meta.lastError.str();
            }
        }
        TemplateObjectLinks expected{{Usage(L'9'), kTemplateLinkWritersOtherTemplate}};
        if (commit) {
            expected.emplace(Usage(L'1'), kTemplateLinkWritersTemplate);
        }
        // Links reads through another repository object, so a link appears here only once it was
        // committed. The name checked next must share the link's fate.
        EXPECT_EQ(Links(), expected);
        EXPECT_EQ(db->Scalar("SELECT oo_name FROM vx_obj_object WHERE oo_obj_key = @1"),
                  commit ? "RENAMED" : "SHARED_TABLE");
    }
}

// Another session holding the rows a writer needs for longer than the repository's
// bound on lock waits: the writer gives up and says what it waited for.
TEST_P(LinkWritersQueueTest, AWriterHeldLongerThanTheLockWaitBoundFailsAndSaysWhy) {
    VxlTest::HeldWriteLock lock(GetParam(), kTemplateLinkWritersKeys, "vx_obj_object");
    // Lives outside the guarded call so that its lastError can be read afterwards, and is declared
    // before the call so that it outlives it.
    CVxlMetaCom meta;
    // Has to be set before the call starts, since the writer uses this object from then on.
    meta.metaLockWait = std::chrono::milliseconds(500);
    VxlTest::GuardedCall link(
        "the writer held past its bound",
        [&meta] {
            return CVxlTemplateCom::SetTemplateLink(&meta, kTemplateLinkWritersTable, kTemplateLinkWritersTableType,
                                                    Usage(L'1'), kTemplateLinkWritersTemplate);
        },
        [&lock] { lock.Release(); });
    // SQLite's bound is the busy timeout of the test data source, 5 s.
    const ::testing::AssertionResult gaveUp = link.EndsWithin(std::chrono::seconds(30));
    // The answer is kept and the lock released before anything is checked, so the writer can end
    // and the stored links can be read whatever the outcome.
    lock.Release();
    EXPECT_TRUE(gaveUp);
    EXPECT_FALSE(link.Get()) << "the writer reports success without its write";
    EXPECT_NE(meta.lastError.str().find("lock that another repository session holds"), std::string::npos)
        << meta.lastError.str();
    EXPECT_EQ(Links(), (TemplateObjectLinks{{Usage(L'9'), kTemplateLinkWritersOtherTemplate}}));
}

// Runs only the tests written for this derived fixture. GoogleTest does not carry the base
// fixture's TEST_P cases over, so those that need row locks stay with PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Databases, LinkWritersQueueTest, ::testing::ValuesIn(VxlTest::TestDataSources()),
                         VxlTest::DatabaseName);

}  // namespace
