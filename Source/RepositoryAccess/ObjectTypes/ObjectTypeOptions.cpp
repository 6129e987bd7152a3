// The option texts of a user-defined object type, parsed into its record.
#include "ObjectTypeOptions.h"

#include <cstdlib>

#include "SemicolonOption.h"
#include "_COMMON/DisplayNames.h"

namespace {

// The keys whose values are written length-prefixed, and may hold ";" and "=".
bool IsLengthPrefixed(const CString& key) {
    // The comparison is exact, including case. A key added here changes how its entries are
    // framed, so the code that writes it must put the length in front.
    for (const char* prefixed : {kIconFileNameKey, "AUTOADDTYPE", "AUTOADDTRANSFORM"}) {
        if (key == prefixed) {
            return true;
        }
    }
    return false;
}

// The length-prefixed value that starts after "KEY=" at fieldStart: its entry ends
// after the value's closing ";". A length that is no number above 0 (but for an
// empty value's "0;;"), runs past the text or lacks its ";" leaves the entry broken.
void ReadLengthPrefixed(const CString& options, int fieldStart, ObjectTypeOptionEntry& entry) {
    // With no ";" after the length, nothing marks where the entry stops, so it takes the rest of
    // the text.
    const int lengthEnd = options.Find(';', fieldStart);
    if (lengthEnd < 0) {
        entry.end = options.GetLength();
        entry.wellFramed = false;
        return;
    }
    // Set before the checks so that a broken entry ends after its length field and reading goes on
    // from there.
    entry.end = lengthEnd + 1;
    // Text that is no number gives 0, which passes below only if a ";" follows at once. A number
    // too large for the type is clamped to its maximum and fails the range check.
    const long long length = std::strtoll(options.Mid(fieldStart, lengthEnd - fieldStart).GetString(), nullptr, 10);
    const int valueStart = lengthEnd + 1;
    // The closing ";" needs room too, hence >= rather than >. In "AUTOADDTYPE=3;A;B;" the value
    // starts at 14 of 18 characters: 3 is below the 4 left, position 17 holds ";", and the value
    // is "A;B". Subtracting instead of adding keeps a huge length from overflowing, and the range
    // tests must come before the character is looked at.
    if (length < 0 || length >= options.GetLength() - valueStart ||
        options.GetString()[valueStart + length] != ';') {
        entry.wellFramed = false;
        return;
    }
    entry.hasValue = true;
    entry.closed = true;
    entry.value = options.Mid(valueStart, static_cast<int>(length));
    entry.end = valueStart + static_cast<int>(length) + 1;
}

// Reads one entry from start, which must lie inside the text. The end it returns is always past
// start, and the loop in ObjectTypeOptionEntries relies on that to finish.
ObjectTypeOptionEntry ReadEntry(const CString& options, int start) {
    ObjectTypeOptionEntry entry;
    entry.start = start;
    const int length = options.GetLength();
    int keyEnd = start;
    while (keyEnd < length && options[keyEnd] != '=' && options[keyEnd] != ';') {
        ++keyEnd;
    }
    // Only the key is trimmed. Blanks in front of it still lie between start and end, so they go
    // when the entry is replaced.
    entry.key = options.Mid(start, keyEnd - start);
    entry.key.Trim();
    // A key without "=" is a bare flag and has no value, which differs from "KEY=;" with its empty
    // one.
    if (keyEnd == length || options[keyEnd] == ';') {
        entry.closed = keyEnd < length;
        entry.end = keyEnd < length ? keyEnd + 1 : length;
        return entry;
    }
    if (IsLengthPrefixed(entry.key)) {
        ReadLengthPrefixed(options, keyEnd + 1, entry);
        return entry;
    }
    const int valueEnd = options.Find(';', keyEnd + 1);
    entry.hasValue = true;
    entry.closed = valueEnd >= 0;
    entry.end = valueEnd >= 0 ? valueEnd + 1 : length;
    // For "OBJCOLOR=255;" the "=" is at 8 and the ";" at 12, so 12 - 8 - 1 gives the three
    // characters "255".
    entry.value = options.Mid(keyEnd + 1, (valueEnd >= 0 ? valueEnd : length) - keyEnd - 1);
    return entry;
}

// The value of the first closed "KEY=value;" entry of key with a value; none when absent or empty.
std::optional<CString> EntryText(const std::vector<ObjectTypeOptionEntry>& entries, const char* key) {
    // Only the first entry of the key counts; when it gives no value, later ones are not tried.
    const ObjectTypeOptionEntry* entry = FindOptionEntry(entries, key);
    if (entry == nullptr || !entry->closed || !entry->hasValue || entry->value.IsEmpty()) {
        return std::nullopt;
    }
    return entry->value;
}

// Absent and zero stay apart: "OBJCOLOR=0;" gives 0, a missing entry gives none.
std::optional<int> EntryNumber(const std::vector<ObjectTypeOptionEntry>& entries, const char* key) {
    const std::optional<CString> value = EntryText(entries, key);
    if (!value) {
        return std::nullopt;
    }
    return std::atoi(value->GetString());
}

// Unlike EntryText this looks through all entries, so a repeated key matches if one of them holds
// the value.
bool HasEntryValue(const std::vector<ObjectTypeOptionEntry>& entries, const char* key, const char* value) {
    for (const ObjectTypeOptionEntry& entry : entries) {
        if (entry.key == key && entry.closed && entry.hasValue && entry.value == value) {
            return true;
        }
    }
    return false;
}

void ParseAutoAddKey(structVxlObjectType& type, const std::vector<ObjectTypeOptionEntry>& entries) {
    // N is asked for first and so wins over Y wherever the two stand in the text. With neither,
    // the record keeps what it had.
    if (HasEntryValue(entries, "AUTOADDKEY", "N")) {
        type.autoAddKey = false;
        return;
    }
    if (!HasEntryValue(entries, "AUTOADDKEY", "Y")) {
        return;
    }
    type.autoAddKey = true;
    // The type and transformation are taken over only when the key is switched on.
    type.autoAddKeyType = EntryText(entries, "AUTOADDTYPE");
    type.autoAddKeyTransformation = EntryText(entries, "AUTOADDTRANSFORM");
}

// The index options are no length-prefixed text: their tokens are sought as they stand.
std::optional<int> IndexTokenNumber(const CString& indexOptions, const char* key) {
    CString value;
    if (!SemicolonOptionValue(indexOptions, key, value)) {
        return std::nullopt;
    }
    return std::atoi(value.GetString());
}

// Later tokens win over earlier ones, as the type text is concerned.
void ParseForeignKeyIndex(structVxlObjectType& type, const CString& indexOptions, int repositoryDbType) {
    const CString regular = IndexTypeName(repositoryDbType, 1);
    const struct {
        const char* token;
        // Each token includes its closing ";", which keeps "COVERING;" from matching inside
        // "COVERING ColumnStore Index;". The "(None)" token must stay first, as it is looked up by
        // position below.
        CString typeName;
    } kinds[] = {
        {"FOREIGNKEYINDEXTYPE=(None);", "(None)"},
        {"FOREIGNKEYINDEXTYPE=COVERING ColumnStore Index;", "COVERING ColumnStore Index"},
        {"FOREIGNKEYINDEXTYPE=COVERING;", "COVERING"},
        {"FOREIGNKEYINDEXTYPE=BITMAP;", "BITMAP"},
        {"FOREIGNKEYINDEXTYPE=BTREE;", regular},
        {"FOREIGNKEYINDEXTYPE=(Regular);", regular},
    };
    // There is no break, so the order of this table decides, not the order in the text: with both
    // BITMAP and BTREE present, the regular name is kept.
    for (const auto& kind : kinds) {
        if (indexOptions.Find(kind.token) >= 0) {
            type.foreignKeyIndexType = kind.typeName;
        }
    }
    // Checked apart from the loop, so "(None)" turns the index off even when a later token has set
    // the type name.
    if (indexOptions.Find(kinds[0].token) >= 0) {
        type.foreignKeyIndexWanted = false;
    }
}

}  // namespace

std::vector<ObjectTypeOptionEntry> ObjectTypeOptionEntries(const CString& options) {
    std::vector<ObjectTypeOptionEntry> entries;
    // Each entry starts where the last one ended, so together they cover the text without gaps. An
    // empty text gives no entries.
    for (int start = 0; start < options.GetLength();) {
        entries.push_back(ReadEntry(options, start));
        start = entries.back().end;
    }
    return entries;
}

// The result points into entries, which must outlive it and stay unchanged meanwhile.
const ObjectTypeOptionEntry* FindOptionEntry(const std::vector<ObjectTypeOptionEntry>& entries, const char* key) {
    for (const ObjectTypeOptionEntry& entry : entries) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

CString ObjectTypeIconFileName(const CString& options) {
    const std::vector<ObjectTypeOptionEntry> entries = ObjectTypeOptionEntries(options);
    const ObjectTypeOptionEntry* entry = FindOptionEntry(entries, kIconFileNameKey);
    return entry != nullptr && entry->hasValue ? entry->value : CString();
}

CString WithObjectTypeIconFileName(const CString& options, const CString& iconFileName) {
    CString entry;
    if (!iconFileName.IsEmpty()) {
        // The length is counted in the characters of the CString, as ReadLengthPrefixed counts
        // them: "a.png" becomes "IconFileName~=5;a.png;".
        entry.Format("%s=%d;%s;", kIconFileNameKey, iconFileName.GetLength(), iconFileName.GetString());
    }
    const std::vector<ObjectTypeOptionEntry> entries = ObjectTypeOptionEntries(options);
    const ObjectTypeOptionEntry* stored = FindOptionEntry(entries, kIconFileNameKey);
    if (stored == nullptr) {
        return options + entry;
    }
    // In "A;IconFileName~=5;a.png;B;" the entry runs from 2 to 24, so "A;" and "B;" are kept
    // around the new one. With an empty name they simply join.
    return options.Left(stored->start) + entry + options.Mid(stored->end);
}

// Expects a fresh record: the auto-add and foreign-key index fields are written only when their
// tokens are found, so older values would stay.
void ParseObjectTypeOptions(structVxlObjectType& type, const CString& indexOptions, int repositoryDbType) {
    const std::vector<ObjectTypeOptionEntry> entries = ObjectTypeOptionEntries(type.options);
    type.objectColor = EntryNumber(entries, "OBJCOLOR");
    type.objectTextColor = EntryNumber(entries, "OBJCOLORTXT");
    type.targetKey = EntryNumber(entries, "OBJTGTKEY");
    type.targetSet = EntryNumber(entries, "OBJTGTSET");
    type.subType = EntryText(entries, "OBJSUBTYPE");
    ParseAutoAddKey(type, entries);
    // The index options are searched as raw text, so the entries split above play no part from
    // here on.
    type.apiType = IndexTokenNumber(indexOptions, "TDATAPITYPE=");
    ParseForeignKeyIndex(type, indexOptions, repositoryDbType);
}
