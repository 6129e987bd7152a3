// The option texts of a user-defined object type, parsed into its record.
#pragma once

#include <optional>
#include <vector>

#include "RepositoryAccess/VxlObjectType.h"

// The key of the icon file name among the options of an object type.
inline constexpr const char* kIconFileNameKey = "IconFileName~";

// One entry of an object type's option text: "KEY;", "KEY=value;" or, for the keys
// whose values are length-prefixed, "KEY=<length>;<value>;".
struct ObjectTypeOptionEntry {
    CString key;       // without the blanks around it
    int start = 0;     // of the entry in the text
    int end = 0;       // one past the entry's closing ";" (or the end of the text)
    bool hasValue = false;
    bool closed = false;  // the entry ends with its ";"
    // For a length-prefixed key: the length fits the text and is followed by ";";
    // a broken entry ends after its length field and gives no value.
    bool wellFramed = true;
    CString value;
};

// The entries of options in their order, read by their framing: a length-prefixed
// value is taken as a whole, so option syntax inside it is never read as entries.
std::vector<ObjectTypeOptionEntry> ObjectTypeOptionEntries(const CString& options);

// The first entry of key in entries; none when there is none.
const ObjectTypeOptionEntry* FindOptionEntry(const std::vector<ObjectTypeOptionEntry>& entries, const char* key);

// The icon file name kept in options: empty when there is none or its entry is broken.
CString ObjectTypeIconFileName(const CString& options);

// options with the icon file name entry set to iconFileName in place, appended
// when there is none, or removed for an empty name; the other entries stay as they are.
CString WithObjectTypeIconFileName(const CString& options, const CString& iconFileName);

// Sets the optional values of the type from its options (already in the record)
// and its index options; a token that is missing or malformed leaves its value
// absent. The regular foreign-key index kind is named for repositoryDbType.
// Never fails.
void ParseObjectTypeOptions(structVxlObjectType& type, const CString& indexOptions, int repositoryDbType);
