// Job and task runs: the job name of a job's runs and the context of one task run.
#include <sqlext.h>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetaRowLoop.h"
#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextColumn.h"
#include "WrittenTexts.h"
#include "_COMMON/MetaGlobals.h"

namespace {

// Both readers below hand this text to the name column's Read, so a refused job name is reported
// by its key: key 42 gives "Name of job 42".
CString JobNameWhat(int jobKey) {
    CString what;
    what.Format("Name of job %d", jobKey);
    return what;
}

}  // namespace

// An empty result stands for each failure here as well as for a name stored empty, so callers
// cannot tell these apart by the return value. The query has no ORDER BY: when the job has several
// runs, it does not fix which run's name comes first.
CString CVxlMetaCom::GetJobName(int jobKey) {
    CString sql;
    sql.Format("SELECT wjr_name FROM %svx_wrk_job_run WHERE wjr_job_key = %d%s", MetaSchema.GetString(), jobKey,
               MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return CString();
    }
    // A job name cut at its width would name another job's runs.
    StoredTextColumn name(StoredText::JobRunName);
    name.BindTo(statement, 1);
    const char* const readMessage = "Attempt to read job name has failed!\n";
    if (!ReadRequiredRow(statement, sql, "Attempt to find job name has failed!\n", readMessage, readMessage)) {
        return CString();
    }
    CString value;
    if (ReportRefusal(*this, name.Read(value, JobNameWhat(jobKey)))) {
        return CString();
    }
    return value;
}

// The sequence and taskKey in context choose the row and must be set before the call. On failure
// actionType, objectKey and jobName are left cleared, while jobKey, sequence and extraFlag keep
// what the caller had in them.
bool CVxlMetaCom::GetTaskRunInfo(structVxlTaskContext& context) {
    context.actionType = 0;
    context.objectKey = 0;
    context.jobName.Empty();
    const char* const schema = MetaSchema.GetString();
    CString sql;
    // The Bind numbers below follow this select order, so a column added or moved here needs its
    // number changed there.
    sql.Format("SELECT wtr_job_key, wtr_sequence, wtr_obj_key, wtr_action_type, wjr_name, wtr_obj_type "
               "FROM %svx_wrk_task_run JOIN %svx_wrk_job_run ON wtr_sequence = wjr_sequence "
               "WHERE wjr_sequence = %d AND   wtr_task_key = %d %s",
               schema, schema, context.sequence, context.taskKey, MetaTerminator.GetString());
    MetaStatement statement(*this);
    if (!statement.Acquired()) {
        return false;
    }
    IntColumn jobKey, sequence, objectKey, actionType, objectType;
    StoredTextColumn jobName(StoredText::JobRunName);
    statement.Bind(1, jobKey);
    statement.Bind(2, sequence);
    statement.Bind(3, objectKey);
    statement.Bind(4, actionType);
    jobName.BindTo(statement, 5);
    statement.Bind(6, objectType);
    const char* const readMessage = "Attempt to read task has failed!\n";
    if (!ReadRequiredRow(statement, sql, "Attempt to find task info has failed!\n", readMessage, readMessage)) {
        return false;
    }
    // The name goes into a local first, so a refusal returns before context takes anything from
    // the row.
    CString name;
    if (ReportRefusal(*this, jobName.Read(name, JobNameWhat(jobKey.Value())))) {
        return false;
    }
    context.jobKey = jobKey.Value();
    context.sequence = sequence.Value();
    context.objectKey = objectKey.Value();
    context.actionType = actionType.Value();
    context.jobName = name;
    // The context's last field carries the task run's object type.
    context.extraFlag = objectType.IsNull() ? -1 : objectType.Value();
    return true;
}
