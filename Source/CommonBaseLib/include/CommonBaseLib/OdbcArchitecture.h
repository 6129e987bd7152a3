// The bitness of an ODBC data source and its text forms "32" and "64".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Orlevant {

enum class OdbcArchitecture : std::int32_t {
    Bits32 = 0,
    Bits64 = 1,
};

extern const std::wstring OdbcArchitectureNames[2];
extern const std::wstring VxEnvPrefixW;
extern const std::wstring BearerSchemeW;

// Throw std::out_of_range "Invalid architecture enum" for a value other than 0 or 1.
std::wstring OdbcArchitectureToWString(OdbcArchitecture architecture);
std::string OdbcArchitectureToUtf8(OdbcArchitecture architecture);
// No value unless the text is exactly "32" or "64"; invalid UTF-8 throws
// std::range_error "bad conversion".
std::optional<OdbcArchitecture> OdbcArchitectureFromUtf8(const std::string& text);
std::optional<OdbcArchitecture> OdbcArchitectureFromWString(const std::wstring& text);
// Throws std::out_of_range "Invalid architecture string" for any other text.
OdbcArchitecture OdbcArchitectureFromWStringOrThrow(const std::wstring& text);

}  // namespace Orlevant
