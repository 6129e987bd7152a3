// Replacement of an object's metadata reference tokens.
#include "RepositoryAccess/MetadataReferenceTokenReplacer.h"

#include <functional>
#include <optional>

#include "TokenClaims.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/MetaGlobals.h"
#include "_COMMON/ObjectTypes.h"
#include "_COMMON/VxlStorage.h"

namespace Orlevant {
namespace {

// What a found object gives for one bracketed reference, with what it is ("Schema");
// no value leaves the token.
struct ReferenceValue {
    const char* what;
    std::function<std::optional<CString>(const structVxlObject& found)> value;
};

std::optional<CString> NotEmpty(const CString& text) {
    return text.IsEmpty() ? std::nullopt : std::optional<CString>(text);
}

// "<What> of object <key>".
CString OfObject(const char* what, int key) {
    CString text;
    text.Format("%s of object %d", what, key);
    return text;
}

}  // namespace

bool MetadataReferenceTokenReplacer::ReplaceTokens(const structVxlObject& object, CString& text,
                                                   bool skipDatabaseTokens, const CallerTokens& callerTokens,
                                                   StatementReading* reading) {
    refusal_.Empty();
    dbType_ = object.effectiveDbType;
    reading_ = reading;
    TokenClaims claims(text);
    const bool mapped = !object.parentName.IsEmpty();
    const CString& table = mapped ? object.parentName : object.name;
    const CString tableWhat = OfObject(mapped ? "Table name" : "Name", object.objKey);
    if (!Put(claims, "$TABLE$", table, tableWhat) || !Put(claims, "$INDEX$", table, tableWhat)) {
        return false;
    }
    if (!skipDatabaseTokens) {
        if (!Put(claims, "$DATABASE$", object.database, OfObject("Database", object.objKey))) {
            return false;
        }
        const CString schema = access_.GetObjectSchema(object);
        if (!ReplaceStorageTokens(object, claims) ||
            !Put(claims, "$SCHEMA$", schema, OfObject("Schema", object.objKey))) {
            return false;
        }
        const int dbType = object.effectiveDbType;
        const bool viewLike = IsViewObjectType(object.objType);
        const bool qualified =
            dbType == DbTeradata || (dbType == DbCustom && IsObjectType(object.objType, ObjectType::View)) || !viewLike;
        if (!Put(claims, "$OBJECT$", qualified ? object.qualifiedName : object.schemaQualifiedName,
                 OfObject("Qualified name", object.objKey)) ||
            !Put(claims, "$OWNER$", object.owner, OfObject("Owner", object.objKey)) ||
            !Put(claims, "[METABASE]", MetabaseQualifier(), "The repository's schema") ||
            !ReplaceReferences(object, claims)) {
            return false;
        }
        CString rows;
        rows.Format("%ld", static_cast<long>(access_.GetMaxDisplayData()));
        claims.ClaimAll("$MAXDISPLAYDATA$", rows);
    }
    for (const auto& [token, value] : callerTokens) {
        claims.ClaimAll(token, value);
    }
    if (reading != nullptr) {
        reading->place = PlaceAfter(text, 0, text.GetLength(), dbType_, reading->place);
    }
    text = claims.Result();
    return true;
}

bool MetadataReferenceTokenReplacer::Put(TokenClaims& claims, const char* token, const CString& value,
                                         const CString& what) {
    const std::vector<int> starts = claims.ClaimAll(token, value);
    if (starts.empty()) {
        return true;
    }
    CString why;
    if (reading_ != nullptr) {
        for (const auto& [cut, cutWhat] : reading_->cuts) {
            if (!cut.IsEmpty() && value.Find(cut) >= 0) {
                why = cutWhat;
                break;
            }
        }
    }
    const SqlTextPlace entry = reading_ != nullptr ? reading_->place : SqlTextPlace{};
    for (std::size_t at = 0; why.IsEmpty() && at < starts.size(); ++at) {
        // Each place is read from the start: a token may stand in quotes in one place
        // of the text and outside them in another.
        const SqlTextPlace place = PlaceAfter(claims.Text(), 0, starts[at], dbType_, entry);
        why = WhyUnfitAt(value, place, dbType_, token);
    }
    if (!why.IsEmpty()) {
        refusal_.Format("%s holds %s; it is never put into a statement.", what.GetString(), why.GetString());
        return false;
    }
    return true;
}

bool MetadataReferenceTokenReplacer::ReplaceStorageTokens(const structVxlObject& object, TokenClaims& claims) {
    const CString tablespaceWhat = OfObject("Tablespace", object.objKey);
    switch (object.effectiveDbType) {
        case DbSqlServer:
            return Put(claims, "$FILEGROUP$", object.tablespace, tablespaceWhat);
        case DbDb2: {
            if (!Put(claims, "$TABLESPACE$", object.tablespace, tablespaceWhat)) {
                return false;
            }
            structVxlStorage storage;
            storage.loaded = false;
            storage.dbType = object.effectiveDbType;
            storage.objKey = object.parentKey > 0 ? object.parentKey : object.objKey;
            storage.objType = object.parentType > 0 ? object.parentType : object.objType;
            return !access_.GetTableStorage(storage, true) ||
                   Put(claims, "$INDEXSPACE$", storage.indexSpace, OfObject("Index space", object.objKey));
        }
        case DbTeradata:
            return true;
        default:
            return Put(claims, "$TABLESPACE$", object.tablespace, tablespaceWhat);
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

bool MetadataReferenceTokenReplacer::ReplaceReferences(const structVxlObject& object, TokenClaims& claims) {
    const bool sqlServerProcedure = IsObjectType(object.objType, ObjectType::Procedure) && object.effectiveDbType == DbSqlServer;
    const CString& text = claims.Text();
    // A reference is found in the text as it came in, its name included: a name
    // that a value put in would complete is no reference.
    const auto pass = [&](const char* opening, const ReferenceValue& reference) {
        const CString open(opening);
        for (int start = claims.FindUnclaimed(opening, 0); start >= 0;
             start = claims.FindUnclaimed(opening, start + 1)) {
            const int close = text.Find(']', start + open.GetLength());
            if (close < 0) {
                return true;
            }
            if (!claims.Unclaimed(start, close + 1)) {
                continue;
            }
            const CString token = text.Mid(start, close + 1 - start);
            structVxlObject found;
            found.name = text.Mid(start + open.GetLength(), close - start - open.GetLength());
            CString why;
            const ObjectLookupResult lookup = access_.FindObject(found, true, false, true, why);
            if (lookup == ObjectLookupResult::Error) {
                refusal_ = "Unable to locate the object named in " + token + ". " + why;
                return false;
            }
            if (lookup != ObjectLookupResult::Found) {
                continue;
            }
            if (const auto replacement = reference.value(found)) {
                if (!Put(claims, token, *replacement, OfObject(reference.what, found.objKey))) {
                    return false;
                }
            }
        }
        return true;
    };
    const ReferenceValue qualifiedName{"Qualified name",
                                       [](const structVxlObject& found) { return NotEmpty(found.qualifiedName); }};
    if (!pass("[TABLEOWNER].[", qualifiedName) || !pass("[FUNCTIONOWNER].[", qualifiedName) ||
        !pass("[PROCEDUREOWNER].[", {"SQL name", [&](const structVxlObject& found) -> std::optional<CString> {
                  if (sqlServerProcedure) {
                      return found.database + "." + found.schema + "." + found.name;
                  }
                  return NotEmpty(found.sqlName);
              }})) {
        return false;
    }
    if (object.effectiveDbType == DbTeradata && !pass("[", qualifiedName)) {
        return false;
    }
    return pass("[SEQUENCE.", {"Sequence name",
                               [](const structVxlObject& found) { return NotEmpty(found.qualifiedSequenceName); }}) &&
           pass("[SCHEMA.", {"Schema",
                             [&](const structVxlObject& found) -> std::optional<CString> {
                                 if (sqlServerProcedure) {
                                     return found.schema.IsEmpty() ? CString("dbo") : found.schema;
                                 }
                                 return NotEmpty(found.schema);
                             }}) &&
           pass("[DATABASE.", {"Database", [&](const structVxlObject& found) -> std::optional<CString> {
                                   CString database = found.database;
                                   if (database.IsEmpty()) {
                                       access_.GetConnectionDatabase(found.connectKey, database);
                                   }
                                   return NotEmpty(database);
                               }});
}

}  // namespace Orlevant
