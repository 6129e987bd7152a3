// MetaDiagnostics: a copy of the repository-access object's diagnostics of one failure.
#pragma once

#include <sql.h>

#include <cstring>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/CVxlMetaCom.h"

// Taken right after a failed check, so that the reads or writes that follow it
// (whose checks empty the texts) cannot hide what the caller is to be told.
struct MetaDiagnostics {
    CString lastError;
    CString lastCaption;
    SQLRETURN retCode;
    char sqlState[sizeof CVxlMetaCom::sqlState];
    char errorMessage[sizeof CVxlMetaCom::errorMessage];
    SQLSMALLINT errorMessageLength;
    SQLINTEGER nativeError;
    SQLRETURN errorRetCode;

    explicit MetaDiagnostics(const CVxlMetaCom& meta)
        : lastError(meta.lastError),
          lastCaption(meta.lastCaption),
          retCode(meta.retCode),
          errorMessageLength(meta.errorMessageLength),
          nativeError(meta.nativeError),
          errorRetCode(meta.errorRetCode) {
        std::memcpy(sqlState, meta.sqlState, sizeof sqlState);
        std::memcpy(errorMessage, meta.errorMessage, sizeof errorMessage);
    }

    void RestoreInto(CVxlMetaCom& meta) const {
        meta.lastError = lastError;
        meta.lastCaption = lastCaption;
        meta.retCode = retCode;
        std::memcpy(meta.sqlState, sqlState, sizeof sqlState);
        std::memcpy(meta.errorMessage, errorMessage, sizeof errorMessage);
        meta.errorMessageLength = errorMessageLength;
        meta.nativeError = nativeError;
        meta.errorRetCode = errorRetCode;
    }
};
