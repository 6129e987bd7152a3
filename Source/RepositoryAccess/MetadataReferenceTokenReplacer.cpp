// Replacement of an object's metadata reference tokens.
#include "RepositoryAccess/MetadataReferenceTokenReplacer.h"

#include <functional>
#include <optional>

#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant {
namespace {

// What a found object gives for one bracketed reference; no value leaves the token.
using ReferenceValue = std::function<std::optional<CString>(const structVxlObject& found)>;

std::optional<CString> NotEmpty(const CString& text) {
    return text.IsEmpty() ? std::nullopt : std::optional<CString>(text);
}

}  // namespace

void MetadataReferenceTokenReplacer::ReplaceTokens(const structVxlObject& object, CString& text,
                                                   bool skipDatabaseTokens) {
    const CString& table = object.parentName.IsEmpty() ? object.name : object.parentName;
    text.Replace("$TABLE$", table);
    text.Replace("$INDEX$", table);
    if (skipDatabaseTokens) {
        return;
    }
    text.Replace("$DATABASE$", object.database);
    const CString schema = access_.GetObjectSchema(object);
    ReplaceStorageTokens(object, text);
    text.Replace("$SCHEMA$", schema);

    const int dbType = object.effectiveDbType;
    const bool viewLike = IsViewObjectType(object.objType);
    if (dbType == DbTeradata || (dbType == DbCustom && IsObjectType(object.objType, ObjectType::View)) || !viewLike) {
        text.Replace("$OBJECT$", object.qualifiedName);
    } else {
        text.Replace("$OBJECT$", object.schemaQualifiedName);
    }
    text.Replace("$OWNER$", object.owner);
    text.Replace("[METABASE]", MetabaseQualifier());
    ReplaceReferences(object, text);

    CString rows;
    rows.Format("%ld", static_cast<long>(access_.GetMaxDisplayData()));
    text.Replace("$MAXDISPLAYDATA$", rows);
}

void MetadataReferenceTokenReplacer::ReplaceStorageTokens(const structVxlObject& object, CString& text) {
    switch (object.effectiveDbType) {
        case DbSqlServer:
            text.Replace("$FILEGROUP$", object.tablespace);
            break;
        case DbDb2: {
            text.Replace("$TABLESPACE$", object.tablespace);
            structVxlStorage storage;
            storage.loaded = false;
            storage.dbType = object.effectiveDbType;
            storage.objKey = object.parentKey > 0 ? object.parentKey : object.objKey;
            storage.objType = object.parentType > 0 ? object.parentType : object.objType;
            if (access_.GetTableStorage(storage, true)) {
                text.Replace("$INDEXSPACE$", storage.indexSpace);
            }
            break;
        }
        case DbTeradata:
            break;
        default:
            text.Replace("$TABLESPACE$", object.tablespace);
            break;
    }
}

CString MetadataReferenceTokenReplacer::MetabaseQualifier() {
    if (MetaDatabaseType != DbSqlServer) {
        return MetaDatabase;
    }
    CString qualifier = MetaSchema;
    qualifier.TrimRight('.');
    if (!qualifier.IsEmpty() && qualifier.Find('.') < 0) {
        CString database;
        access_.GetConnectionDatabase(0, database);
        if (!database.IsEmpty()) {
            qualifier = database + "." + qualifier;
        }
    }
    return qualifier.IsEmpty() ? CString("dbo") : qualifier;
}

void MetadataReferenceTokenReplacer::ReplaceReferences(const structVxlObject& object, CString& text) {
    const bool sqlServerProcedure = IsObjectType(object.objType, ObjectType::Procedure) && object.effectiveDbType == DbSqlServer;
    const auto pass = [&](const char* opening, const ReferenceValue& value) {
        const CString open(opening);
        for (int search = 0;;) {
            const int start = text.Find(opening, search);
            if (start < 0) {
                return;
            }
            const int close = text.Find(']', start + open.GetLength());
            if (close < 0) {
                return;
            }
            const CString name = text.Mid(start + open.GetLength(), close - start - open.GetLength());
            structVxlObject found;
            found.name = name;
            if (access_.FindObject(found, true, false, true)) {
                if (const auto replacement = value(found)) {
                    text.Replace(text.Mid(start, close + 1 - start), *replacement);
                }
            }
            search = start + 1;
        }
    };
    const ReferenceValue qualifiedName = [](const structVxlObject& found) { return NotEmpty(found.qualifiedName); };
    pass("[TABLEOWNER].[", qualifiedName);
    pass("[FUNCTIONOWNER].[", qualifiedName);
    pass("[PROCEDUREOWNER].[", [&](const structVxlObject& found) -> std::optional<CString> {
        if (sqlServerProcedure) {
            return found.database + "." + found.schema + "." + found.name;
        }
        return NotEmpty(found.sqlName);
    });
    if (object.effectiveDbType == DbTeradata) {
        pass("[", qualifiedName);
    }
    pass("[SEQUENCE.", [](const structVxlObject& found) { return NotEmpty(found.qualifiedSequenceName); });
    pass("[SCHEMA.", [&](const structVxlObject& found) -> std::optional<CString> {
        if (sqlServerProcedure) {
            return found.schema.IsEmpty() ? CString("dbo") : found.schema;
        }
        return NotEmpty(found.schema);
    });
    pass("[DATABASE.", [&](const structVxlObject& found) -> std::optional<CString> {
        CString database = found.database;
        if (database.IsEmpty()) {
            access_.GetConnectionDatabase(found.connectKey, database);
        }
        return NotEmpty(database);
    });
}

}  // namespace Orlevant
