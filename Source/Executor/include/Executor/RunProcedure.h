// The run itself: repository, procedure, source connection and statements.
#pragma once

// 0 when every statement was processed, 1 when the run stopped on a failure; each
// failure has gone through AbortRun. Every connection the run opened is closed
// before it returns.
int RunProcedure();
