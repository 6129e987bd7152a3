// structVxlObjectType and structVxlObjectTypeIcon: rows of the object-type table.
#pragma once

#include <optional>

#include "Platform/Mfc/CString.h"

// One user-defined object type with its parsed options. The optional values are
// absent unless their token was found; a move leaves the source's absent.
struct structVxlObjectType {
    int typeKey = -1;
    CString shortCode;
    CString description;
    CString tablespace;
    CString indexTablespace;
    CString prefix;
    CString postfix;
    int position = 9999;
    bool endUserVisible = false;
    CString options;
    std::optional<int> objectColor;
    std::optional<int> objectTextColor;
    std::optional<CString> subType;
    std::optional<int> targetKey;
    std::optional<int> targetSet;
    std::optional<bool> autoAddKey;
    std::optional<CString> autoAddKeyType;
    std::optional<CString> autoAddKeyTransformation;
    std::optional<int> apiType;
    std::optional<bool> foreignKeyIndexWanted;
    std::optional<CString> foreignKeyIndexType;

    structVxlObjectType() = default;
    structVxlObjectType(const structVxlObjectType&) = default;
    structVxlObjectType& operator=(const structVxlObjectType&) = default;
    structVxlObjectType& operator=(structVxlObjectType&&) = default;
    ~structVxlObjectType() = default;
    // Copies the texts and numbers and takes the optional values over: std::optional
    // keeps a moved-from value engaged, but the source's values must read as absent.
    structVxlObjectType(structVxlObjectType&& other);
};

// The icon file name of one object type; empty for none.
struct structVxlObjectTypeIcon {
    int typeKey = 0;
    CString iconFileName;
};
