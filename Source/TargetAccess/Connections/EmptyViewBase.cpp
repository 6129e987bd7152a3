// The silent view's task context.
#include "TargetAccess/EmptyViewBase.h"

namespace Orlevant::TargetAccess {

// Builds the context from the object alone: its name and objKey become the task's, under the fixed
// job "Develop" with key 0.
structVxlTaskContext EmptyViewBase::GetTaskContext(const structVxlObject& object) {
    structVxlTaskContext context;
    context.jobName = "Develop";
    context.taskName = object.name;
    context.jobKey = 0;
    context.taskKey = object.objKey;
    context.resultMessage.Empty();
    context.resultCode = 0;
    return context;
}

}  // namespace Orlevant::TargetAccess
