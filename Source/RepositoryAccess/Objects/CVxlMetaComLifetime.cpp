// Construction and teardown of the repository-access object. They stand in the object
// room, beside the diagram reads (GetRelationships, GetColumnInfo): the object's table
// of virtual operations is made with them and names those reads, which the statement
// room below, on which every reader stands, must not reach.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <sql.h>

CVxlMetaCom::CVxlMetaCom() {
    retCode = SQLAllocEnv(&henv);
    if (SQL_SUCCEEDED(retCode)) {
        retCode = 0;
        return;
    }
    lastError = "Unable to allocate Meta ODBC Environment";
    TraceMessage(lastError);
}

// The pool's teardown: every slot closed, the environment freed.
CVxlMetaCom::~CVxlMetaCom() { ReleaseAllMetaConnections(true); }
