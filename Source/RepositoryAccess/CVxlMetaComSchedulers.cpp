// The schedulers of the repository with the status their last activity gives them.
#include "MetaChecks.h"
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/SchedulerStatusRule.h"
#include "RepositoryAccess/VxlSchedulerStatus.h"
#include "_COMMON/ColumnWidths.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"

namespace {

constexpr const char* kStatusMessage = "Unable to determine the statuses of the schedulers";
// Dates are read as the driver renders them, up to this many characters.
constexpr int kDateWidth = 24;
constexpr int kStopMessageWidth = 256;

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
    TextColumn type(ColumnWidth::Indicator + 1), name(ColumnWidth::Name + 1), host(ColumnWidth::Name + 1),
        user(ColumnWidth::Name + 1), stopMessage(kStopMessageWidth + 1), startDate(kDateWidth + 1),
        activeDate(kDateWidth + 1), stopDate(kDateWidth + 1);
    IntColumn interval, version, jobCount, hours, minutes, pollFlag, shutFlag;
    int column = 1;
    for (TextColumn* text : {&type, &name, &host, &user, &stopMessage, &startDate, &activeDate, &stopDate}) {
        statement.Bind(column++, *text);
    }
    for (IntColumn* number : {&interval, &version, &jobCount, &hours, &minutes, &pollFlag, &shutFlag}) {
        statement.Bind(column++, *number);
    }
    return ReadRows(
        statement, sql, kStatusMessage, kStatusMessage,
        [&] {
            if (hours.Value() > SchedulerListedHours) {
                return;
            }
            CString stopped = stopDate.Value();
            // Teradata renders a stop date that was never set as a zero date.
            if (MetaDatabaseType == DbTeradata && stopped.Left(4) == "0000") {
                stopped.Empty();
            }
            const SchedulerState state =
                SchedulerStateOf(stopped, hours.Value(), minutes.Value(), pollFlag.Value() == 1, interval.Value());
            const CString letter = type.Value();
            structVxlSchedulerStatus& row = schedulers.emplace_back();
            row.statusText = state.text;
            row.name = name.Value();
            row.host = host.Value();
            row.startDate = startDate.Value();
            row.activeDate = activeDate.Value();
            row.stopDate = stopped;
            row.stopMessage = stopMessage.Value();
            row.type = letter == "U" || letter == "W" ? letter.GetAt(0) : 0;
            row.statusCode = state.code;
            row.interval = interval.Value();
            row.version = version.Value();
        },
        FullMetaCheck);
}
