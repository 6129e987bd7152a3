// The single-row read of a repository reader: which check sees which call, and what a row, no row or a failure gives.
#include <gtest/gtest.h>

#include <sqlext.h>

#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "ScriptedRepositoryFixture.h"

namespace {

using VxlTest::kProbeFindMessage;
using VxlTest::kProbeReadMessage;

// Turns results into words so that a failed comparison prints "Row" against "End" instead of bare
// enumeration values. The "?" is reached only by a value outside the three.
const char* ResultName(FetchResult result) {
    switch (result) {
        case FetchResult::Row: return "Row";
        case FetchResult::End: return "End";
        case FetchResult::Failed: return "Failed";
    }
    return "?";
}

class ReadFirstRowTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // The base set-up comes first, as the answers are registered on its scripted back end. Each
    // answer is chosen by a piece of the SQL text, so the probe name in a query decides what
    // happens to it.
    void SetUp() override {
        ScriptedRepositoryTest::SetUp();
        const VxlTest::ScriptedResultSet twoRows{{"v"}, {{"first"}, {"second"}}};
        scripted->AnswerSqlContaining("probe_rows", {SQL_SUCCESS, {twoRows}});
        scripted->AnswerSqlContaining("probe_empty", {SQL_SUCCESS, {{{"v"}, {}}}});
        scripted->AnswerSqlContaining("probe_missing", {SQL_ERROR, {}, -1, "42S02", 208, "no such table"});
        // Execution succeeds here and the set even holds a row, yet the fetch is scripted to fail.
        // That separates the read message from the find message.
        scripted->AnswerSqlContaining("probe_broken", {SQL_SUCCESS, {{{"v"}, {{"first"}}, 0}}});
        scripted->AnswerSqlContaining("probe_info", {SQL_SUCCESS_WITH_INFO, {twoRows}, -1, "01000", 1, "note"});
    }
};

}  // namespace

TEST_F(ReadFirstRowTest, ResultValueAndMessagePerCase) {
    struct Case {
        const char* name;
        const char* sql;
        // An empty check accepts success with information. The probe_info cases switch that off
        // for one call at a time: refused at execution it fails, refused at the fetch it changes
        // nothing, because the information came with the execution.
        MetaCheck findCheck;
        MetaCheck readCheck;
        FetchResult result;
        const char* value;
        CString lastError;
    };
    const Case cases[] = {
        // The first of several rows is the one bound; the rest stay unread.
        {"first of two rows", "SELECT v FROM probe_rows", {}, {}, FetchResult::Row, "first", CString()},
        {"no row", "SELECT v FROM probe_empty", {}, {}, FetchResult::End, "", CString()},
        {"failing execution", "SELECT v FROM probe_missing", {}, {}, FetchResult::Failed, "", kProbeFindMessage},
        {"failing fetch", "SELECT v FROM probe_broken", {}, {}, FetchResult::Failed, "", kProbeReadMessage},
        // Each check judges only its own call.
        {"execution check refuses information", "SELECT v FROM probe_info", {.infoIsSuccess = false}, {},
         FetchResult::Failed, "", kProbeFindMessage},
        {"fetch check refuses information", "SELECT v FROM probe_info", {}, {.infoIsSuccess = false},
         FetchResult::Row, "first", CString()},
    };
    for (const Case& c : cases) {
        MetaStatement statement(*meta);
        ASSERT_TRUE(statement.Acquired()) << c.name;
        // A new buffer per case starts empty, so "" in the table means that no value was
        // delivered.
        TextColumn value(65);
        statement.Bind(1, value);
        // The old text must vanish even when the read succeeds or finds no row: those cases expect
        // an empty lastError.
        meta->lastError = "left over";
        const FetchResult result =
            ReadFirstRow(statement, c.sql, kProbeFindMessage, kProbeReadMessage, c.findCheck, c.readCheck);
        EXPECT_STREQ(ResultName(result), ResultName(c.result)) << c.name;
        EXPECT_EQ(value.Value(), c.value) << c.name;
        EXPECT_EQ(meta->lastError, c.lastError) << c.name;
        // After a row or an empty result the caller still holds the statement and can go on using
        // it.
        EXPECT_EQ(statement.Acquired(), c.result != FetchResult::Failed) << c.name << ": a failure gives the slot back";
    }
}

TEST_F(ReadFirstRowTest, OneCheckServesBothCalls) {
    MetaStatement statement(*meta);
    ASSERT_TRUE(statement.Acquired());
    // The single check is applied to the execution too. That call comes first and carries the
    // information, so the find message is reported and no fetch takes place.
    EXPECT_EQ(ReadFirstRow(statement, "SELECT v FROM probe_info", kProbeFindMessage, kProbeReadMessage, {.infoIsSuccess = false}),
              FetchResult::Failed);
    EXPECT_EQ(meta->lastError, kProbeFindMessage);
}
