// Construction and teardown of the repository-access object.
#include "RepositoryAccess/CVxlMetaCom.h"

#include <sqlext.h>

#include "TemplateEngine/ClientSupport.h"

CVxlMetaCom::CVxlMetaCom() {
    retCode = SQLAllocEnv(&henv);
    if (retCode == SQL_SUCCESS || retCode == SQL_SUCCESS_WITH_INFO) {
        retCode = 0;
        return;
    }
    lastError = "Unable to allocate Meta ODBC Environment";
    TraceMessage(lastError);
}

CVxlMetaCom::~CVxlMetaCom() {
    templateClientSupport.reset();
    for (int slot = 0; slot < MetaPoolSize; ++slot) {
        if (hstmt[slot] != nullptr) {
            SQLFreeStmt(hstmt[slot], SQL_DROP);
            hstmt[slot] = nullptr;
        }
        if (hdbc[slot] != nullptr) {
            SQLDisconnect(hdbc[slot]);
            SQLFreeConnect(hdbc[slot]);
            hdbc[slot] = nullptr;
        }
        stmtInUse[slot] = false;
    }
    if (henv != nullptr) {
        SQLFreeEnv(henv);
        henv = nullptr;
    }
}

bool CVxlMetaCom::TraceMessage(CString) { return true; }
