// Construction and teardown of the repository-access object.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <sqlext.h>

CVxlMetaCom::CVxlMetaCom() {
    retCode = SQLAllocEnv(&henv);
    if (SQL_SUCCEEDED(retCode)) {
        retCode = 0;
        return;
    }
    lastError = "Unable to allocate Meta ODBC Environment";
    TraceMessage(lastError);
}

CVxlMetaCom::~CVxlMetaCom() { ReleaseAllMetaConnections(true); }

bool CVxlMetaCom::TraceMessage(CString) { return true; }
