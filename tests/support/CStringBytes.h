// CStringBytes: a CString that holds any bytes, a NUL among them.
#pragma once

#include <cstring>
#include <string_view>

#include "Platform/Mfc/CString.h"

namespace VxlTest {

// The bytes as a CString, filled through its buffer as a caller who reads a driver's
// bytes fills it: the constructors stop at a NUL, this does not.
inline CString CStringBytes(std::string_view bytes) {
    CString text;
    std::memcpy(text.GetBufferSetLength(static_cast<int>(bytes.size())), bytes.data(), bytes.size());
    return text;
}

}  // namespace VxlTest
