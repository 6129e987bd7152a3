// Sets the repository database type and schema for one test and restores them after.
#pragma once

#include "_COMMON/MetaGlobals.h"

class RepositorySettingsGuard {
public:
    RepositorySettingsGuard(int dbType, const CString& schema)
        : savedType_(MetaDatabaseType), savedSchema_(MetaSchema) {
        MetaDatabaseType = dbType;
        MetaSchema = schema;
    }
    ~RepositorySettingsGuard() {
        MetaDatabaseType = savedType_;
        MetaSchema = savedSchema_;
    }
    RepositorySettingsGuard(const RepositorySettingsGuard&) = delete;
    RepositorySettingsGuard& operator=(const RepositorySettingsGuard&) = delete;

private:
    int savedType_;
    CString savedSchema_;
};
