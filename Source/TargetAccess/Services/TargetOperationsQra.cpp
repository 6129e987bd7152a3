// Target DDL of Hive targets delegated to the QRA service, with what the service reported in the statement log.
#include "TargetAccess/TargetOperations.h"

#include "RepositoryAccess/CVxlMetaCom.h"
#include "_COMMON/VxlObject.h"

namespace Orlevant::TargetAccess {

// Passes DDL work to the QRA service through repositoryAccess and keeps what came back in
// statementLog, each entry followed by statementSeparator. The service calls write their error
// into lastError, and LogQraError copies it to the log when a call has failed. This method runs a
// whole job and also logs the lines it returned, after the error and whether or not the job
// completed; the other calls only fetch statements for the caller and go through LoggedQraResult.
bool TargetOperations::RunQraJobAndLog(int connectKey, int objectKey, int actionType) {
    std::vector<CString> lines;
    const bool completed = repositoryAccess->RunQraJob(connectKey, objectKey, lastError, lines, actionType);
    if (!completed) {
        LogQraError();
    }
    for (const CString& line : lines) {
        statementLog += line + statementSeparator;
    }
    return completed;
}

bool TargetOperations::GetQraCommentDdlAndLog(const structVxlObject& object, int objectKey,
                                              std::vector<CString>& statements) {
    return LoggedQraResult(repositoryAccess->GetQraCommentDdl(object.connectKey, objectKey, lastError, statements));
}

bool TargetOperations::GetQraCreateDdlAndLog(const structVxlObject& object, int objectKey, bool tokens,
                                             bool columnsOnly, std::vector<CString>& statements) {
    return LoggedQraResult(
        repositoryAccess->GetQraCreateDdl(object.connectKey, objectKey, tokens, columnsOnly, lastError, statements));
}

bool TargetOperations::GetQraDropDdlAndLog(const structVxlObject& object, int objectKey,
                                           std::vector<CString>& statements) {
    return LoggedQraResult(repositoryAccess->GetQraDropDdl(object.connectKey, objectKey, lastError, statements));
}

bool TargetOperations::GetQraTruncateDdlAndLog(const structVxlObject& object, int objectKey,
                                               std::vector<CString>& statements) {
    return LoggedQraResult(repositoryAccess->GetQraTruncateDdl(object.connectKey, objectKey, lastError, statements));
}

// The service call is this method's argument, so it has finished and filled lastError before the
// log is written.
bool TargetOperations::LoggedQraResult(bool succeeded) {
    if (!succeeded) {
        LogQraError();
    }
    return succeeded;
}

void TargetOperations::LogQraError() {
    // A failure that left no text adds nothing, which avoids an entry made of a separator alone.
    if (!lastError.IsEmpty()) {
        statementLog += lastError + statementSeparator;
    }
}

}  // namespace Orlevant::TargetAccess
