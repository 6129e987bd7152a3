// Construction and teardown of the repository-access object.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <sqlext.h>

// Allocates the ODBC environment and stores 0 in retCode even for SQL_SUCCESS_WITH_INFO; a failure
// does not throw but leaves a message in lastError.
CVxlMetaCom::CVxlMetaCom() {
    retCode = SQLAllocEnv(&henv);
    if (retCode == SQL_SUCCESS || retCode == SQL_SUCCESS_WITH_INFO) {
        retCode = 0;
        return;
    }
    lastError = "Unable to allocate Meta ODBC Environment";
    TraceMessage(lastError);
}

CVxlMetaCom::~CVxlMetaCom() { ReleaseAllMetaConnections(true); }

bool CVxlMetaCom::TraceMessage(CString) { return true; }
