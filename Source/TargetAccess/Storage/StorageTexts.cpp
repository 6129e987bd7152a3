// Storage texts: DB2 table options and Teradata table definitions turned into storage settings.
#include "TargetAccess/StorageTexts.h"

namespace Orlevant::TargetAccess {
namespace {

// Turns catalog answers into storage settings, for DB2 by rewriting tokens inside an option string
// and for Teradata by searching the definition's text. A DB2 token is removed wherever it stands
// and appended again when the catalog calls for it, so other options survive and old copies do not
// pile up.
constexpr const char* kAppend = "Append=TRUE;";
constexpr const char* kVolatile = "Volatile=TRUE;";
constexpr const char* kCompress = "compress=TRUE;";
constexpr const char* kLogNull = "IndexBuildLog=0004;Null;";
constexpr const char* kLogOn = "IndexBuildLog=0002;On;";
constexpr const char* kLogOff = "IndexBuildLog=0003;Off;";

// Removes every copy of token and appends it once when wanted.
void SetToken(CString& options, const char* token, bool wanted) {
    options.Replace(token, "");
    if (wanted) {
        options += token;
    }
}

const char* IndexBuildLogToken(CString word) {
    word.Trim();
    word.MakeUpper();
    if (word == "OFF") {
        return kLogOff;
    }
    return word == "ON" ? kLogOn : kLogNull;
}

}  // namespace

CString RewriteDb2StorageOptions(CString options, const Db2TableOptions& catalog) {
    SetToken(options, kAppend, catalog.appendMode == "Y");
    SetToken(options, kVolatile, catalog.volatileFlag == "C");
    SetToken(options, kCompress, catalog.compression == "R");
    // The three logging states exclude each other: all go before one is added, or an old On would
    // stay beside a new Off.
    for (const char* token : {kLogNull, kLogOn, kLogOff}) {
        options.Replace(token, "");
    }
    options += IndexBuildLogToken(catalog.indexBuildLog);
    return options;
}

void ApplyTeradataTableDefinition(const CString& definition, structVxlStorage& storage) {
    if (definition.Find("FALLBACK") >= 0) {
        storage.fallback = true;
    }
    // Must follow the check above, since "NO FALLBACK" also contains "FALLBACK". With neither in
    // the text the flag keeps its value.
    if (definition.Find("NO FALLBACK") >= 0) {
        storage.fallback = false;
    }
    const int table = definition.Find("TABLE");
    // Only the words before the first TABLE count: "CREATE MULTISET TABLE" gives true, while a
    // column named MULTISET further on does not.
    const CString head = table >= 0 ? definition.Left(table) : definition;
    storage.multiset = head.Find("MULTISET") >= 0;
}

}  // namespace Orlevant::TargetAccess
