// MetadataReferenceTokenReplacer: object tokens such as "$TABLE$" and "[METABASE]" for one object.
#pragma once

#include "Platform/Mfc/CString.h"
#include "_COMMON/VxlObject.h"

struct structVxlStorage;

namespace Orlevant {

// Replaces the metadata reference tokens of a text; everything it must look up it
// asks of its MetadataAccess. A token whose lookup finds nothing stays as written.
class MetadataReferenceTokenReplacer {
public:
    class MetadataAccess {
    public:
        virtual CString GetObjectSchema(const structVxlObject& object) = 0;
        // object arrives with objKey 0 and name set.
        virtual bool FindObject(structVxlObject& object, bool quiet, bool basicOnly, bool resolveDatabase) = 0;
        virtual bool GetTableStorage(structVxlStorage& storage, bool flag) = 0;
        virtual bool GetConnectionDatabase(int connectKey, CString& database) = 0;
        virtual int GetMaxDisplayData() = 0;

    protected:
        ~MetadataAccess() = default;
    };

    explicit MetadataReferenceTokenReplacer(MetadataAccess& access) : access_(access) {}

    // With skipDatabaseTokens only "$TABLE$" and "$INDEX$" are replaced.
    void ReplaceTokens(const structVxlObject& object, CString& text, bool skipDatabaseTokens);

private:
    void ReplaceStorageTokens(const structVxlObject& object, CString& text);
    CString MetabaseQualifier();
    void ReplaceReferences(const structVxlObject& object, CString& text);

    MetadataAccess& access_;
};

}  // namespace Orlevant
