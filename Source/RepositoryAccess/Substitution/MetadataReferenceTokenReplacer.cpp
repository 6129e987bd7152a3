// Replacement of an object's metadata reference tokens.
#include "RepositoryAccess/MetadataReferenceTokenReplacer.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "TokenClaims.h"
#include "_COMMON/DatabaseTypes.h"
#include "_COMMON/IdentifierAround.h"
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

// The tokens that a call claims whatever their values, in the order it claims them.
std::vector<CString> TokensClaimed(const structVxlObject& object, bool skipDatabaseTokens,
                                   const MetadataReferenceTokenReplacer::CallerTokens& callerTokens) {
    // This list has to match what ReplaceTokens and ReplaceStorageTokens put in for the same
    // database type, or a token would still stand raw in the plain text while others are judged.
    // Bracketed references are missing because only a lookup tells whether they are replaced; Put
    // makes those plain as it claims them.
    std::vector<CString> tokens = {"$TABLE$", "$INDEX$"};
    if (!skipDatabaseTokens) {
        tokens.push_back("$DATABASE$");
        switch (object.effectiveDbType) {
            case DbSqlServer: tokens.push_back("$FILEGROUP$"); break;
            case DbDb2: tokens.push_back("$TABLESPACE$"); tokens.push_back("$INDEXSPACE$"); break;
            case DbTeradata: break;
            default: tokens.push_back("$TABLESPACE$"); break;
        }
        for (const char* token : {"$SCHEMA$", "$OBJECT$", "$OWNER$", "[METABASE]", "$MAXDISPLAYDATA$"}) {
            tokens.push_back(token);
        }
    }
    for (const auto& callerToken : callerTokens) {
        tokens.push_back(callerToken.first);
    }
    return tokens;
}

// text with the characters from start up to end made letters, which every reading
// takes for part of a name.
void MakePlain(CString& text, int start, int end) {
    // One letter replaces one character, so the length stays the same and positions found in the
    // text also hold in the plain text.
    for (int at = start; at < end && at < text.GetLength(); ++at) {
        text.SetAt(at, 'x');
    }
}

// Whether the token of length at start of text is the whole of one quoted name in
// every reading: the quote before it opens the name (before: the places of the
// readings at start - 1), the one after it closes it (inside: at start).
bool IsWholeQuotedNameAt(const CString& text, int start, int length, const std::vector<SqlTextPlace>& before,
                         const std::vector<SqlTextPlace>& inside) {
    const int after = start + length;
    // A quoted name needs a character on both sides of the token. In "$TABLE$" with its double
    // quotes the token starts at 1 and is 7 long, so the closing quote is at 8.
    if (start < 1 || after >= text.GetLength()) {
        return false;
    }
    const char close = text.GetAt(after);
    // An empty list of places passes this test, which is why the next one insists on at least one
    // reading.
    const bool opened = std::all_of(before.begin(), before.end(), [](const SqlTextPlace& place) {
        return place.kind == SqlTextPlace::Kind::Outside;
    });
    const bool closed = !inside.empty() && std::all_of(inside.begin(), inside.end(), [&](const SqlTextPlace& place) {
        return place.kind == SqlTextPlace::Kind::QuotedName && place.close == close;
    });
    // a doubled closing quote would keep the name going
    const bool doubled = after + 1 < text.GetLength() && text.GetAt(after + 1) == close;
    return opened && closed && !doubled;
}

// Whether a token stands for a role: its value is a role's name to the server.
bool StandsForARole(const CString& token) { return token == "$OWNER$"; }

// Whether a reading of the type's text may be PostgreSQL's, whose grammar gives words
// a role meaning: the PostgreSQL family, and a type whose rules are not known, whose
// drivers it may be reached through.
bool ReadsLikePostgres(int dbType) { return IsGreenplumOrParAccel(dbType) || !HasDocumentedNameRules(dbType); }

// "<What> of object <key>".
CString OfObject(const char* what, int key) {
    CString text;
    text.Format("%s of object %d", what, key);
    return text;
}

}  // namespace

// Works in three stages: it makes the known tokens plain, claims each token with its value, and
// compares the text before and after. The text is assigned only at the very end, so a refusal
// leaves it as it came in, with the reason in refusal_.
bool MetadataReferenceTokenReplacer::ReplaceTokens(const structVxlObject& object, CString& text,
                                                   bool skipDatabaseTokens, const CallerTokens& callerTokens,
                                                   StatementReading* reading, const NameRules* names) {
    refusal_.Empty();
    dbType_ = object.effectiveDbType;
    ownStatement_ = {};
    ownStatement_.names = names;
    // A caller that sends a statement in several texts passes its own reading, which carries open
    // quotes, names and the unfinished statement from call to call. Without one, a fresh reading
    // serves this call alone. The names argument counts only in that second case; otherwise the
    // rules in the caller's reading apply.
    reading_ = reading != nullptr ? reading : &ownStatement_;
    puts_.clear();
    plainText_ = text;
    for (const CString& token : TokensClaimed(object, skipDatabaseTokens, callerTokens)) {
        // Every token is made plain before the first value is judged, because a token can look
        // like syntax: $TABLE$ has the form of a PostgreSQL dollar quote and [METABASE] that of a
        // bracketed name. "FROM $TABLE$" becomes "FROM xxxxxxx".
        for (int at = plainText_.Find(token); at >= 0; at = plainText_.Find(token, at + 1)) {
            MakePlain(plainText_, at, at + token.GetLength());
        }
    }
    TokenClaims claims(text);
    // An object with a parent name gives that name for both tokens; any other object gives its
    // own.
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
        // Objects that are not view-like get the fully qualified name. View-like ones get it on
        // Teradata, and plain views also on a custom type; the rest get the name qualified by
        // schema only.
        const bool qualified =
            dbType == DbTeradata || (dbType == DbCustom && IsObjectType(object.objType, ObjectType::View)) || !viewLike;
        // The repository token has to be claimed before the references are searched: on Teradata
        // any bracketed name is a reference, and [METABASE] would be looked up as an object.
        if (!Put(claims, "$OBJECT$", qualified ? object.qualifiedName : object.schemaQualifiedName,
                 OfObject("Qualified name", object.objKey)) ||
            !Put(claims, "$OWNER$", object.owner, OfObject("Owner", object.objKey)) ||
            !Put(claims, "[METABASE]", MetabaseQualifier(), "The repository's schema") ||
            !ReplaceReferences(object, claims)) {
            return false;
        }
        CString rows;
        rows.Format("%ld", static_cast<long>(access_.GetMaxDisplayData()));
        // Claimed directly and not through Put, since a formatted number needs none of the checks
        // made on names.
        claims.ClaimAll("$MAXDISPLAYDATA$", rows);
    }
    // The caller's values are not judged as names and leave no entry in puts_, but they are part
    // of the result that the next check compares with the text as it came in.
    for (const auto& [token, value] : callerTokens) {
        claims.ClaimAll(token, value);
    }
    // This can run only after the last claim, because it looks at the finished text, where a value
    // may act together with the text or the values beside it.
    if (!KeepsItsStatements(claims)) {
        return false;
    }
    text = claims.Result();
    return true;
}

// Claims the token wherever it stands and judges its value there. A token that is not in the text
// gives true without a look at the value, so an unfit name does no harm to a text that never uses
// it.
bool MetadataReferenceTokenReplacer::Put(TokenClaims& claims, const char* token, const CString& value,
                                         const CString& what) {
    const std::vector<int> starts = claims.ClaimAll(token, value);
    if (starts.empty()) {
        return true;
    }
    const CString tokenText(token);
    // The entries are made before the value is judged, because a refusal takes its description
    // from the last of them.
    for (const int start : starts) {
        MakePlain(plainText_, start, start + tokenText.GetLength());
        puts_.push_back({start, value, what, tokenText, {}});
    }
    CString why;
    // These checks ignore where the token stands: a value such as "A;B" is refused under the
    // separator ";" even inside quotes. The first reason found is the one reported.
    const StatementSplit& split = reading_->split;
    if (!split.separator.IsEmpty() && value.Find(split.separator) >= 0) {
        why = "a statement separator (" + split.separator + ")";
    }
    for (const auto& [cut, cutWhat] : split.cuts) {
        if (why.IsEmpty() && !cut.IsEmpty() && value.Find(cut) >= 0) {
            why = cutWhat;
        }
    }
    // PostgreSQL gives words such as PUBLIC and CURRENT_USER a meaning of their own where a role
    // is expected, so an owner needs a check that other names do not.
    if (why.IsEmpty() && StandsForARole(tokenText) && ReadsLikePostgres(dbType_)) {
        why = WhyNoRoleName(value, tokenText);
    }
    // Each place is read once, from the start up: a token may stand in quotes in one
    // place of the text and outside them in another.
    std::vector<int> points;
    for (const int start : starts) {
        // Each start gives two points, the character before it and the start itself, so start i
        // has its places at 2i and 2i + 1. Starts 0 and 20 give 0, 0, 19, 20; the doubled 0 is
        // harmless because a token at 0 is never taken for a whole quoted name.
        points.push_back(start > 0 ? start - 1 : 0);
        points.push_back(start);
    }
    const std::vector<std::vector<SqlTextPlace>> places = PlacesAtEach(plainText_, points, dbType_, *reading_);
    // The words the server reserves are judged with the text beside the name, which
    // may make a plain name of one ($TABLE$_stage with "user").
    NameRules valueRules = reading_->names == nullptr ? DocumentedNameRules(dbType_) : *reading_->names;
    valueRules.words.clear();
    for (std::size_t at = 0; at < starts.size(); ++at) {
        const std::vector<SqlTextPlace>& here = places[2 * at + 1];
        // The new entries are the last ones in puts_: with five entries and two starts they are 3
        // and 4. The place of the first reading is kept for the later judgement of whole
        // statements, so it is filled in even when a reason has already been found.
        puts_[puts_.size() - starts.size() + at].place = here.empty() ? SqlTextPlace{} : here.front();
        if (!why.IsEmpty()) {
            continue;
        }
        const bool whole =
            IsWholeQuotedNameAt(plainText_, starts[at], tokenText.GetLength(), places[2 * at], here);
        why = WhyUnfitAtAny(value, here, dbType_, token, whole, &valueRules);
    }
    return why.IsEmpty() || Refuse(puts_.back(), why);
}

// Returns false so that callers can return the call itself. The message names what was refused, as
// in "Schema of object 12 holds a statement separator (;); it is never put into a statement."
bool MetadataReferenceTokenReplacer::Refuse(const PutValue& put, const CString& why) {
    refusal_.Format("%s holds %s; it is never put into a statement.", put.what.GetString(), why.GetString());
    return false;
}

// Cuts the result at its separators and judges the names of each finished statement. What follows
// the last separator stays open in the reading and is continued by the next text, unless this is
// the last one.
bool MetadataReferenceTokenReplacer::JudgesItsStatements(const TokenClaims& claims, const CString& result,
                                                         const SplitOutline& asPut) {
    StatementReading& reading = *reading_;
    const std::vector<TokenClaims::Placement> placements = claims.Placements();
    std::size_t next = 0;
    // Appends the text from begin up to end, and the names in it, to the open statement.
    const auto carry = [&](int begin, int end) {
        // Moves positions in the result to positions in the open statement. With 10 characters
        // already open and begin at 30 the shift is -20, so a name at 35 to 41 is recorded at 15
        // to 21.
        const int shift = reading.openStatement.GetLength() - begin;
        // The index next lives outside the lambda and only moves forward, so each placement is
        // looked at once; this relies on the placements being in the order of the result.
        for (; next < placements.size() && placements[next].resultStart < end; ++next) {
            const TokenClaims::Placement& placement = placements[next];
            const PutValue* put = PutAt(placement.start);
            if (put == nullptr || placement.resultStart < begin) {
                continue;  // the caller's own tokens, whose values are no names
            }
            reading.openNames.push_back({placement.resultStart + shift, placement.resultEnd + shift, put->value,
                                         put->token, put->what, put->place});
        }
        reading.openStatement += result.Mid(begin, end - begin);
    };
    const auto judge = [&] {
        // The names and the text are taken out of the reading before they are judged, so the next
        // statement starts empty whatever the outcome.
        const std::vector<NameInStatement> names = std::move(reading.openNames);
        const CString statement = reading.openStatement;
        reading.openNames.clear();
        reading.openStatement.Empty();
        const NameRules documented = reading.names == nullptr ? DocumentedNameRules(dbType_) : NameRules{};
        const std::optional<NameRefusal> refusal =
            WhyNotOneIdentifierEach(statement, names, reading.names == nullptr ? documented : *reading.names);
        if (!refusal) {
            return true;
        }
        const NameInStatement& name = names[refusal->name];
        // The start is given as 0 because Refuse reads only the description.
        return Refuse({0, name.value, name.what, name.token, name.place}, refusal->why);
    };
    int begin = 0;
    for (const StatementCut& cut : asPut.cuts) {
        // Other kinds of cut do not end a statement, so their text stays part of the one being
        // carried.
        if (cut.cut != StatementCut::kSeparator) {
            continue;
        }
        carry(begin, cut.position);
        if (!judge()) {
            return false;
        }
        // The separator itself belongs to neither side: "A;B" is judged as "A", and "B" becomes
        // the open statement.
        begin = cut.position + cut.length;
    }
    carry(begin, result.GetLength());
    return !reading.lastText || judge();
}

// Compares two versions of the text, one with letters in place of the tokens and one with the
// values. Cuts are checked first, then the reading of the text, then the names in each statement.
// Each version starts from its own quote state, as an earlier text left it.
bool MetadataReferenceTokenReplacer::KeepsItsStatements(const TokenClaims& claims) {
    const StatementReading& reading = *reading_;
    const CString result = claims.Result();
    const SplitOutline asCameIn = OutlineSplit(plainText_, reading.split, reading.textQuoteOpen);
    const SplitOutline asPut = OutlineSplit(result, reading.split, reading.quoteOpen);
    if (!KeepsItsCuts(claims, asCameIn, asPut)) {
        return false;
    }
    // Every statement must be read as it was before the values were put in.
    const TextReading readAsCameIn = ReadText(plainText_, dbType_, reading, asCameIn);
    const TextReading readAsPut = ReadText(result, dbType_, reading, asPut);
    // With no value from the repository in the text there is no name to refuse, so a difference
    // made by the caller's own tokens is let through here.
    if ((readAsPut.statementEnds != readAsCameIn.statementEnds || readAsPut.places != readAsCameIn.places) &&
        !puts_.empty()) {
        return Refuse(puts_.front(), "text that would change how " + DatabaseTypeName(dbType_) +
                                         " reads the text beside " + puts_.front().token);
    }
    // The reading may be updated only now: both comparisons above needed the state in which the
    // previous text ended.
    return CarriesTheReading(readAsPut, asCameIn, asPut) && JudgesItsStatements(claims, result, asPut);
}

// Finds an entry by its position in the text as it came in. Null means that the placement belongs
// to a caller's token or to the row limit, neither of which goes through Put.
const MetadataReferenceTokenReplacer::PutValue* MetadataReferenceTokenReplacer::PutAt(int start) const {
    for (const PutValue& put : puts_) {
        if (put.start == start) {
            return &put;
        }
    }
    return nullptr;
}

const MetadataReferenceTokenReplacer::PutValue* MetadataReferenceTokenReplacer::LastPutBefore(int position) const {
    const PutValue* last = nullptr;
    // The entries are in the order of claiming and not of position, so all of them have to be
    // looked at.
    for (const PutValue& put : puts_) {
        if (put.start < position && (last == nullptr || put.start > last->start)) {
            last = &put;
        }
    }
    return last;
}

// Moves each cut of the result back to where it would stand in the original text and expects the
// same list as before. For "$TABLE$;x" with the value "T", the cut at 1 follows a value that ends
// at 1 where its token ended at 7; the shift is -6 and the cut moves back to 7.
bool MetadataReferenceTokenReplacer::KeepsItsCuts(const TokenClaims& claims, const SplitOutline& asCameIn,
                                                  const SplitOutline& asPut) {
    const StatementSplit& split = reading_->split;
    const std::vector<TokenClaims::Placement> placements = claims.Placements();
    // The cuts of the text as the values leave it, where they stand in the text as it
    // came in; a cut that a value makes, alone or with the text beside it, is new.
    std::vector<StatementCut> moved;
    for (StatementCut cut : asPut.cuts) {
        int shift = 0;
        for (const TokenClaims::Placement& placement : placements) {
            // True for a cut that shares a character with a value or spans it. Under the separator
            // "//", the value "a/" before a "/" is caught, and so is an empty value between two
            // slashes, whose token had kept them apart.
            if (placement.resultStart < cut.position + cut.length && cut.position < placement.resultEnd) {
                if (const PutValue* put = PutAt(placement.start)) {
                    const CString what = cut.cut == StatementCut::kSeparator
                                             ? "a statement separator (" + split.separator + ")"
                                             : split.cuts[static_cast<std::size_t>(cut.cut)].second;
                    return Refuse(*put, "text that makes " + what + " with the text beside " + put->token);
                }
            }
            if (placement.resultEnd <= cut.position) {
                // The shift is the whole difference up to this placement and not just its own, so
                // the last placement before the cut decides.
                shift = placement.resultEnd - placement.end;
            }
        }
        cut.position -= shift;
        moved.push_back(cut);
    }
    if (moved == asCameIn.cuts) {
        return true;
    }
    std::size_t first = 0;
    while (first < moved.size() && first < asCameIn.cuts.size() && moved[first] == asCameIn.cuts[first]) {
        ++first;
    }
    // The earlier of the two cuts that differ marks where the texts part: with 12 in one and 20 in
    // the other it is 12. If one list has run out, the other's next cut is used.
    const int position = first < moved.size() && first < asCameIn.cuts.size()
                             ? std::min(moved[first].position, asCameIn.cuts[first].position)
                         : first < moved.size()         ? moved[first].position
                         : first < asCameIn.cuts.size() ? asCameIn.cuts[first].position
                                                        : plainText_.GetLength();
    // One is added because the search excludes its limit, and a value that starts exactly at the
    // position counts too.
    const PutValue* put = LastPutBefore(position + 1);
    if (put == nullptr && puts_.empty()) {
        refusal_ = "The text as its tokens leave it is cut into statements where the text was not.";
        return false;
    }
    // When no value stands before the difference, the first one claimed is named, so that the
    // refusal still has a subject.
    put = put != nullptr ? put : &puts_.front();
    return Refuse(*put, "text that would change where the text is cut into statements");
}

bool MetadataReferenceTokenReplacer::CarriesTheReading(const TextReading& readAsPut, const SplitOutline& asCameIn,
                                                       const SplitOutline& asPut) {
    StatementReading& reading = *reading_;
    // A text of its own is read the same way for each token, but only a caller that
    // cuts texts into statements sends one that ends inside quotes as it stands.
    if (reading_ != &ownStatement_ && reading.misread.IsEmpty()) {
        // The first misreading found is kept for all later texts of the same reading.
        reading.misread = MisreadIn(readAsPut, asPut, reading, dbType_);
    }
    // From here on the reading describes the end of this text, which is where the next one begins.
    // The two quote states are kept apart because the text with its tokens and the text with its
    // values are each continued separately.
    reading.places = readAsPut.places;
    reading.textQuoteOpen = asCameIn.quoteOpenAfter;
    reading.quoteOpen = asPut.quoteOpenAfter;
    if (reading.firstName.IsEmpty() && !puts_.empty()) {
        reading.firstName = puts_.front().what;
    }
    // The misreading and the name may come from different texts, in either order: a name put into
    // the first text is refused when the third turns out to be misread.
    if (!reading.misread.IsEmpty() && !reading.firstName.IsEmpty()) {
        refusal_.Format("%s is never put into a text in which %s.", reading.firstName.GetString(),
                        reading.misread.GetString());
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
            // The storage is looked up for the parent when there is one, otherwise for the object
            // itself.
            storage.objKey = object.parentKey > 0 ? object.parentKey : object.objKey;
            storage.objType = object.parentType > 0 ? object.parentType : object.objType;
            // If the storage cannot be read, the token is left in the text and the replacement
            // goes on.
            return !access_.GetTableStorage(storage, true) ||
                   Put(claims, "$INDEXSPACE$", storage.indexSpace, OfObject("Index space", object.objKey));
        }
        case DbTeradata:
            return true;
        default:
            return Put(claims, "$TABLESPACE$", object.tablespace, tablespaceWhat);
    }
}

// On SQL Server the result is database and schema: "dbo." loses its dot and becomes "Repo.dbo"
// when the connection's database is Repo. A schema that already holds a dot inside is used as it
// is, one whose database is unknown stays alone, and an empty one gives "dbo". Other types use the
// database name unchanged.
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

// Makes one pass over the text for each form of reference. A reference whose object is not found
// stays unclaimed, so a later pass with another opening can still try it.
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
            // Without a closing bracket behind this opening there is none behind a later one
            // either, so the pass is done.
            if (close < 0) {
                return true;
            }
            // A stretch that contains a token already claimed is not a reference.
            if (!claims.Unclaimed(start, close + 1)) {
                continue;
            }
            const CString token = text.Mid(start, close + 1 - start);
            structVxlObject found;
            // For "[SCHEMA.ORDERS]" at 0 the opening is 8 long and the bracket closes at 14, which
            // leaves the 6 characters of ORDERS as the name.
            found.name = text.Mid(start + open.GetLength(), close - start - open.GetLength());
            CString why;
            const ObjectLookupResult lookup = access_.FindObject(found, true, false, true, why);
            // A failed lookup ends the whole replacement, whereas an object that does not exist
            // merely leaves its reference in the text.
            if (lookup == ObjectLookupResult::Error) {
                refusal_ = "Unable to locate the object named in " + token + ". " + why;
                return false;
            }
            if (lookup != ObjectLookupResult::Found) {
                continue;
            }
            if (const auto replacement = reference.value(found)) {
                // This claims each occurrence of the same reference at once, so the loop does not
                // look the object up again for the others.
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
    // The bare bracket has to come after the owner forms, since it would otherwise take
    // "[TABLEOWNER]" for the name of an object.
    if (object.effectiveDbType == DbTeradata && !pass("[", qualifiedName)) {
        return false;
    }
    return pass("[SEQUENCE.", {"Sequence name",
                               [](const structVxlObject& found) { return NotEmpty(found.qualifiedSequenceName); }}) &&
           pass("[SCHEMA.", {"Schema",
                             [&](const structVxlObject& found) -> std::optional<CString> {
                                 // Only a SQL Server procedure falls back to "dbo"; for other
                                 // objects a missing schema leaves the reference as it stands.
                                 if (sqlServerProcedure) {
                                     return found.schema.IsEmpty() ? CString("dbo") : found.schema;
                                 }
                                 return NotEmpty(found.schema);
                             }}) &&
           pass("[DATABASE.", {"Database", [&](const structVxlObject& found) -> std::optional<CString> {
                                   CString database = found.database;
                                   // An object without a database of its own takes the one of its
                                   // connection; if that is unknown too, the reference stays.
                                   if (database.IsEmpty()) {
                                       access_.GetConnectionDatabase(found.connectKey, database);
                                   }
                                   return NotEmpty(database);
                               }});
}

}  // namespace Orlevant
