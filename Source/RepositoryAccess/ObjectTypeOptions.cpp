// The option texts of a user-defined object type, parsed into its record.
#include "ObjectTypeOptions.h"

#include <cstdlib>
#include <optional>

#include "SemicolonOption.h"
#include "_COMMON/DisplayNames.h"
#include "_COMMON/OptionStrings.h"

namespace {

std::optional<CString> TokenText(const CString& text, const char* key) {
    CString value;
    if (!SemicolonOptionValue(text, key, value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> TokenNumber(const CString& text, const char* key) {
    const std::optional<CString> value = TokenText(text, key);
    if (!value) {
        return std::nullopt;
    }
    return std::atoi(value->GetString());
}

// "KEY=len;value" entries; a zero or missing length leaves the value absent.
std::optional<CString> LengthPrefixedText(const CString& text, const char* key) {
    const CString value = GetOptionText(text, key, "");
    if (value.IsEmpty()) {
        return std::nullopt;
    }
    return value;
}

void ParseAutoAddKey(structVxlObjectType& type) {
    if (type.options.Find("AUTOADDKEY=N;") >= 0) {
        type.autoAddKey = false;
        return;
    }
    if (type.options.Find("AUTOADDKEY=Y;") < 0) {
        return;
    }
    type.autoAddKey = true;
    type.autoAddKeyType = LengthPrefixedText(type.options, "AUTOADDTYPE");
    type.autoAddKeyTransformation = LengthPrefixedText(type.options, "AUTOADDTRANSFORM");
}

// Later tokens win over earlier ones, as the type text is concerned.
void ParseForeignKeyIndex(structVxlObjectType& type, const CString& indexOptions, int repositoryDbType) {
    const CString regular = IndexTypeName(repositoryDbType, 1);
    const struct {
        const char* token;
        CString typeName;
    } kinds[] = {
        {"FOREIGNKEYINDEXTYPE=(None);", "(None)"},
        {"FOREIGNKEYINDEXTYPE=COVERING ColumnStore Index;", "COVERING ColumnStore Index"},
        {"FOREIGNKEYINDEXTYPE=COVERING;", "COVERING"},
        {"FOREIGNKEYINDEXTYPE=BITMAP;", "BITMAP"},
        {"FOREIGNKEYINDEXTYPE=BTREE;", regular},
        {"FOREIGNKEYINDEXTYPE=(Regular);", regular},
    };
    for (const auto& kind : kinds) {
        if (indexOptions.Find(kind.token) >= 0) {
            type.foreignKeyIndexType = kind.typeName;
        }
    }
    if (indexOptions.Find(kinds[0].token) >= 0) {
        type.foreignKeyIndexWanted = false;
    }
}

}  // namespace

void ParseObjectTypeOptions(structVxlObjectType& type, const CString& indexOptions, int repositoryDbType) {
    type.objectColor = TokenNumber(type.options, "OBJCOLOR=");
    type.objectTextColor = TokenNumber(type.options, "OBJCOLORTXT=");
    type.targetKey = TokenNumber(type.options, "OBJTGTKEY=");
    type.targetSet = TokenNumber(type.options, "OBJTGTSET=");
    type.subType = TokenText(type.options, "OBJSUBTYPE=");
    ParseAutoAddKey(type);
    type.apiType = TokenNumber(indexOptions, "TDATAPITYPE=");
    ParseForeignKeyIndex(type, indexOptions, repositoryDbType);
}
