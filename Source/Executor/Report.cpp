// The report on standard output.
#include "Executor/Report.h"

#include <cstdio>

#include "Executor/ExecutorRunState.h"

bool PrintReport() {
    if (RunState.resultCode == ResultSuccess) {
        std::fputs("1\r\n", stdout);
        std::printf("Procedure SQL Block(%s) completed successfully.\r\n", RunState.procedureName.GetString());
    } else {
        std::printf("%d\r\n", RunState.resultCode);
        std::fputs(RunState.resultMessage, stdout);
    }
    std::fputs(RunState.detailLog, stdout);
    if (RunState.online) {
        std::fputs("All Done. any key to continue!\r\n", stdout);
        std::fflush(stdout);
        std::getchar();
    }
    // The error flag stays set from the first write that failed.
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}
