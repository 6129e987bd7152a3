// Scheduler statuses: the status rule, the age columns per dialect and the rows a repository gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RepositoryAccess/SchedulerStatusRule.h"
#include "ScriptedRepositoryFixture.h"
#include "RepositoryAccess/VxlSchedulerStatus.h"
#include "_COMMON/DatabaseTypes.h"

namespace {

// Checks scheduler statuses at two levels: first the bare rule SchedulerStateOf, then
// GetSchedulerStatuses, which queries the repository and turns its rows into records with a status
// text and code. The repository tests run on scripted answers chosen by a part of the SQL text, so
// they need no database. They pick the SQL dialect through the globals MetaDatabaseType and
// MetaTerminator, which have to be put back after each test. Between them they cover the query
// text, the rows left out, a fetch that breaks off and texts too long for their field.
TEST(SchedulerStatusRuleTest, StatusFromStopDateAndIdleTime) {
    // The idle limit depends on polling. Without it 15 minutes still count as Running and 16 do
    // not; with polling every 60 seconds 11 minutes pass and 12 do not, yet 12 pass again at an
    // interval of 600. A stop date outweighs recent activity. STOPPED and NOT ACTIVE share code 6,
    // so only the text tells them apart.
    const struct {
        const char* name;
        const char* stopDate;
        int hours;
        int minutes;
        bool polls;
        int interval;
        const char* expected;
        int code;
    } cases[] = {
        {"idle 16 minutes", "", 0, 16, false, 60, "NOT ACTIVE", 6},
        {"idle 15 minutes without polling", "", 0, 15, false, 60, "Running", 5},
        {"idle 12 minutes polling every minute", "", 0, 12, true, 60, "NOT ACTIVE", 6},
        {"idle 11 minutes polling every minute", "", 0, 11, true, 60, "Running", 5},
        {"idle 12 minutes polling every 10 minutes", "", 0, 12, true, 600, "Running", 5},
        {"an hour idle", "", 1, 0, false, 60, "NOT ACTIVE", 6},
        {"stopped while just active", "2026-12-01 10:00:00", 0, 0, false, 60, "STOPPED", 6},
        {"never active counts as just active", "", 0, 0, true, 0, "Running", 5},
    };
    for (const auto& c : cases) {
        const SchedulerState state = SchedulerStateOf(c.stopDate, c.hours, c.minutes, c.polls, c.interval);
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two C string pointers would compare
        // addresses.
        EXPECT_STREQ(state.text, c.expected) << c.name;
        EXPECT_EQ(state.code, c.code) << c.name;
    }
}

class SchedulerStatusTest : public VxlTest::ScriptedRepositoryTest {
protected:
    // These globals outlive a test, so a dialect left behind would leak into whatever runs next in
    // the process. They return to the SQL Server values before the base class releases the
    // repository.
    void TearDown() override {
        MetaDatabaseType = DbSqlServer;
        MetaTerminator = ";";
        ScriptedRepositoryTest::TearDown();
    }

    // One scheduler row: type, name, stop date, hours, minutes, poll flag, interval.
    static std::vector<std::optional<std::string>> Row(std::optional<std::string> type, const char* name,
                                                       std::optional<std::string> stopDate, const char* hours,
                                                       const char* minutes, const char* pollFlag) {
        // The order must match the select list, since the tests also overwrite single values by
        // index: 1 is the name, 2 the host, 4 the stop message, 5 the start, 6 the last activity
        // and 7 the stop date. Interval 60, version 7, job count 3 and shut flag 0 are fixed, and
        // std::nullopt stands for a NULL.
        return {type,        name,     "host1", "user1", "stop message", "2026-12-01 08:00:00", "2026-12-13 01:00:00",
                stopDate,    "60",     "7",     "3",     hours,          minutes,               pollFlag,
                "0"};
    }
};

TEST_F(SchedulerStatusTest, QueryInEachRepositoryDialect) {
    // Head and tail are the same in each dialect; only the two age columns between them and the
    // terminator differ.
    const std::string head = "SELECT vx_type_ind, vx_name, vx_host, vx_username, vx_stop_msg, vx_start_date, "
                             "vx_active_date, vx_stop_date, vx_interval, vx_version, vx_job_count, ";
    const std::string tail = "vx_poll_flag, vx_shut_flag FROM dbo.vx_wrk_scheduler";
    // SQL Server, DB2 and Oracle give whole hours and then the minutes left over: 75 idle minutes
    // become 1 and 75 - 1*60 = 15. Teradata gives the total minutes in the second column instead.
    // Its four-digit intervals end at 9999, about 416 days of hours or 6.9 days of minutes, so
    // dates older than 400 or 6 days give 9999 directly and do not overflow the interval.
    const struct {
        int repositoryType;
        const char* terminator;
        std::string ageColumns;
    } cases[] = {
        {DbSqlServer, ";",
         "CONVERT(integer,DATEDIFF(mi,vx_active_date,GETDATE())/60), DATEDIFF(mi,vx_active_date,GETDATE()) - "
         "CONVERT(integer,DATEDIFF(mi,vx_active_date,GETDATE())/60)*60, "},
        {DbDb2, ";",
         "TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vx_active_date )) , TIMESTAMPDIFF(4,CHAR(CURRENT TIMESTAMP - "
         "vx_active_date )) - (TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vx_active_date )) *60 ), "},
        {DbTeradata, ";",
         "CASE WHEN vx_active_date < CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '400' DAY\tTHEN 9999\tELSE CAST "
         "((CURRENT_TIMESTAMP - vx_active_date HOUR(4)) AS INTEGER) END,CASE WHEN vx_active_date < "
         "CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '6' DAY\tTHEN 9999\tELSE CAST ((CURRENT_TIMESTAMP - "
         "vx_active_date MINUTE(4)) AS INTEGER) END,"},
        {DbOracle, "",
         "trunc(to_number(sysdate-vx_active_date)*24,0), round(to_number(sysdate-vx_active_date)*24*60,0) - "
         "(trunc(to_number(sysdate-vx_active_date)*24,0)*60), "},
    };
    // A result without rows is enough, because only the SQL text is compared; this one answer
    // serves all the dialects.
    scripted->AnswerSqlContaining("vx_wrk_scheduler", {SQL_SUCCESS, {{{"type"}, {}}}});
    for (const auto& c : cases) {
        // Changed after SetUp has created meta, so the query has to follow the globals as they are
        // at the time of the call.
        MetaDatabaseType = c.repositoryType;
        MetaTerminator = c.terminator;
        std::vector<structVxlSchedulerStatus> schedulers;
        EXPECT_TRUE(meta->GetSchedulerStatuses(schedulers)) << c.repositoryType << meta->lastError.str();
        EXPECT_TRUE(schedulers.empty());
        const auto recorded = RecordedSqlContaining("vx_wrk_scheduler");
        // Recordings pile up over the loop, so the last one belongs to this case; back() on an
        // empty vector would be undefined, hence the ASSERT.
        ASSERT_FALSE(recorded.empty()) << c.repositoryType;
        EXPECT_EQ(recorded.back(), head + c.ageColumns + tail + c.terminator) << c.repositoryType;
    }
}

TEST_F(SchedulerStatusTest, RowsListedWithTheirStatus) {
    MetaDatabaseType = DbTeradata;
    // Five rows go in and four come out: 241 idle hours are past the listed range, while 240 are
    // still in it. The zero stop date must count as no stop date, or that scheduler would show as
    // STOPPED.
    scripted->AnswerSqlContaining(
        "vx_wrk_scheduler",
        {SQL_SUCCESS,
         {{{"type", "name", "host", "user", "msg", "start", "active", "stop", "interval", "version", "jobs", "hours",
            "minutes", "poll", "shut"},
           {Row("W", "running", std::nullopt, "0", "5", "1"), Row("U", "idle 241 hours", std::nullopt, "241", "0", "0"),
            Row("X", "zero stop date", std::string("0000-00-00 00:00:00"), "0", "2", "0"),
            Row(std::nullopt, "stopped", std::string("2026-12-12 23:00:00"), "240", "0", "0"),
            Row("U", "polling late", std::nullopt, "0", "12", "1")}}}});
    std::vector<structVxlSchedulerStatus> schedulers(1);  // rows are appended
    ASSERT_TRUE(meta->GetSchedulerStatuses(schedulers)) << meta->lastError.str();
    ASSERT_EQ(schedulers.size(), 5u);
    const struct {
        const char* name;
        const char* status;
        int code;
        // W and U come through as they are; the unknown X and a NULL both become 0.
        char type;
        const char* stopDate;
    } expected[] = {
        {"running", "Running", 5, 'W', ""},
        {"zero stop date", "Running", 5, 0, ""},
        {"stopped", "STOPPED", 6, 0, "2026-12-12 23:00:00"},
        {"polling late", "NOT ACTIVE", 6, 'U', ""},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Index 0 is the element that was there before the call, so the row for expected[0] is
        // schedulers[1].
        const structVxlSchedulerStatus& row = schedulers[i + 1];
        EXPECT_EQ(row.name, expected[i].name);
        EXPECT_EQ(row.statusText, expected[i].status) << expected[i].name;
        EXPECT_EQ(row.statusCode, expected[i].code) << expected[i].name;
        EXPECT_EQ(row.type, expected[i].type) << expected[i].name;
        EXPECT_EQ(row.stopDate, expected[i].stopDate) << expected[i].name;
        EXPECT_EQ(row.host, "host1");
        EXPECT_EQ(row.stopMessage, "stop message");
        EXPECT_EQ(row.interval, 60);
        EXPECT_EQ(row.version, 7);
    }
    // A copy is a value of its own.
    structVxlSchedulerStatus copy = schedulers[1];
    schedulers[1].name = "changed";
    EXPECT_EQ(copy.name, "running");
}

TEST_F(SchedulerStatusTest, FailedFetchKeepsTheRowsBeforeIt) {
    VxlTest::ScriptedResultSet rows{{"type", "name", "host", "user", "msg", "start", "active", "stop", "interval",
                                     "version", "jobs", "hours", "minutes", "poll", "shut"},
                                    {Row("W", "first", std::nullopt, "0", "1", "0"),
                                     Row("W", "second", std::nullopt, "0", "1", "0")}};
    // Counted from zero: the first row is delivered and the fetch of the second one fails.
    rows.fetchFailsAt = 1;
    scripted->AnswerSqlContaining("vx_wrk_scheduler", {SQL_SUCCESS, {rows}});
    std::vector<structVxlSchedulerStatus> schedulers;
    // A false result can come with a partly filled list, so callers have to test the return value
    // and not whether the list is empty.
    EXPECT_FALSE(meta->GetSchedulerStatuses(schedulers));
    ASSERT_EQ(schedulers.size(), 1u);
    EXPECT_EQ(schedulers[0].name, "first");
    // Exactly the fixed opening of the message, 50 characters long; what follows it is not
    // compared.
    EXPECT_EQ(meta->lastError.Left(50), "Unable to determine the statuses of the schedulers");
}

// A time with six fractional digits, as DB2, Teradata and PostgreSQL render their
// timestamps, is read whole; a text stored longer than its field is refused, naming
// the scheduler, instead of being shown cut as another name or time.
TEST_F(SchedulerStatusTest, TextsAreReadWholeOrRefused) {
    MetaDatabaseType = DbTeradata;
    const std::vector<std::string> columns = {"type", "name", "host", "user", "msg", "start", "active", "stop",
                                              "interval", "version", "jobs", "hours", "minutes", "poll", "shut"};
    auto row = Row("W", "precise", std::nullopt, "0", "5", "0");
    // Both times are 26 characters long, and each is expected back unchanged in its own separator
    // style.
    row[5] = "2026-12-01 08:00:00.123456";
    row[6] = "2026-12-13-01.00.00.654321";
    VxlTest::ScriptedAnswer answer = VxlTest::RowsAnswer(columns, {row});
    // Used up after one query, so that the answers arranged below for the same table name get
    // their turn.
    answer.times = 1;
    scripted->AnswerSqlContaining("vx_wrk_scheduler", answer);
    std::vector<structVxlSchedulerStatus> schedulers;
    ASSERT_TRUE(meta->GetSchedulerStatuses(schedulers)) << meta->lastError.str();
    ASSERT_EQ(schedulers.size(), 1u);
    EXPECT_EQ(schedulers[0].startDate, "2026-12-01 08:00:00.123456");
    EXPECT_EQ(schedulers[0].activeDate, "2026-12-13-01.00.00.654321");

    // One character past the limit of 64.
    const std::string longName(65, 'n');
    // Each value is longer than its field: 65 against 64, 257 against 256, and a stop date of 36
    // characters against 32. The message names the scheduler except where the name itself is what
    // does not fit.
    const struct {
        const char* name;
        size_t column;
        std::string value;
        std::string lastError;
    } cases[] = {
        {"name", 1, longName, "A scheduler name is too long; maximum allowed length is 64."},
        {"host", 2, std::string(65, 'h'), "The host of scheduler idle is too long; maximum allowed length is 64."},
        {"stop message", 4, std::string(257, 'm'),
         "The stop message of scheduler idle is too long; maximum allowed length is 256."},
        {"stop date", 7, "2026-12-12 23:00:00.123456 +05:30 BC",
         "The stop date of scheduler idle is too long; maximum allowed length is 32."},
    };
    for (const auto& c : cases) {
        auto listed = Row("U", "listed", std::nullopt, "0", "1", "0");
        auto refused = Row("U", "idle", std::nullopt, "0", "1", "0");
        refused[c.column] = c.value;
        // A row past the hours listed is not read at all.
        auto old = Row("U", "old", std::nullopt, "241", "0", "0");
        old[c.column] = c.value;
        // The old row comes before the refused one on purpose. If its long host were read, the
        // message would name scheduler old instead of idle.
        VxlTest::ScriptedAnswer rows = VxlTest::RowsAnswer(columns, {listed, old, refused});
        rows.times = 1;
        scripted->AnswerSqlContaining("vx_wrk_scheduler", rows);
        // Rows are appended, so the one left by the previous case would spoil the count; the
        // emptied error text keeps an earlier message from passing for this one.
        schedulers.clear();
        meta->lastError.Empty();
        EXPECT_FALSE(meta->GetSchedulerStatuses(schedulers)) << c.name;
        EXPECT_EQ(meta->lastError.str(), c.lastError) << c.name;
        // The rows before the refused one stay, as after any failure.
        ASSERT_EQ(schedulers.size(), 1u) << c.name;
        EXPECT_EQ(schedulers[0].name, "listed") << c.name;
    }
}

}  // namespace
