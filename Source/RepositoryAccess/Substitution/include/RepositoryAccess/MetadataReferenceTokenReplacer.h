// MetadataReferenceTokenReplacer: object tokens such as "$TABLE$" and "[METABASE]" for one object.
#pragma once

#include <utility>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "_COMMON/StatementReading.h"
#include "_COMMON/VxlObject.h"

struct structVxlStorage;
class TokenClaims;

namespace Orlevant {

// Replaces the metadata reference tokens of a text; everything it must look up it
// asks of its MetadataAccess. A token whose lookup finds nothing stays as written.
// Each token is replaced once, as the text came in: a value put in is never searched
// for tokens. A name is put in only when it holds characters that no reader takes for
// syntax (letters, digits, "_", points between parts, and as its place allows single
// blanks and hyphens or a "$" inside a plain name), and only where it stays what it
// stands for: it must not end the literal, quoted name or comment that the token
// stands in (read from the text as it came in, by every reading of the object's
// database type, a dollar-quoted string's content read as code as well), and outside
// quotes it must be one name or dotted path of that type (NamePlacement.h). The
// text as the values leave it must be cut into statements where the text was, and
// read as the text was; a text in which a statement ends inside quotes or a comment
// takes no name at all.
class MetadataReferenceTokenReplacer {
public:
    class MetadataAccess {
    public:
        virtual CString GetObjectSchema(const structVxlObject& object) = 0;
        // object arrives with objKey 0 and name set. Error when the object cannot be
        // read or its texts cannot be used; why then says so.
        virtual ObjectLookupResult FindObject(structVxlObject& object, bool quiet, bool basicOnly,
                                              bool resolveDatabase, CString& why) = 0;
        virtual bool GetTableStorage(structVxlStorage& storage, bool flag) = 0;
        virtual bool GetConnectionDatabase(int connectKey, CString& database) = 0;
        virtual int GetMaxDisplayData() = 0;

    protected:
        ~MetadataAccess() = default;
    };

    explicit MetadataReferenceTokenReplacer(MetadataAccess& access) : access_(access) {}

    // Tokens of the caller's own ("$JOB_SEQ$") with their values.
    using CallerTokens = std::vector<std::pair<CString, CString>>;

    // With skipDatabaseTokens only "$TABLE$" and "$INDEX$" are replaced; the caller's
    // tokens follow the others in the same pass. False, with text as it came in and
    // Refusal() saying why, when a name the text asks for cannot be put in (also when
    // it holds one of reading's cuts or would move them) or a referenced object is there
    // but cannot be used. reading, when given, says how the caller cuts the text and
    // where the text begins, and is left where it ends; without it the text is one
    // statement of its own, its names judged by names (null: the type's documented rules).
    bool ReplaceTokens(const structVxlObject& object, CString& text, bool skipDatabaseTokens,
                       const CallerTokens& callerTokens = {}, StatementReading* reading = nullptr,
                       const NameRules* names = nullptr);
    const CString& Refusal() const { return refusal_; }

private:
    // A value put in for a token at start of the text, named what in a refusal.
    struct PutValue {
        int start;
        CString value;
        CString what;
        CString token;
        SqlTextPlace place;  // where the first reading of the type finds its token
    };

    // Claims token for value, named what in a refusal; false once a refusal is set.
    bool Put(TokenClaims& claims, const char* token, const CString& value, const CString& what);
    // Carries the text as put (result) and the names in it into the caller's open
    // statement and judges each statement that ends, on one reading of it, the last
    // text's open one too (IdentifierAround.h); false, with the refusal set, when a
    // name there is not the one name it stands for.
    bool JudgesItsStatements(const TokenClaims& claims, const CString& result, const SplitOutline& asPut);
    // Whether the text as the values leave it is cut and read as it came in; leaves
    // the caller's reading where the text ends. False once a refusal is set.
    bool KeepsItsStatements(const TokenClaims& claims);
    // Whether the values leave the caller's cuts where they were, none made or moved;
    // false, with the refusal set, when they do not.
    bool KeepsItsCuts(const TokenClaims& claims, const SplitOutline& asCameIn, const SplitOutline& asPut);
    // Leaves the caller's reading where the text as put ends; false, with the
    // refusal set, once a statement of the texts has been misread.
    bool CarriesTheReading(const TextReading& readAsPut, const SplitOutline& asCameIn, const SplitOutline& asPut);
    // The value put in at start of the text as it came in; the last one put in
    // before position; null where none is.
    const PutValue* PutAt(int start) const;
    const PutValue* LastPutBefore(int position) const;
    bool Refuse(const PutValue& put, const CString& why);
    bool ReplaceStorageTokens(const structVxlObject& object, TokenClaims& claims);
    CString MetabaseQualifier();
    bool ReplaceReferences(const structVxlObject& object, TokenClaims& claims);

    MetadataAccess& access_;
    CString refusal_;
    // Of the call under way: the object's database type, how the caller reads the
    // text, the text with every token claimed so far made plain letters (a token
    // such as "$TABLE$" would read as a dollar quote) and the values put in.
    int dbType_ = 0;
    StatementReading* reading_ = nullptr;
    StatementReading ownStatement_;  // the reading of a caller that gives none
    CString plainText_;
    std::vector<PutValue> puts_;
};

}  // namespace Orlevant
