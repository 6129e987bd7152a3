// The schedulers of the repository with the status their last activity gives them.
#include <iterator>
#include <vector>

#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/SchedulerStatusRule.h"
#include "RepositoryAccess/VxlSchedulerStatus.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr const char* kStatusMessage = "Unable to determine the statuses of the schedulers";

// The texts of a scheduler's row in select order, with what each is of its scheduler.
const DescribedStoredText kSchedulerTexts[] = {
    {StoredText::SchedulerType, "The type"},
    {StoredText::SchedulerName, "The name"},
    {StoredText::SchedulerHost, "The host"},
    {StoredText::SchedulerUser, "The user"},
    {StoredText::SchedulerStopMessage, "The stop message"},
    {StoredText::SchedulerStartDate, "The start date"},
    {StoredText::SchedulerActiveDate, "The last activity date"},
    {StoredText::SchedulerStopDate, "The stop date"},
};
// The places of the texts in kSchedulerTexts.
enum SchedulerTextIndex : size_t { kSchedulerTypeText, kSchedulerNameText, kSchedulerHostText, kSchedulerUserText, kSchedulerStopMessageText, kSchedulerStartDateText,
                                   kSchedulerActiveDateText, kSchedulerStopDateText };

// The texts of the row, in the order of kSchedulerTexts, into values; the refusal of
// the first one stored longer than its field, named after the scheduler, else empty.
CString ReadSchedulerTexts(const std::vector<StoredTextColumn>& columns, std::vector<CString>& values) {
    values.assign(columns.size(), CString());
    CString refusal = columns[kSchedulerNameText].Read(values[kSchedulerNameText], "A scheduler name");
    for (size_t i = 0; i < columns.size() && refusal.IsEmpty(); ++i) {
        if (i != kSchedulerNameText) {
            refusal = columns[i].Read(values[i], CString(kSchedulerTexts[i].description) + " of scheduler " +
                                                     values[kSchedulerNameText]);
        }
    }
    return refusal;
}

}  // namespace

bool CVxlMetaCom::GetSchedulerStatuses(std::vector<structVxlSchedulerStatus>& schedulers) {
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    CString sql;
    sql.Format("SELECT vx_type_ind, vx_name, vx_host, vx_username, vx_stop_msg, vx_start_date, vx_active_date, "
               "vx_stop_date, vx_interval, vx_version, vx_job_count, %svx_poll_flag, vx_shut_flag FROM "
               "%svx_wrk_scheduler%s",
               SchedulerAgeColumns(MetaDatabaseType).GetString(), MetaSchema.GetString(),
               MetaTerminator.GetString());
    // A name or host cut at its width would be shown as another scheduler's, a date
    // cut as another time.
    std::vector<StoredTextColumn> texts;
    texts.reserve(std::size(kSchedulerTexts));
    for (const DescribedStoredText& text : kSchedulerTexts) {
        texts.emplace_back(text.field);
    }
    IntColumn interval, version, jobCount, hours, minutes, pollFlag, shutFlag;
    int column = 1;
    for (StoredTextColumn& text : texts) {
        text.BindTo(statement, column++);
    }
    for (IntColumn* number : {&interval, &version, &jobCount, &hours, &minutes, &pollFlag, &shutFlag}) {
        statement.Bind(column++, *number);
    }
    CString refusal;
    const bool read = ReadRows(
        statement, sql, kStatusMessage, kStatusMessage,
        [&] {
            if (!refusal.IsEmpty() || hours.Value() > SchedulerListedHours) {
                return;
            }
            std::vector<CString> values;
            refusal = ReadSchedulerTexts(texts, values);
            if (!refusal.IsEmpty()) {
                return;
            }
            CString stopped = values[kSchedulerStopDateText];
            // Teradata renders a stop date that was never set as a zero date.
            if (MetaDatabaseType == DbTeradata && stopped.Left(4) == "0000") {
                stopped.Empty();
            }
            const SchedulerState state =
                SchedulerStateOf(stopped, hours.Value(), minutes.Value(), pollFlag.Value() == 1, interval.Value());
            const CString& letter = values[kSchedulerTypeText];
            structVxlSchedulerStatus& row = schedulers.emplace_back();
            row.statusText = state.text;
            row.name = values[kSchedulerNameText];
            row.host = values[kSchedulerHostText];
            row.startDate = values[kSchedulerStartDateText];
            row.activeDate = values[kSchedulerActiveDateText];
            row.stopDate = stopped;
            row.stopMessage = values[kSchedulerStopMessageText];
            row.type = letter == "U" || letter == "W" ? letter.GetAt(0) : 0;
            row.statusCode = state.code;
            row.interval = interval.Value();
            row.version = version.Value();
        },
        FullMetaCheck);
    return read && !ReportRefusal(*this, refusal);
}
