// LoadOptionText: a load table's option text read entry-aware, so values never pass for keys.
#include "LoadOptionText.h"

#include "_COMMON/OptionStrings.h"

namespace {

// Every key that a load table's option text holds as "KEY=len;value;".
const char* const kTextKeys[] = {
    "REC_DELIM",     "ENCLOSED",     "ESCAPE",       "NULLAS",           "NULLASNS",        "MODIFIER",
    "OPTIONS",       "OPTIONS_DELIM", "FILEFMT",     "ROUTINE",          "LOAD_OPTION",     "INSERT_HINT",
    "NATIVEOPTION",  "TPTMODE",      "TPTLOAATT",    "TPTODBCATT",       "CHARSET",         "MINSESSION",
    "MAXSESSION",    "PDWLOADMODE",  "PDWUPSERTKEY", "SSISBATCH",        "SSISCOMMIT",      "SSISMODE",
    "SSISUPSERTKEY", "COL_ENCAP",    "SSISDESTCODEPAGE", "SSISSRCCODEPAGE", "MEM_SIZE",     "LJNAME",
    "TBOPT",         "TLOPT",        "TruncOption~", "SQOOPGENERICOPT",  "SQOOPTOOLOPT",    "SQOOPSPLITBY",
    "SQOOPTEMPDIR",
};

constexpr char kBlank = ' ';

// The earliest well-formed text entry at or after from, as positions in text; a
// key spelled inside an earlier entry's value is blanked already and not found.
OptionPosition NextTextEntry(const CString& text, int from) {
    const CString rest = text.Mid(from);
    OptionPosition earliest;
    for (const char* key : kTextKeys) {
        const OptionPosition found = FindOptionText(rest, key);
        if (found.keyStart >= 0 && (earliest.keyStart < 0 || found.keyStart < earliest.keyStart)) {
            earliest = found;
        }
    }
    if (earliest.keyStart >= 0) {
        earliest.keyStart += from;
        earliest.valueStart += from;
        earliest.end += from;
    }
    return earliest;
}

}  // namespace

LoadOptionText::LoadOptionText(const CString& options) : original_(options), keysOnly_(options) {
    // Entries are blanked from the front, so an entry's own value is blanked before
    // any key spelled inside it is looked for.
    for (OptionPosition entry = NextTextEntry(keysOnly_, 0); entry.keyStart >= 0;
         entry = NextTextEntry(keysOnly_, entry.end)) {
        for (int i = entry.valueStart; i < entry.valueStart + entry.valueLength; ++i) {
            keysOnly_.SetAt(i, kBlank);
        }
    }
}

bool LoadOptionText::HasFlag(const char* key) const { return HasOptionFlag(keysOnly_, key); }

bool LoadOptionText::HasKey(const char* key) const { return HasOptionKey(keysOnly_, key); }

bool LoadOptionText::Contains(const char* part) const { return keysOnly_.Find(part) >= 0; }

int LoadOptionText::Int(const char* key, int defaultValue) const { return GetOptionInt(keysOnly_, key, defaultValue); }

CString LoadOptionText::Text(const char* key, const CString& defaultValue) const {
    const OptionPosition position = FindOptionText(keysOnly_, key);
    return position.keyStart < 0 ? defaultValue : original_.Mid(position.valueStart, position.valueLength);
}
