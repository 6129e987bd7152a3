// The age of a scheduler's last activity in each repository dialect, and the status it gives.
#include "RepositoryAccess/SchedulerStatusRule.h"

#include "_COMMON/DatabaseTypes.h"

namespace {

constexpr int kIdleMinutes = 15;
constexpr int kPollGraceMinutes = 10;
constexpr int kSecondsPerMinute = 60;

}  // namespace

// The caller puts this text directly in front of vx_poll_flag, so each branch must keep its
// trailing comma and give hours before minutes. A type without its own case gets the sysdate
// arithmetic of the default.
CString SchedulerAgeColumns(int repositoryType) {
    switch (repositoryType) {
        case DbSqlServer:
            // An age of 135 minutes gives 135/60 = 2 hours and 135 - 2*60 = 15 minutes.
            return "CONVERT(integer,DATEDIFF(mi,vx_active_date,GETDATE())/60), "
                   "DATEDIFF(mi,vx_active_date,GETDATE()) - "
                   "CONVERT(integer,DATEDIFF(mi,vx_active_date,GETDATE())/60)*60, ";
        case DbDb2:
            return "TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vx_active_date )) , "
                   "TIMESTAMPDIFF(4,CHAR(CURRENT TIMESTAMP - vx_active_date )) "
                   "- (TIMESTAMPDIFF(8,CHAR(CURRENT TIMESTAMP - vx_active_date )) *60 ), ";
        case DbTeradata:
            // Teradata's interval fields overflow at four digits: older ages read as 9999.
            return "CASE WHEN vx_active_date < CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '400' DAY\t"
                   "THEN 9999\t"
                   "ELSE CAST ((CURRENT_TIMESTAMP - vx_active_date HOUR(4)) AS INTEGER) END,"
                   "CASE WHEN vx_active_date < CAST(CURRENT_DATE AS TIMESTAMP) - INTERVAL '6' DAY\t"
                   "THEN 9999\t"
                   "ELSE CAST ((CURRENT_TIMESTAMP - vx_active_date MINUTE(4)) AS INTEGER) END,";
        default:
            // Hours are cut but minutes are rounded, so an age of 1:59:40 gives 1 hour and 120 -
            // 60 = 60 minutes.
            return "trunc(to_number(sysdate-vx_active_date)*24,0), "
                   "round(to_number(sysdate-vx_active_date)*24*60,0) "
                   "- (trunc(to_number(sysdate-vx_active_date)*24,0)*60), ";
    }
}

SchedulerState SchedulerStateOf(const CString& stopDate, int hours, int minutes, bool polls, int intervalSeconds) {
    if (!stopDate.IsEmpty()) {
        return {"STOPPED", 6};
    }
    // The poll limit is the tighter one only for intervals below 300 seconds: 120 seconds give
    // 120/60 + 10 = 12, so 13 minutes count as idle. Without polling, 15 minutes still count as
    // running and 16 do not.
    const bool idle = minutes > kIdleMinutes || hours > 0 ||
                      (polls && minutes > intervalSeconds / kSecondsPerMinute + kPollGraceMinutes);
    return idle ? SchedulerState{"NOT ACTIVE", 6} : SchedulerState{"Running", 5};
}
