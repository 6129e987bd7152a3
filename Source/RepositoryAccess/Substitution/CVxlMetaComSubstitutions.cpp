// String substitutions for one object, and the comment and escape helpers.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "RepositoryAccess/MetadataReferenceTokenReplacer.h"
#include "RepositoryAccess/ObjectLookup.h"
#include "RepositoryAccess/TargetConnectionServices.h"
#include "_COMMON/VxlConnection.h"
#include "_COMMON/VxlStorage.h"

namespace {

// Answers the token replacer's questions from the repository.
class CVxlMetaComMetadataAccess : public Orlevant::MetadataReferenceTokenReplacer::MetadataAccess {
public:
    explicit CVxlMetaComMetadataAccess(CVxlMetaCom* meta) : meta_(meta) {}

    CString GetObjectSchema(const structVxlObject& object) override { return meta_->GetObjectSchema(object); }

    ObjectLookupResult FindObject(structVxlObject& object, bool quiet, bool basicOnly, bool resolveDatabase,
                                  CString& why) override {
        // Starts as Error, so a lookup that leaves the result alone counts as a failure.
        ObjectLookupResult result = ObjectLookupResult::Error;
        const structVxlObjectLookup lookup{0, quiet, basicOnly, resolveDatabase};
        meta_->GetObject(result, object, lookup);
        // The reason is taken whatever the result; the replacer reads it only when the result is
        // Error.
        why = meta_->lastError;
        return result;
    }

    bool GetTableStorage(structVxlStorage& storage, bool flag) override {
        return meta_->GetTableStorageProperties(storage, flag);
    }

    bool GetConnectionDatabase(int connectKey, CString& database) override {
        structVxlConnection connection;
        connection.connectKey = connectKey;
        if (!meta_->GetConnection(connection, false)) {
            return false;
        }
        // The other details are fetched only because one call gives them all; just the database
        // leaves this method. The answer is false when the connection cannot be read or no target
        // operations are set.
        CString server, port, user, password;
        return meta_->targetOperations != nullptr &&
               meta_->targetOperations->GetConnectionDetails(connection, server, port, database, user, password);
    }

    int GetMaxDisplayData() override { return 100; }

private:
    CVxlMetaCom* meta_;
};

// Removes "/*...*/" comments, the innermost of nested ones first.
CString WithoutBlockComments(CString text) {
    CString result;
    for (int open = text.Find("/*"); open >= 0; open = text.Find("/*")) {
        const int close = text.Find("*/", open + 2);
        if (close < 0) {
            break;
        }
        int start = open;
        for (int next = text.Find("/*", start + 2); next >= 0 && next < close; next = text.Find("/*", start + 2)) {
            start = next;
        }
        result += text.Left(start);
        text = text.Mid(close + 2);
    }
    result += text;
    return result.Trim();
}

}  // namespace

// Replaces in three steps, each working on what the one before left: expression tokens,
// parameters, then the object's metadata tokens. After false the text must not be used: the first
// two steps write to it as they go, while a refusal by the replacer leaves their work in place
// with the metadata tokens still standing.
bool CVxlMetaCom::StringSubstitutions(const structVxlObject& object, CString& text, bool skipDatabaseTokens,
                                      const std::vector<std::pair<CString, CString>>& callerTokens,
                                      StatementReading* reading, const NameRules* names) {
    bool refused = false;
    text = ExpandVxlExpTokens(text, object.name, &refused);
    if (!refused) {
        text = SubstituteParameters(text, &refused);
    }
    if (refused) {
        TraceMessage(lastError);
        return false;
    }
    CVxlMetaComMetadataAccess access(this);
    Orlevant::MetadataReferenceTokenReplacer replacer(access);
    if (replacer.ReplaceTokens(object, text, skipDatabaseTokens, callerTokens, reading, names)) {
        return true;
    }
    lastError = replacer.Refusal();
    TraceMessage(lastError);
    return false;
}

// Line comments go first, each with its line end and one empty line after it: "a\r\n-- b\r\n\r\nc"
// becomes "a\r\nc". A line comment with no line end behind it takes the rest of the text. Block
// comments are then removed from what remains.
CString CVxlMetaCom::StripSqlComments(const CString& text) {
    CString rest = text;
    rest.TrimLeft();
    CString result;
    for (int dash = rest.Find("--"); dash >= 0; dash = rest.Find("--")) {
        result += rest.Left(dash);
        const int lineEnd = rest.Find("\r\n", dash);
        if (lineEnd < 0) {
            rest.Empty();
            break;
        }
        rest = rest.Mid(lineEnd + 2);
        if (rest.Left(2) == "\r\n") {
            rest = rest.Mid(2);
        }
    }
    return WithoutBlockComments(result + rest);
}

CString CVxlMetaCom::StripBlockComments(const CString& text) {
    CString rest = text;
    rest.TrimLeft();
    return WithoutBlockComments(rest);
}

CString CVxlMetaCom::EscapeSpecialCharacters(CString text, bool escape) {
    if (!escape) {
        return text;
    }
    // The backslash must come first: the later replacements add backslashes, which it would
    // double. So "a,b" becomes "a\,b" and not "a\\,b".
    const char* const replacements[][2] = {{"\\", "\\\\"}, {",", "\\,"}, {"\"", "\\\""}, {"(", "\\("},
                                           {")", "\\)"},   {"'", "\\'"}, {"|", "\\|"}};
    for (const auto& [from, to] : replacements) {
        text.Replace(from, to);
    }
    return text;
}
